// A small HTTP/1.1 server on 127.0.0.1 for tests: it binds an ephemeral port, serves on threads
// of its own, and stops when it is destroyed (or after its lifetime, whichever comes first).
// By default it echoes: the response body is the exact bytes of the request it received.
// Routes give canned responses (status, headers, redirects, slow bodies, dropped connections).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tarnwick::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A socket listening on 127.0.0.1 at a port of the system's choosing, written to `port`; -1 when
// none can be made.
int listen_on_loopback(std::uint16_t& port, int backlog = 64);

struct ReceivedRequest {
    std::string raw;     // the exact bytes received: request line, headers and body
    std::string method;
    std::string target;  // as sent, e.g. "/echo?a=1"
    std::string path;    // the target before its "?"
    HeaderList headers;  // as sent, in order
    std::string body;    // the body (chunks joined)

    // The first header of that name (any letter case), empty when there is none.
    std::string header(std::string_view name) const;
};

struct CannedReply {
    CannedReply(int status_code = 200, HeaderList header_list = {}, std::string body_bytes = {})
        : status(status_code), headers(std::move(header_list)), body(std::move(body_bytes))
    {
    }
    // Waits `ms` before sending anything.
    CannedReply& delayed(int ms) { delay_ms = ms; return *this; }
    // Sends the head and the first `bytes` of the body, then waits `ms` before the rest.
    CannedReply& paused_after(std::size_t bytes, int ms) { pause_after = bytes; pause_ms = ms; return *this; }
    // Reads the request, then hangs up without a reply.
    CannedReply& hang_up() { close_without_reply = true; return *this; }
    // Reads the request, sends exactly these bytes as the reply, then hangs up.
    CannedReply& raw_then_close(std::string bytes) { raw = std::move(bytes); return *this; }

    int status = 200;
    HeaderList headers;  // sent in order; Content-Length is added unless given
    std::string body;
    int delay_ms = 0;
    std::size_t pause_after = std::string::npos;
    int pause_ms = 0;
    bool close_without_reply = false;
    std::optional<std::string> raw;
};

class LoopbackServer {
public:
    explicit LoopbackServer(std::chrono::milliseconds lifetime = std::chrono::seconds(120));
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by `path_and_query`.
    std::string url(std::string_view path_and_query = "/") const;

    // Requests whose path is exactly `path` get `reply`; all others are echoed.
    void route(const std::string& path, CannedReply reply);

    std::vector<ReceivedRequest> requests() const;
    // Waits until at least `count` requests have arrived; false on timeout.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    void stop();

private:
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void accept_loop();
    void serve(int fd);
    bool stopping() const;
    bool read_more(int fd, std::string& buffer);
    bool send_all(int fd, std::string_view bytes);
    // Sleeps `ms`, or less when the server stops; false when it stopped.
    bool pause(int ms);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, CannedReply> routes_;
    std::vector<ReceivedRequest> requests_;
    std::list<Connection> connections_;
};

}  // namespace tarnwick::test
