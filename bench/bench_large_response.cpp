// Large responses through the whole backend, next to curl on the same URLs in the same run.
// A server in a process of its own streams chunked bodies from 127.0.0.1 as fast as the socket
// takes them. For each body: the median time from send_request to the completion on the UI
// thread over the runs (three by default), its ratio to curl's, the peak memory growth over the process before
// the send, and the longest gap of a 4 ms timer on the UI thread while the response arrives and
// completes. For the escaped JSON, also the first switch to the escaped view and back: the
// longest UI-thread block and the peak memory while a view is prepared, in each direction.
//
//   bench_large_response [RUNS [GIB]]   (runs per body, default 3; the largest binary body in
//                                        GiB, default 1, within the response cap)
#include "app/startup.h"
#include "bench_backend.h"
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/tabs_model.h"
#include "net/transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// ----- the server process -----

// A block of JSON records whose texts are mostly escaped Unicode, ending with a comma.
std::string escaped_records(std::size_t bytes)
{
    const char* names[] = {R"(\u5c71\u7530\u592a\u90ce)", R"(\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432)",
                           R"(\u00c9lodie Le\u00efla)", R"(\u674e\u5c0f\u9f99)"};
    const char* notes[] = {R"(\u3053\u3093\u306b\u3061\u306f\u4e16\u754c\u3001\u304a\u5143\u6c17\u3067\u3059\u304b)",
                           R"(\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! \u041a\u0430\u043a \u0434\u0435\u043b\u0430?)",
                           R"(\u00bfD\u00f3nde est\u00e1 la estaci\u00f3n? \u00a1Gracias!)"};
    std::string block;
    for (unsigned i = 0; block.size() < bytes; ++i)
        block += R"({"id":)" + std::to_string(i) + R"(,"name":")" + names[i % 4] + R"(","note":")" + notes[i % 3] +
                 R"(","city":"\u6771\u4eac\u90fd\u6e0b\u8c37\u533a"},)";
    return block;
}

std::string random_bytes(std::size_t bytes)
{
    std::string block(bytes, '\0');
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (char& c : block) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        c = static_cast<char>(seed >> 56);
    }
    return block;
}

bool send_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        p += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool send_chunk(int fd, std::string_view data)
{
    char head[32];
    const int n = std::snprintf(head, sizeof head, "%zx\r\n", data.size());
    return send_all(fd, head, static_cast<std::size_t>(n)) && send_all(fd, data.data(), data.size()) &&
           send_all(fd, "\r\n", 2);
}

// Serves one connection: GET /json/<bytes> or /bin/<bytes>, chunked, as long as it stays open.
void serve(int fd, const std::string& json_block, const std::string& binary_block)
{
    std::string request;
    char buffer[4096];
    for (;;) {
        std::size_t end;
        while ((end = request.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        request.erase(0, end + 4);
        const bool json = line.find(" /json/") != std::string::npos;
        const std::size_t size = std::strtoull(line.c_str() + line.find('/', line.find(' ')) + (json ? 6 : 5), nullptr, 10);
        const std::string head = std::string("HTTP/1.1 200 OK\r\nContent-Type: ") +
                                 (json ? "application/json" : "application/octet-stream") +
                                 "\r\nTransfer-Encoding: chunked\r\n\r\n";
        if (!send_all(fd, head.data(), head.size())) return;
        const std::string& block = json ? json_block : binary_block;
        std::size_t left = size;
        if (json) {
            if (!send_chunk(fd, "[")) return;
            left -= 2;  // "[" and "]"
        }
        while (left > 0) {
            std::string_view part(block.data(), std::min(left, block.size()));
            if (json && part.size() < block.size()) {
                // The last part: whole records only, the last one without its comma.
                part = part.substr(0, part.rfind("},") + 1);
                if (!send_chunk(fd, part) || !send_chunk(fd, "]")) return;
                break;
            }
            if (!send_chunk(fd, part)) return;
            left -= part.size();
        }
        if (json && left == 0 && !send_chunk(fd, "{}]")) return;
        if (!send_all(fd, "0\r\n\r\n", 5)) return;
    }
}

[[noreturn]] void run_server(int listener)
{
    ::signal(SIGCHLD, SIG_IGN);  // connection processes are reaped by the system
    const std::string json_block = escaped_records(std::size_t{1} << 20);
    const std::string binary_block = random_bytes(std::size_t{1} << 20);
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        // A small reply goes out in a few writes: without this its end waits for the
        // client's delayed acknowledgement (some 40 ms).
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::fork() == 0) {
            serve(fd, json_block, binary_block);
            _exit(0);
        }
        ::close(fd);
    }
}

// ----- measuring -----

double curl_median_ms(const std::string& url, int runs)
{
    std::vector<double> times;
    const std::string command = "curl -s -o /dev/null -w '%{time_total}' '" + url + "'";
    for (int i = 0; i < runs; ++i) {
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return -1;
        char buffer[64] = {};
        const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
        ::pclose(pipe);
        if (read) times.push_back(std::atof(buffer) * 1000.0);
    }
    return median(times);
}

const Request& tab_request() { return *state.tabs[0].request; }

template <class Done>
bool run_until(Done done, int seconds = 120)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

struct Figures {
    double send_ms = 0;
    double growth_mb = 0;
    double gap_ms = 0;
    long before_kb = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    double gib = 1.0;
    char* end = nullptr;
    if (argc > 1) runs = static_cast<int>(std::strtol(argv[1], &end, 10));
    const bool runs_valid = argc < 2 || (*end == '\0' && runs >= 1);
    if (argc > 2) gib = std::strtod(argv[2], &end);
    const bool gib_valid = argc < 3 || (*end == '\0' && gib >= 0.05);
    if (argc > 3 || !runs_valid || !gib_valid || std::strcmp(argv[argc - 1], "--help") == 0) {
        std::printf("bench_large_response [RUNS [GIB]]\n");
        return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    if (gib * 1073741824.0 > static_cast<double>(response_size_cap())) {
        std::printf("the largest body (%.2f GiB) must stay within the response cap (%zu MiB)\n", gib,
                    response_size_cap() >> 20);
        return 2;
    }

    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return 1;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    const pid_t server = ::fork();
    if (server == 0) run_server(listener);
    ::close(listener);
    const std::string base = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    const auto work = enter_private_home();

    int status = 0;
    if (!start_core(status)) return status;
    {
        QGuiApplication app(argc, argv);
        start_backend();
        backend& b = *backend_object;
        GapMeter meter;

        const auto one_run = [&](const std::string& url) {
            b.close_all_request_tabs();
            QCoreApplication::processEvents();
            b.open_request_tab();
            b.set_request_url(0, QString::fromStdString(url));
            reset_peak();
            const long before_kb = status_kb("VmRSS:");
            meter.start();
            const auto start = Clock::now();
            b.send_request(0);
            Figures f;
            if (!run_until([] { return tab_request().status != RequestStatus::Running; })) std::exit(1);
            f.send_ms = ms_since(start);
            f.gap_ms = meter.stop();
            f.growth_mb = (status_kb("VmHWM:") - before_kb) / 1024.0;
            f.before_kb = before_kb;
            return f;
        };

        struct Body {
            const char* name;
            std::string path;
            double bytes;
            const char* goal;
        };
        const auto gib_bytes = static_cast<std::size_t>(gib * 1073741824.0);
        const std::vector<Body> bodies = {
            {"50 MB escaped JSON", "/json/50000000", 50e6, "curl + 200 ms"},
            {"50 MB binary", "/bin/50000000", 50e6, "curl + 100 ms"},
            {"1 GiB binary", "/bin/" + std::to_string(gib_bytes), static_cast<double>(gib_bytes), "4 x curl"},
        };
        std::printf("%-20s %10s %10s %8s %14s %12s   %s\n", "body", "tarnwick", "curl", "ratio", "peak growth",
                    "UI gap", "goal");
        for (const Body& body : bodies) {
            std::vector<double> sends, growths, gaps;
            for (int run = 0; run < runs; ++run) {
                const Figures f = one_run(base + body.path);
                if (tab_request().status != RequestStatus::Success) {
                    std::printf("%s: the transfer failed\n", body.name);
                    return 1;
                }
                sends.push_back(f.send_ms);
                growths.push_back(f.growth_mb);
                gaps.push_back(f.gap_ms);
            }
            const double curl_ms = curl_median_ms(base + body.path, runs);
            const double growth = *std::max_element(growths.begin(), growths.end());
            std::printf("%-20s %8.0f ms %7.0f ms %7.2fx %8.0f MB %4.2fx %8.1f ms   %s, memory 3 x, UI 16 ms\n",
                        body.name, median(sends), curl_ms, median(sends) / curl_ms, growth,
                        growth * 1048576.0 / body.bytes, *std::max_element(gaps.begin(), gaps.end()), body.goal);
        }

        // The escaped view of the 50 MB JSON: the first switch there and back. The peak memory
        // counts from before the send, the view's preparation included.
        const Figures held = one_run(base + "/json/50000000");
        meter.start();
        QElapsedTimer call;
        call.start();
        b.set_request_show_escaped_unicode(0, true);
        const double call_ms = call.nsecsElapsed() / 1e6;
        const auto start = Clock::now();
        if (!run_until([] { return tab_request().response.show_escaped_unicode; })) return 1;
        const double ready_ms = ms_since(start);
        double gap = meter.stop();
        const QModelIndex row = tabs_model()->index(0, 0);
        call.restart();
        // As the viewers read them.
        const qsizetype shown = tabs_model()->display_text(row, static_cast<int>(RequestListRoles::ResponseData)).size() +
                                tabs_model()->display_text(row, static_cast<int>(RequestListRoles::ResponsePrettyData)).size();
        const double read_ms = call.nsecsElapsed() / 1e6;
        // Each direction's peak: the escaped view's counts from the send, the way back from the
        // escaped view alone (once the decoded view it replaced is freed).
        const double to_escaped_mb = (status_kb("VmHWM:") - held.before_kb) / 1024.0;
        run_until([] { return false; }, 1);
        reset_peak();
        meter.start();
        call.restart();
        b.set_request_show_escaped_unicode(0, false);
        const double back_ms = call.nsecsElapsed() / 1e6;
        if (!run_until([] { return !tab_request().response.show_escaped_unicode; })) return 1;
        gap = std::max(gap, meter.stop());
        const double back_mb = (status_kb("VmHWM:") - held.before_kb) / 1024.0;
        const double peak_mb = std::max(to_escaped_mb, back_mb);
        run_until([] { return false; }, 1);  // what the last switch let go of is freed in the background
        const double holding_mb = (status_kb("VmRSS:") - held.before_kb) / 1024.0;
        std::printf("50 MB escaped JSON, escaped view: switch call %.2f ms, ready %.0f ms later (in the background), "
                    "roles read %.3f ms (%lld characters), switch back %.3f ms; longest UI gap %.1f ms "
                    "(goal 16 ms)\n",
                    call_ms, ready_ms, read_ms, static_cast<long long>(shown), back_ms, gap);
        const auto times_body = [](double mb) { return mb * 1048576.0 / 50e6; };
        std::printf("memory over the process before the send, back on the decoded view: holding %.0f MB = %.2f x the body "
                    "(goal 6 x), peak while a view was prepared %.0f MB = %.2f x (to the escaped view %.2f x, back "
                    "%.2f x; goal 4 x)\n",
                    holding_mb, times_body(holding_mb), peak_mb, times_body(peak_mb), times_body(to_escaped_mb),
                    times_body(back_mb));

        // A body that reaches the cap: the transfer ends in Error, the process lives on, and the
        // tab sends again. The peak counts from before the send.
        {
            const std::size_t cap = response_size_cap();
            b.close_all_request_tabs();
            QCoreApplication::processEvents();
            b.open_request_tab();
            b.set_request_url(0, QString::fromStdString(base + "/json/" + std::to_string(cap + (std::size_t{64} << 20))));
            reset_peak();
            const long before_kb = status_kb("VmRSS:");
            b.send_request(0);
            if (!run_until([] { return tab_request().status != RequestStatus::Running; }, 600)) return 1;
            const double peak_mb = (status_kb("VmHWM:") - before_kb) / 1024.0;
            const bool error = tab_request().status == RequestStatus::Error;
            const qsizetype shown =
                tabs_model()->data(tabs_model()->index(0, 0), static_cast<int>(RequestListRoles::ResponseData)).toString().size();
            b.set_request_url(0, QString::fromStdString(base + "/bin/100"));
            b.send_request(0);
            const bool again = run_until([] { return tab_request().status != RequestStatus::Running; }) &&
                               tab_request().status == RequestStatus::Success;
            std::printf("a body stopped at the cap (%zu MiB): %s, %lld characters shown, peak %.0f MB = %.2f x the cap "
                        "(goal 1.5 x), the tab sends again: %s\n",
                        cap >> 20, error ? "Error" : "not an error", static_cast<long long>(shown), peak_mb,
                        peak_mb * 1048576.0 / static_cast<double>(cap), again ? "yes" : "no");
        }

        // A body just under the cap, prepared for display while another tab sends a small GET
        // again and again: the small GET's worst time from send to completion.
        {
            const std::size_t big = response_size_cap() - (std::size_t{16} << 20);
            b.close_all_request_tabs();
            QCoreApplication::processEvents();
            b.open_request_tab();
            b.open_request_tab();
            b.set_request_url(0, QString::fromStdString(base + "/json/" + std::to_string(big)));
            b.set_request_url(1, QString::fromStdString(base + "/bin/100"));
            const auto small_done = [] { return state.tabs[1].request->status != RequestStatus::Running; };
            b.send_request(0);
            std::vector<double> times;
            while (tab_request().status == RequestStatus::Running || times.size() < 20) {
                const auto start = Clock::now();
                b.send_request(1);
                if (!run_until(small_done)) return 1;
                times.push_back(ms_since(start));
            }
            std::printf("a %zu MiB body received and prepared while another tab sent %zu small GETs: worst %.1f ms, "
                        "median %.1f ms (goal: worst under 50 ms)\n",
                        big >> 20, times.size(), *std::max_element(times.begin(), times.end()), median(times));
        }
        shut_down_backend();
    }
    shut_down_core();
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    std::filesystem::remove_all(work);
    return 0;
}
