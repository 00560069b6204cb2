// Latency of one small GET to a loopback server: from the moment the built transfer is handed
// to the worker until its completion handler runs (response processing included). Printed next to it, the time the curl
// command reports for the same URL (its own time_total, one process per run).
//
//   bench_transfer [runs]      (default 500)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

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
    TransferWorker worker(
        [&](Completion&& completion) {
            const Clock::time_point now = Clock::now();
            std::lock_guard lock(mutex);
            finished = now;
            status = completion.status;
            done = true;
            arrived.notify_one();
        });

    Request request;
    request.id = 1;
    request.url.set(url);
    RequestHeader accept;
    accept.key.set("Accept");
    accept.value.set("*/*");
    request.headers.push_back(accept);

    std::vector<double> worker_ms;
    for (int i = -10; i < runs; ++i) {  // ten warm-up runs
        TransferBuild build = build_transfer(request, nullptr, {});
        if (!build.transfer) return 1;
        {
            std::lock_guard lock(mutex);
            done = false;
        }
        const Clock::time_point handed = Clock::now();
        worker.start(request.id, std::move(build.transfer));
        std::unique_lock lock(mutex);
        if (!arrived.wait_for(lock, std::chrono::seconds(10), [&] { return done; }) || status != RequestStatus::Success) {
            std::fprintf(stderr, "transfer failed\n");
            return 1;
        }
        if (i >= 0) worker_ms.push_back(std::chrono::duration<double, std::milli>(finished - handed).count());
    }
    worker.stop();

    std::vector<double> curl_ms;
    const std::string command = "curl -s -o /dev/null -w '%{time_total}' '" + url + "'";
    for (int i = 0; i < runs; ++i) {
        std::FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) break;
        double seconds = -1;
        const int read = std::fscanf(pipe, "%lf", &seconds);
        if (::pclose(pipe) != 0 || read != 1) {
            std::fprintf(stderr, "curl command failed; skipping its figures\n");
            curl_ms.clear();
            break;
        }
        curl_ms.push_back(seconds * 1000);
    }

    std::printf("small GET to 127.0.0.1, %d runs\n", runs);
    std::printf("worker hand-over to completion: median %.3f ms, p90 %.3f ms, max %.3f ms (goal: median <= 2 ms)\n",
                median(worker_ms), percentile(worker_ms, 0.9), *std::max_element(worker_ms.begin(), worker_ms.end()));
    if (!curl_ms.empty())
        std::printf("curl -s -o /dev/null, time_total: median %.3f ms, p90 %.3f ms\n", median(curl_ms),
                    percentile(curl_ms, 0.9));
    return median(worker_ms) <= 2.0 ? 0 : 2;
}
