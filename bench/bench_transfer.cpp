// Latency of one small GET to a loopback server: from the moment the built transfer is handed
// to the worker until its completion handler runs (response processing included). Printed next to it, the time the curl
// command reports for the same URL (its own time_total, one process per run).
// Then a 50 MB body from a plain Python HTTP server that writes it, with its Content-Length, in
// one piece (as small API servers and `python3 -m http.server` do): hand-over to completion
// next to curl's time_total on the same URL, runs of both interleaved.
//
//   bench_transfer [runs]      (default 500; the large body takes a tenth of that, at least 5)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "net/transfer.h"
#include "net/worker.h"

// The loopback server of the tests.
#include "support/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// curl's own time_total for one GET of `url`, in ms; a negative value when curl failed.
double curl_ms(const std::string& url)
{
    const std::string command = "curl -s -o /dev/null -w '%{time_total}' '" + url + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    double seconds = -1;
    const int read = std::fscanf(pipe, "%lf", &seconds);
    if (::pclose(pipe) != 0 || read != 1) return -1;
    return seconds * 1000;
}

// A Python HTTP server on 127.0.0.1 that answers every GET with `bytes` bytes in one write.
const char* const python_server = R"(
import http.server, sys
body = (bytes(range(256)) * (int(sys.argv[1]) // 256 + 1))[:int(sys.argv[1])]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

struct PythonServer {
    pid_t pid = -1;
    int port = 0;
    ~PythonServer()
    {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

bool start_python_server(PythonServer& server, std::size_t bytes)
{
    int fds[2];
    if (::pipe(fds) != 0) return false;
    server.pid = ::fork();
    if (server.pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const std::string size = std::to_string(bytes);
        ::execlp("python3", "python3", "-c", python_server, size.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    std::FILE* out = ::fdopen(fds[0], "r");
    const bool read = out != nullptr && std::fscanf(out, "%d", &server.port) == 1;
    if (out != nullptr) std::fclose(out);
    return read && server.port > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace tarnwick;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    test::LoopbackServer server(std::chrono::minutes(10));
    server.route("/small", test::CannedReply(200, {{"Content-Type", "application/json"}}, R"({"ok":true})"));
    const std::string url = server.url("/small");

    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    Clock::time_point finished;
    RequestStatus status = RequestStatus::Initial;
    std::size_t received = 0;
    TransferWorker worker(
        [&](Completion&& completion) {
            const Clock::time_point now = Clock::now();
            std::lock_guard lock(mutex);
            finished = now;
            status = completion.status;
            received = completion.body.size();
            done = true;
            arrived.notify_one();
        });

    Request request;
    request.id = 1;
    RequestHeader accept;
    accept.key.set("Accept");
    accept.value.set("*/*");
    request.headers.push_back(accept);

    // Hand-over to completion of one GET of `target`, in ms; a negative value when it failed.
    const auto worker_ms_for = [&](const std::string& target) {
        request.url.set(target);
        TransferBuild build = build_transfer(request, nullptr, {});
        if (!build.transfer) return -1.0;
        {
            std::lock_guard lock(mutex);
            done = false;
        }
        const Clock::time_point handed = Clock::now();
        worker.start(request.id, std::move(build.transfer));
        std::unique_lock lock(mutex);
        if (!arrived.wait_for(lock, std::chrono::seconds(60), [&] { return done; }) || status != RequestStatus::Success)
            return -1.0;
        return std::chrono::duration<double, std::milli>(finished - handed).count();
    };

    std::vector<double> worker_ms;
    for (int i = -10; i < runs; ++i) {  // ten warm-up runs
        const double ms = worker_ms_for(url);
        if (ms < 0) {
            std::fprintf(stderr, "transfer failed\n");
            return 1;
        }
        if (i >= 0) worker_ms.push_back(ms);
    }

    std::vector<double> small_curl_ms;
    for (int i = 0; i < runs; ++i) {
        const double ms = curl_ms(url);
        if (ms < 0) {
            std::fprintf(stderr, "curl command failed; skipping its figures\n");
            small_curl_ms.clear();
            break;
        }
        small_curl_ms.push_back(ms);
    }

    std::printf("small GET to 127.0.0.1, %d runs\n", runs);
    std::printf("worker hand-over to completion: median %.3f ms, p90 %.3f ms, max %.3f ms (goal: median <= 2 ms)\n",
                median(worker_ms), percentile(worker_ms, 0.9), *std::max_element(worker_ms.begin(), worker_ms.end()));
    if (!small_curl_ms.empty())
        std::printf("curl -s -o /dev/null, time_total: median %.3f ms, p90 %.3f ms\n", median(small_curl_ms),
                    percentile(small_curl_ms, 0.9));

    constexpr std::size_t large = 50'000'000;
    PythonServer python;
    if (!start_python_server(python, large)) {
        std::fprintf(stderr, "python3 HTTP server did not start; skipping the large body\n");
        return median(worker_ms) <= 2.0 ? 0 : 2;
    }
    const std::string large_url = "http://127.0.0.1:" + std::to_string(python.port) + "/large";
    const int large_runs = std::max(5, runs / 10);
    std::vector<double> large_ms, large_curl_ms;
    for (int i = -1; i < large_runs; ++i) {  // one warm-up run of each
        const double ours = worker_ms_for(large_url);
        const double theirs = curl_ms(large_url);
        if (ours < 0 || received != large || theirs < 0) {
            std::fprintf(stderr, "large transfer failed\n");
            return 1;
        }
        if (i < 0) continue;
        large_ms.push_back(ours);
        large_curl_ms.push_back(theirs);
    }
    worker.stop();
    const double large_goal = median(large_curl_ms) + 100;
    std::printf("50 MB in one write from a Python server, %d runs each, interleaved\n", large_runs);
    std::printf("worker hand-over to completion: median %.0f ms, max %.0f ms; curl time_total: median %.0f ms, max %.0f ms "
                "(goal: curl + 100 ms = %.0f ms)\n",
                median(large_ms), *std::max_element(large_ms.begin(), large_ms.end()), median(large_curl_ms),
                *std::max_element(large_curl_ms.begin(), large_curl_ms.end()), large_goal);
    return median(worker_ms) <= 2.0 && median(large_ms) <= large_goal ? 0 : 2;
}
