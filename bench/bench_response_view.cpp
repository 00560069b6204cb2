// The response viewer with large bodies, in the real window (main.qml at 1400 x 1000) with the
// real backend, driven as a user would: send, wait for the Pretty page, scroll it top to
// bottom with the scroll bar and the wheel, show Raw and scroll it sideways, wrap lines and
// scroll again, widen the window, show Headers and Pretty again. A 1 ms timer on the UI
// thread records the longest gap between its ticks.
//
//   bench_response_view                  all three runs (200 MB, 50 MB, 50 MB without escapes)
//   bench_response_view MB [plain]       one run
//
// It needs a display: without DISPLAY it runs itself again under xvfb-run. Each run is a
// process of its own, and so is the loopback server that serves the body, so that neither
// the other runs nor the server's copy of the body count in the memory figures.
#include "app/startup.h"
#include "backend/backend.h"
#include "bench_backend.h"
#include "bench_records.h"
#include "support/loopback_server.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <functional>
#include <signal.h>
#include <time.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tarnwick;

namespace {

// ---- the loopback server, in a child process ------------------------------------------

struct ServerProcess {
    pid_t pid = -1;
    int port = 0;
};

ServerProcess start_server(std::size_t bytes, bool escaped)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string body = bench::json_records(bytes, escaped);
        test::LoopbackServer server(std::chrono::hours(1));
        server.route("/records", test::CannedReply(200, {{"Content-Type", "application/json"}}, body));
        const int port = server.port();
        if (write(fds[1], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) _exit(1);
        close(fds[1]);
        for (;;) pause();
    }
    close(fds[1]);
    ServerProcess server{pid, 0};
    if (read(fds[0], &server.port, sizeof server.port) != static_cast<ssize_t>(sizeof server.port)) server.port = 0;
    close(fds[0]);
    return server;
}

void stop_server(const ServerProcess& server)
{
    if (server.pid <= 0) return;
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
}

// ---- memory ------------------------------------------------------------------------------

// Makes the peak resident size start again from the current one.
void reset_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// ---- the window --------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Stall {
    double wall = 0;
    double busy = 0;
};

QQuickItem* find_item(QQuickItem* item, const QString& name)
{
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find_item(child, name)) return found;
    return nullptr;
}

class Driver {
public:
    explicit Driver(QQuickWindow* window) : window_(window)
    {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            const double cpu = thread_cpu_ms();
            longest_ = std::max(longest_, ms_between(last_tick_, now));
            longest_busy_ = std::max(longest_busy_, cpu - last_cpu_);
            last_tick_ = now;
            last_cpu_ = cpu;
        });
        QObject::connect(window_, &QQuickWindow::frameSwapped, window_, [this] { ++frames_; }, Qt::DirectConnection);
    }

    QQuickItem* item(const char* name) { return find_item(window_->contentItem(), QString::fromLatin1(name)); }

    // Runs the event loop until `done` answers true; false after `seconds`.
    bool wait_until(const std::function<bool()>& done, double seconds = 120)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > seconds * 1000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }

    // Waits for the next frame to be shown.
    void next_frame()
    {
        const int before = frames_;
        window_->update();
        wait_until([&] { return frames_ > before; }, 2);
    }

    void click(QQuickItem* target)
    {
        if (!target) return;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        next_frame();
    }

    void wheel(QQuickItem* target, int notches)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        for (int i = 0; i < notches; ++i) {
            QWheelEvent event(centre, window_->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(window_, &event);
            next_frame();
        }
    }

    // Moves a viewer's scroll bar from one end to the other in `steps` steps.
    void scroll(QQuickItem* viewer, bool vertical, int steps = 100)
    {
        auto* area = viewer->property("_scrollArea").value<QQuickItem*>();
        const char* position = vertical ? "contentY" : "contentX";
        const double range = vertical ? area->property("contentHeight").toDouble() - area->height()
                                      : area->property("contentWidth").toDouble() - area->width();
        for (int i = 1; i <= steps; ++i) {
            area->setProperty(position, std::max(0.0, range) * i / steps);
            next_frame();
        }
    }

    void start_ticking()
    {
        reset_stall();
        ticker_.start();
    }
    // The longest gap between two ticks, and the most CPU time the UI thread spent in one gap
    // (on a loaded machine a gap may also be time the thread waited or was not scheduled).
    double longest_stall() const { return longest_; }
    double longest_busy() const { return longest_busy_; }
    void reset_stall()
    {
        longest_ = 0;
        longest_busy_ = 0;
        last_tick_ = Clock::now();
        last_cpu_ = thread_cpu_ms();
    }

    QQuickWindow* window_;

private:
    QTimer ticker_;
    Clock::time_point last_tick_ = Clock::now();
    double last_cpu_ = 0;
    double longest_ = 0;
    double longest_busy_ = 0;
    std::atomic<int> frames_{0};
};

bool viewer_ready(QQuickItem* viewer)
{
    return viewer && !viewer->property("_lineCacheBusy").toBool() && !viewer->property("_wrapLayoutBusy").toBool() &&
           viewer->property("_lineCount").toDouble() > 1;
}

struct Figures {
    double body_mb = 0;
    double send_to_success_ms = 0;
    double first_pretty_frame_ms = -1;
    Stall stall;
    double peak_growth_mb = 0;
    Stall escaped_toggle;
    bool escaped_toggled = false;
    std::vector<std::pair<std::string, Stall>> phases;
};

int run_one(int argc, char** argv, std::size_t body_mb, bool escaped)
{
    const auto work = enter_private_home();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);  // the window is drawn on the (virtual) display

    const ServerProcess server = start_server(body_mb * 1000 * 1000, escaped);
    if (server.port == 0) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }

    int status = 0;
    if (!start_core(status)) return status;
    Figures figures;
    int exit_code = 0;
    {
        QGuiApplication app(argc, argv);
        start_backend();
        auto engine = std::make_unique<QQmlApplicationEngine>();
        publish_backend(*engine);
        engine->load(QUrl(QStringLiteral("qrc:///main.qml")));
        auto* window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (!window) return 1;
        Driver driver(window);
        driver.wait_until([&] { return window->isVisible(); }, 10);
        window->setVisibility(QWindow::Windowed);
        window->resize(1400, 1000);
        window->requestActivate();
        driver.next_frame();

        // 1. A request tab, current, with the URL; then Send.
        QTest::keySequence(window, QKeySequence::AddTab);
        driver.wait_until([&] { return driver.item("sendButton") != nullptr; }, 10);
        backend_object->set_request_url(0, QStringLiteral("http://127.0.0.1:%1/records").arg(server.port));
        driver.next_frame();

        Clock::time_point success_at{};
        bool succeeded = false;
        auto* tabs = qobject_cast<QAbstractItemModel*>(backend_object->get_tabs());
        QObject::connect(tabs, &QAbstractItemModel::dataChanged, tabs, [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
            if (succeeded || from.row() != 0 || !roles.contains(8)) return;
            if (tabs->data(tabs->index(0, 0), 8).toInt() == 2) {
                succeeded = true;
                success_at = Clock::now();
            }
        });
        // The first frame that shows the Pretty page's first line: the page is current and its
        // viewer holds the table when the frame's scene is taken.
        std::atomic<bool> frame_has_text{false};
        std::atomic<bool> first_frame_done{false};
        Clock::time_point first_frame_at{};
        QQuickItem* pretty_for_frames = nullptr;
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
            frame_has_text = pretty_for_frames && viewer_ready(pretty_for_frames);
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (frame_has_text && !first_frame_done) {
                first_frame_at = Clock::now();
                first_frame_done = true;
            }
        }, Qt::DirectConnection);

        const long rss_before_kb = status_kb("VmRSS:");
        reset_peak();
        driver.start_ticking();
        const auto sent_at = Clock::now();
        driver.click(driver.item("sendButton"));

        // 2. The Pretty page.
        if (!driver.wait_until([&] { return succeeded; }, 300)) {
            std::fprintf(stderr, "no response\n");
            return 1;
        }
        figures.send_to_success_ms = ms_between(sent_at, success_at);
        driver.wait_until([&] { return driver.item("prettyView") != nullptr; }, 10);
        pretty_for_frames = driver.item("prettyView");
        driver.wait_until([&] {
            driver.window_->update();
            return first_frame_done.load();
        }, 60);
        figures.first_pretty_frame_ms = first_frame_done ? ms_between(success_at, first_frame_at) : -1;
        figures.phases.emplace_back("send, receive and show the Pretty page", Stall{driver.longest_stall(), driver.longest_busy()});
        QQuickItem* pretty = driver.item("prettyView");

        // 3. Pretty: top to bottom with the scroll bar, then 50 wheel notches.
        auto phase = [&](const char* name, const std::function<void()>& work) {
            driver.reset_stall();
            work();
            figures.phases.emplace_back(name, Stall{driver.longest_stall(), driver.longest_busy()});
        };
        phase("Pretty: 100 scroll bar steps", [&] { driver.scroll(pretty, true); });
        phase("Pretty: 50 wheel notches", [&] {
            pretty->property("_scrollArea").value<QQuickItem*>()->setProperty("contentY", 0);
            driver.wheel(pretty, 50);
        });

        // 4. Raw, end to end sideways.
        phase("Raw: shown", [&] {
            driver.click(driver.item("responseTabRaw"));
            driver.wait_until([&] {
                QQuickItem* view = driver.item("rawView");
                return view && !view->property("_lineCacheBusy").toBool();
            }, 60);
            driver.next_frame();
        });
        QQuickItem* raw = driver.item("rawView");
        phase("Raw: 100 horizontal scroll bar steps", [&] { driver.scroll(raw, false); });

        // 5. Wrap lines, end to end again.
        phase("Raw: wrap lines on", [&] {
            driver.click(driver.item("wrapLinesCheckBox"));
            driver.wait_until([&] { return !raw->property("_wrapLayoutBusy").toBool() && raw->property("wrapLines").toBool(); }, 120);
            driver.next_frame();
        });
        phase("Raw wrapped: 100 scroll bar steps", [&] { driver.scroll(raw, true); });

        // 6. A wider window.
        phase("window 200 px wider", [&] {
            window->resize(window->width() + 200, window->height());
            driver.wait_until([&] { return false; }, 0.1);
            driver.wait_until([&] { return !raw->property("_wrapLayoutBusy").toBool(); }, 120);
            driver.next_frame();
        });

        // 7. Headers, then Pretty.
        phase("Headers, then Pretty", [&] {
            driver.click(driver.item("responseTabHeaders"));
            driver.click(driver.item("responseTabPretty"));
            driver.wait_until([&] { return viewer_ready(driver.item("prettyView")); }, 60);
            driver.next_frame();
        });

        for (const auto& entry : figures.phases) {
            figures.stall.wall = std::max(figures.stall.wall, entry.second.wall);
            figures.stall.busy = std::max(figures.stall.busy, entry.second.busy);
        }
        figures.peak_growth_mb = static_cast<double>(status_kb("VmHWM:") - rss_before_kb) / 1024.0;
        figures.body_mb = static_cast<double>(body_mb);

        // Report only: switching the escaped view on and off.
        if (escaped && driver.item("escapedUnicodeCheckBox")) {
            driver.reset_stall();
            for (int i = 0; i < 2; ++i) {
                driver.click(driver.item("escapedUnicodeCheckBox"));
                driver.wait_until([&] { return false; }, 0.05);
                driver.wait_until([&] { return viewer_ready(driver.item("prettyView")); }, 120);
                QTest::qWait(600);  // two clicks, not a double click
            }
            figures.escaped_toggle = Stall{driver.longest_stall(), driver.longest_busy()};
            figures.escaped_toggled = true;
        }

        // 8. A small response replaces the large one: what the process holds then, against
        // before the send (the old texts are let go at once, not at the script engine's
        // next collection).
        backend_object->set_request_url(0, QStringLiteral("http://127.0.0.1:%1/small").arg(server.port));
        succeeded = false;
        driver.click(driver.item("sendButton"));
        if (!driver.wait_until([&] { return succeeded; }, 60)) std::fprintf(stderr, "the small response did not arrive\n");
        // Large frees run in the background, and so may a view of the old response still being
        // prepared (it is dropped when done): the figure once it has settled, and when.
        const auto replaced_at = Clock::now();
        double replaced_mb = 0;
        double settled_ms = 0;
        for (double last = -1; ms_between(replaced_at, Clock::now()) < 30000;) {
            driver.wait_until([&] { return false; }, 0.25);
            ::malloc_trim(0);
            replaced_mb = static_cast<double>(status_kb("VmRSS:") - rss_before_kb) / 1024.0;
            if (replaced_mb != last) settled_ms = ms_between(replaced_at, Clock::now());
            if (replaced_mb < 50 || (last >= 0 && std::abs(replaced_mb - last) < 1 && ms_between(replaced_at, Clock::now()) > 3000))
                break;
            last = replaced_mb;
        }

        std::printf("%zu MB JSON on one line%s:\n", body_mb, escaped ? " (escaped Unicode)" : " (no escapes)");
        std::printf("  send to the Success status on the UI thread: %.0f ms\n", figures.send_to_success_ms);
        std::printf("  Success to the end of the first frame with the Pretty page's first line: %.0f ms\n",
                    figures.first_pretty_frame_ms);
        std::printf("  longest UI-thread stall (wall clock, and the UI thread's CPU time within it):\n");
        for (const auto& entry : figures.phases)
            std::printf("    %-42s %7.1f ms  %7.1f ms\n", entry.first.c_str(), entry.second.wall, entry.second.busy);
        std::printf("    %-42s %7.1f ms  %7.1f ms\n", "whole run", figures.stall.wall, figures.stall.busy);
        std::printf("  peak resident memory over the run less before the send: %.0f MB = %.2f x the body\n",
                    figures.peak_growth_mb, figures.peak_growth_mb * 1024 * 1024 / (static_cast<double>(body_mb) * 1e6));
        if (figures.escaped_toggled)
            std::printf("  \"Show escaped unicode\" switched on and off: longest stall %.1f ms, CPU %.1f ms%s\n",
                        figures.escaped_toggle.wall, figures.escaped_toggle.busy,
                        figures.escaped_toggle.wall > 16 ? "  (over 16 ms)" : "");
        std::printf("  replaced by a small response: holding %.0f MB more than before the send (goal 50 MB), "
                    "%.0f ms after the small response\n",
                    replaced_mb, settled_ms);
        std::fflush(stdout);

        engine.reset();
        shut_down_backend();
    }
    shut_down_core();
    stop_server(server);
    std::filesystem::remove_all(work);
    return exit_code;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("TARNWICK_BENCH_UNDER_XVFB")) {
        // Again, under a virtual display of its own.
        ::setenv("TARNWICK_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1920x1200x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    if (argc > 1) {
        const auto mb = static_cast<std::size_t>(std::max(1, std::atoi(argv[1])));
        const bool plain = argc > 2 && std::strcmp(argv[2], "plain") == 0;
        return run_one(1, argv, mb, !plain);
    }
    // All three runs, each in a process of its own.
    const char* runs[][2] = {{"200", nullptr}, {"50", nullptr}, {"50", "plain"}};
    int result = 0;
    for (const auto& run : runs) {
        const pid_t pid = fork();
        if (pid == 0) {
            char* args[] = {argv[0], const_cast<char*>(run[0]), const_cast<char*>(run[1]), nullptr};
            execv("/proc/self/exe", args);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result = 1;
    }
    return result;
}
