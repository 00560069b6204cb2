/*
 * Runs the loopback test server: the constructor binds a listener and starts an accept thread,
 * which starts one thread per connection running serve. serve parses each request's head and its
 * body (by Content-Length or chunked), records it, then answers from a route or echoes it, looping
 * while the connection stays open. routes_, requests_ and connections_ are shared under mutex_,
 * and changed_ wakes both wait_for_requests and pause. stop must join the acceptor before the
 * connection threads, so that no new connection is added while the list is drained.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tarnwick::test {
namespace {

// Poll timeout for every wait, so each loop sees stop() or the lifetime deadline within about 20
// ms.
constexpr int slice_ms = 20;

// Converts ASCII letters only; used for case-insensitive header names and values.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view reason_phrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Unlisted codes still form a valid status line, e.g. 418 gives "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

// Case-insensitive, so a route's own "content-length" stops serve from adding a second one.
bool has_header(const HeaderList& headers, std::string_view name)
{
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(name)) return true;
    return false;
}

}  // namespace

std::string ReceivedRequest::header(std::string_view name) const
{
    // The first match wins; a header sent with an empty value reads the same as a missing one.
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(name)) return value;
    return {};
}

int listen_on_loopback(std::uint16_t& port, int backlog)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then reads back the port it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        // On failure `port` is left unchanged.
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

LoopbackServer::LoopbackServer(std::chrono::milliseconds lifetime)
    : deadline_(std::chrono::steady_clock::now() + lifetime)
{
    listener_ = listen_on_loopback(port_);
    if (listener_ < 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    // Started last, so accept_loop sees listener_ and port_ already set.
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::stop()
{
    stop_ = true;
    // Wakes any pause so connection threads notice the stop at once.
    changed_.notify_all();
    if (acceptor_.joinable()) acceptor_.join();
    std::list<Connection> connections;
    {
        std::lock_guard lock(mutex_);
        // Joined outside the lock, since serving threads take mutex_ to record requests and would
        // otherwise block forever.
        connections.swap(connections_);
    }
    for (Connection& connection : connections) connection.thread.join();
    if (listener_ >= 0) ::close(listener_);
    // A second call finds nothing to join and no listener to close.
    listener_ = -1;
}

std::string LoopbackServer::url(std::string_view path_and_query) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path_and_query);
}

void LoopbackServer::route(const std::string& path, CannedReply reply)
{
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

std::vector<ReceivedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // Returns true at once when `count` requests have already arrived.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// The deadline sends no notification; it is only noticed when a loop next checks.
bool LoopbackServer::stopping() const { return stop_ || std::chrono::steady_clock::now() >= deadline_; }

bool LoopbackServer::pause(int ms)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop_.load(); });
    // False also when the lifetime ran out during the wait.
    return !stopping();
}

void LoopbackServer::accept_loop()
{
    while (!stopping()) {
        pollfd waiting{listener_, POLLIN, 0};
        // A timeout or a failed poll just goes round to check stopping() again.
        if (::poll(&waiting, 1, slice_ms) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(mutex_);
        // Finished connections are joined on each accept, so the list does not grow with every
        // connection made.
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
        // The thread owns fd, closes it when serve returns, and only then sets done.
        connections_.push_back({std::thread([this, fd, done] {
                                    serve(fd);
                                    ::close(fd);
                                    *done = true;
                                }),
                                done});
    }
}

// Appends what one recv gives; false on end of stream, a socket error or a stop. An interrupted
// poll is retried.
bool LoopbackServer::read_more(int fd, std::string& buffer)
{
    while (!stopping()) {
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, slice_ms);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        char chunk[16384];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

bool LoopbackServer::send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a peer that has hung up give an error instead of a SIGPIPE to the
        // test process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void LoopbackServer::serve(int fd)
{
    std::string buffer;
    // One pass per request, so a kept-alive connection can carry several; bytes past the current
    // request stay in buffer.
    for (;;) {
        // Request line and headers.
        std::size_t head_end;
        while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!read_more(fd, buffer)) return;
        ReceivedRequest request;
        const std::string_view head = std::string_view(buffer).substr(0, head_end);
        std::size_t line_end = head.find("\r\n");
        const std::string_view request_line = head.substr(0, line_end);
        const std::size_t first_space = request_line.find(' ');
        const std::size_t second_space = request_line.find(' ', first_space + 1);
        request.method = std::string(request_line.substr(0, first_space));
        // E.g. "GET /echo?a=1 HTTP/1.1" gives method "GET", target "/echo?a=1" and path "/echo".
        request.target = std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
        request.path = request.target.substr(0, request.target.find('?'));
        while (line_end != std::string_view::npos) {
            const std::size_t start = line_end + 2;
            line_end = head.find("\r\n", start);
            const std::string_view line = head.substr(start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
            const std::size_t colon = line.find(':');
            // Lines without a colon are skipped; only leading spaces are trimmed from values.
            if (colon == std::string_view::npos) continue;
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        // The head plus its closing blank line, "\r\n\r\n".
        std::size_t consumed = head_end + 4;

        // The interim answer goes out before the body is read, so a client that waits for it goes
        // on sending.
        if (lower(request.header("Expect")) == "100-continue" && !send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;

        // Body: by Content-Length, or chunked.
        if (lower(request.header("Transfer-Encoding")).find("chunked") != std::string::npos) {
            for (;;) {
                std::size_t size_end;
                while ((size_end = buffer.find("\r\n", consumed)) == std::string::npos)
                    if (!read_more(fd, buffer)) return;
                // The size is hex and stoul stops at the first non-hex character, e.g. "1a\r\n"
                // gives 26.
                const std::size_t size = std::stoul(buffer.substr(consumed, size_end - consumed), nullptr, 16);
                if (size == 0) {
                    std::size_t trailer_end;
                    while ((trailer_end = buffer.find("\r\n", size_end + 2)) == std::string::npos)
                        if (!read_more(fd, buffer)) return;
                    // No trailers: the empty line follows at once.
                    consumed = trailer_end + 2;
                    break;
                }
                // Needs the size line, `size` data bytes and their CRLF, e.g. "5\r\nhello\r\n" is
                // size_end + 2 + 5 + 2.
                while (buffer.size() < size_end + 2 + size + 2)
                    if (!read_more(fd, buffer)) return;
                request.body.append(buffer, size_end + 2, size);
                consumed = size_end + 2 + size + 2;
            }
        } else if (const std::string length = request.header("Content-Length"); !length.empty()) {
            const std::size_t size = std::stoul(length);
            while (buffer.size() < consumed + size)
                if (!read_more(fd, buffer)) return;
            request.body = buffer.substr(consumed, size);
            consumed += size;
        }
        request.raw = buffer.substr(0, consumed);
        // Leaves the start of any pipelined next request at offset 0.
        buffer.erase(0, consumed);

        CannedReply reply;
        bool routed = false;
        {
            std::lock_guard lock(mutex_);
            if (const auto it = routes_.find(request.path); it != routes_.end()) {
                reply = it->second;
                routed = true;
            }
            // Recorded before any reply, even a hang-up, so tests can count requests that got no
            // answer.
            requests_.push_back(request);
        }
        // Notified after the lock is released, waking wait_for_requests.
        changed_.notify_all();
        if (!routed) {
            reply.headers = {{"Content-Type", "text/plain"}};
            // An unrouted request gets status 200 with the exact bytes it sent as the body.
            reply.body = request.raw;
        }
        // Returning ends the connection; the thread then closes fd.
        if (reply.close_without_reply) return;
        if (reply.raw) {
            send_all(fd, *reply.raw);
            // A raw reply always ends the connection, whatever the request asked for.
            return;
        }
        if (reply.delay_ms > 0 && !pause(reply.delay_ms)) return;

        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(reason_phrase(reply.status)) + "\r\n";
        for (const auto& [key, value] : reply.headers) out += key + ": " + value + "\r\n";
        // Added from the body's size even for HEAD, so HEAD sees the length a GET would receive.
        if (!has_header(reply.headers, "Content-Length")) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        out += "\r\n";
        const bool head_only = request.method == "HEAD";
        if (!head_only) {
            // pause_after defaults to npos, so the whole body goes at once; with 4 and a 10-byte
            // body, head and 4 bytes go, then the pause, then the last 6.
            const std::size_t first = std::min(reply.pause_after, reply.body.size());
            out.append(reply.body, 0, first);
            if (!send_all(fd, out)) return;
            out.clear();
            if (first < reply.body.size() || reply.pause_ms > 0) {
                if (reply.pause_ms > 0 && !pause(reply.pause_ms)) return;
            }
            out.append(reply.body, first);
        }
        // Sends the head alone for HEAD, otherwise the rest of the body, which may be empty.
        if (!send_all(fd, out)) return;
        // Any other Connection value keeps the connection open for the next request.
        if (lower(request.header("Connection")) == "close") return;
    }
}

}  // namespace tarnwick::test
