// The whole road of a response through the backend, as the UI sees it:
//  - a small GET: from send_request to the completion on the UI thread (median of many);
//  - a 50 MB JSON body with escaped Unicode: the time the UI thread spends reading its
//    response roles from QML, and the peak memory while the response is held.
//
//   bench_backend_response [runs] [body_megabytes]     (defaults 300 and 50)
#include "app/startup.h"
#include "bench_backend.h"
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/tabs_model.h"
#include "bench_records.h"
#include "support/loopback_server.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick;
using Clock = std::chrono::steady_clock;

namespace {

// Returns the milliseconds since `start` as a fraction, read from the steady clock so a change of
// the wall clock cannot bend the figure.
double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the values by copy, so sorting leaves the caller's order alone; for an even count it
// returns the upper middle one, e.g. {1, 2, 3, 4} gives index 2, so 3. An empty set gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// ru_maxrss is the process's peak resident size (KiB on Linux) and never goes down, so later
// readings minus this one give the growth above the earlier peak.
long peak_rss_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Spins the event loop without waiting until the tab at `row` leaves Running, giving up after 60
// s. The completion reaches the UI thread as an event, so it can only land inside processEvents.
bool wait_done(int row)
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Reads the request's status straight from the global state, not through the tabs model.
        if (state.tabs[static_cast<std::size_t>(row)].request->status != RequestStatus::Running) return true;
    }
    return false;
}

// Starts curl through a shell once per run and reads the total time it prints. Runs whose output
// cannot be read are left out of the median, and a failing popen returns -1 at once.
double curl_median_ms(const std::string& url, int runs)
{
    std::vector<double> times;
    // `-o /dev/null` throws the body away, and `-w` prints only time_total, in seconds.
    const std::string command = "curl -s -o /dev/null -w '%{time_total}' '" + url + "'";
    for (int i = 0; i < runs; ++i) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char buffer[64] = {};
        const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
        pclose(pipe);
        // curl prints seconds, e.g. "0.000512", which becomes 0.512 ms.
        if (read) times.push_back(std::atof(buffer) * 1000.0);
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    // A missing or non-numeric argument makes atoi return 0, which the max turns into at least one
    // run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    // Counted in decimal megabytes: the body below is body_mb × 1,000,000 bytes.
    const std::size_t body_mb = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 50;

    // Runs before start_core, so the core's files go under the private folder.
    const auto work = enter_private_home();

    int status = 0;
    // On failure start_core leaves the exit code in `status`.
    if (!start_core(status)) return status;
    int exit_code = 0;
    {
        // The application object must exist before the backend starts and before the QML engine
        // below.
        QGuiApplication app(argc, argv);
        start_backend();
        backend& b = *backend_object;

        test::LoopbackServer server(std::chrono::minutes(10));
        server.route("/small", test::CannedReply(200, {{"Content-Type", "application/json"}}, R"({"ok":true})"));
        // Built once and kept: its size is the divisor of the memory ratios printed at the end.
        const std::string big = bench::json_records(body_mb * 1000 * 1000);
        server.route("/big", test::CannedReply(200, {{"Content-Type", "application/json"}}, big));

        b.open_request_tab();
        b.set_request_url(0, QString::fromStdString(server.url("/small")));
        std::vector<double> send_ms;
        // The first ten sends, with i from -10 to -1, are warm-up and are not recorded; with runs
        // = 300 there are 310 sends and 300 samples.
        for (int i = -10; i < runs; ++i) {
            const auto start = Clock::now();
            b.send_request(0);
            if (!wait_done(0)) return 1;
            if (i >= 0) send_ms.push_back(ms_since(start));
        }
        std::printf("small GET, send_request to completion on the UI thread: median %.3f ms over %d runs\n",
                    median(send_ms), runs);
        // curl is held to at most 50 runs, since each one starts a new process; runs = 300 gives
        // 50.
        std::printf("curl on the same URL (its time_total):                 median %.3f ms over %d runs\n",
                    curl_median_ms(server.url("/small"), std::min(runs, 50)), std::min(runs, 50));

        // Both the process peak and the current resident size are taken before the big body
        // arrives, as the bases for the growth and holding figures.
        const long rss_before_kb = peak_rss_kb();
        const long resident_before_kb = status_kb("VmRSS:");
        b.set_request_url(0, QString::fromStdString(server.url("/big")));
        const auto start = Clock::now();
        b.send_request(0);
        if (!wait_done(0)) return 1;
        std::printf("%zu MB escaped-Unicode JSON: send to completion %.0f ms (transfer, decoding, pretty-printing)\n",
                    body_mb, ms_since(start));
        server.stop();

        QQmlEngine engine;
        // Must come before the component is created, because its read function looks up `backend`.
        publish_backend(engine);
        QQmlComponent component(&engine);
        // read returns one number: the lengths of the two response texts, plus the size, plus 1
        // when headers are present. For example, 1000 + 1500 + 900 + 1 = 3401.
        component.setData(R"(import QtQml
            QtObject {
                function read() {
                    const tabs = backend.tabs
                    const row = tabs.index(0, 0)
                    // response_data, response_pretty_data, response_size, response_headers
                    return tabs.data(row, 11).length + tabs.data(row, 14).length + tabs.data(row, 15) +
                           (tabs.data(row, 12) ? 1 : 0)
                }
            })", QUrl("file:///bench.qml"));
        // create returns null when the QML fails, and the unique_ptr then owns the object.
        std::unique_ptr<QObject> reader(component.create());
        if (!reader) return 1;
        std::vector<double> read_ms;
        double total = 0;
        for (int i = 0; i < 20; ++i) {
            QVariant result;
            const auto t = Clock::now();
            // The reader lives on this thread, so the call runs synchronously and fills `result`.
            QMetaObject::invokeMethod(reader.get(), "read", Q_RETURN_ARG(QVariant, result));
            read_ms.push_back(ms_since(t));
            // The sum of the 20 results, divided by 20 when printed, gives the average character
            // count.
            total += result.toDouble();
        }
        std::printf("reading the response roles from QML: median %.3f ms, worst %.3f ms (%.0f characters)\n",
                    median(read_ms), *std::max_element(read_ms.begin(), read_ms.end()), total / 20);

        // Switching to the escaped view and back: what the UI thread spends on each switch (the
        // call, and the longest gap of a 4 ms timer until the view is on).
        GapMeter meter;
        // Times only the slot call; the escaped texts are prepared after it returns.
        const auto timed = [&](bool show) {
            const auto t = Clock::now();
            b.set_request_show_escaped_unicode(0, show);
            return ms_since(t);
        };
        // The flag changes only once the requested view is ready, so waiting on it measures the
        // preparation.
        const auto shown = [] { return state.tabs[0].request->response.show_escaped_unicode; };
        meter.start();
        // The meter starts before the call, so its gap covers both the call and the wait for the
        // view.
        const double first_escaped_ms = timed(true);
        const auto ready_start = Clock::now();
        while (!shown() && ms_since(ready_start) < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Measured from after the call returns; the wait loop gives up after 60 s.
        const double ready_ms = ms_since(ready_start);
        double gap_ms = meter.stop();
        QVariant read_result;
        const auto read_start = Clock::now();
        // A single read of the roles while the escaped view is on.
        QMetaObject::invokeMethod(reader.get(), "read", Q_RETURN_ARG(QVariant, read_result));
        const double escaped_read_ms = ms_since(read_start);
        meter.start();
        const double first_back_ms = timed(false);
        const auto back_start = Clock::now();
        while (shown() && ms_since(back_start) < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double back_ready_ms = ms_since(back_start);
        // Keeps the longer gap of the two directions.
        gap_ms = std::max(gap_ms, meter.stop());
        std::printf("switching views: first switch to the escaped view %.3f ms on the UI thread (its texts ready "
                    "%.0f ms later, prepared in the background), reading it from QML %.3f ms (%.0f characters), "
                    "back %.3f ms (ready %.0f ms later); longest gap of a 4 ms timer while a switch is under way %.1f ms "
                    "(goal: at most 16 ms on the UI thread)\n",
                    first_escaped_ms, ready_ms, escaped_read_ms, read_result.toDouble(), first_back_ms, back_ready_ms,
                    gap_ms);
        // Both readings are process peaks and only rise, so this is the rise since before the big
        // send; the min keeps the difference at zero or above.
        const double peak_mb = static_cast<double>(peak_rss_kb() - std::min(rss_before_kb, peak_rss_kb())) / 1024.0;
        engine.collectGarbage();  // the texts the QML reads above are its own references
        // Runs objects queued for deleteLater, so the resident size below no longer counts them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // For example, 300 MB held for a 50 MB body gives 300 × 1048576 / 50e6 ≈ 6.29 x.
        const double holding_mb = static_cast<double>(status_kb("VmRSS:") - resident_before_kb) / 1024.0;
        std::printf("memory holding the response after the switches: %.0f MB = %.2f x the body (goal 6 x)\n", holding_mb,
                    holding_mb * 1024 * 1024 / static_cast<double>(big.size()));
        std::printf("peak memory growth while receiving, holding and switching views: %.0f MB = %.2f x the body "
                    
                    "(whole process peak %.0f MB; the test server's copy of the body is %.0f MB of it)\n",
                    peak_mb, peak_mb * 1024 * 1024 / static_cast<double>(big.size()),
                    static_cast<double>(peak_rss_kb()) / 1024.0, static_cast<double>(big.size()) / 1048576.0);
        // The backend shuts down while the application object still exists; the core shuts down
        // after the scope ends.
        shut_down_backend();
    }
    shut_down_core();
    std::filesystem::remove_all(work);
    return exit_code;
}
