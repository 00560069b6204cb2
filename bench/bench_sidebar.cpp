// The side bar's collections tree under a large workspace, driven through the real window as a
// user drives it: 10,000 requests in 420 nested collections (20 top-level collections, each
// with 20 sub-collections of 25 requests), and an empty second workspace.
//
//   1. start on the environments page, then switch to the collections page;
//   2. switch to the empty workspace and back (the tree resets);
//   3. expand every collection with a click on its row, scrolling down by wheel notches;
//   4. scroll from top to bottom by wheel notches, then drag the scroll bar to the top in 100 steps;
//   5. drag a request row across every visible row, then press Escape;
//   6. the keys in the expanded tree: End, Left out to the collection, Home, 300 Down and 300 Up
//      presses, Shift+F10 and Escape for a row's menu, Left and Right on a collection of 525 rows.
//
// A 1 ms timer on the UI thread records the longest gap between its ticks in each step (goal:
// no gap over 16 ms). Runs under Xvfb: when no DISPLAY is set it starts its own server.
//
//   bench_sidebar [last_step]     (default 6: all steps)
#include "app/startup.h"
#include "backend/backend.h"
#include "store/file_io.h"
#include "store/records.h"
#include "store/workspaces_json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick;

namespace {

constexpr int top_collections = 20;
constexpr int sub_collections = 20;
constexpr int requests_per_sub = 25;

// Writes collections.json with the large workspace (active) and an empty one.
bool write_workspaces_file(const std::filesystem::path& config_dir)
{
    CollectionArena arena;
    std::vector<Workspace> workspaces(2);
    workspaces[0].id = 1;
    workspaces[0].name.set("Bench");
    workspaces[1].id = 2;
    workspaces[1].name.set("Empty");
    std::int64_t next_id = 100;
    for (int t = 0; t < top_collections; ++t) {
        Collection* top = arena.make();
        top->id = next_id++;
        top->name.set("Collection " + std::to_string(t));
        workspaces[0].collections.push_back(top);
        for (int s = 0; s < sub_collections; ++s) {
            Collection* sub = arena.make();
            sub->id = next_id++;
            sub->name.set("Folder " + std::to_string(t) + "." + std::to_string(s));
            append_child(top, sub);
            for (int r = 0; r < requests_per_sub; ++r) {
                Request request;
                request.id = next_id++;
                request.name.set("Request " + std::to_string(r));
                request.method = static_cast<HttpMethod>(r % 6);
                request.url.set("https://example.test/items/" + std::to_string(r));
                request.collection = sub;
                sub->requests.push_back(std::move(request));
            }
        }
    }
    std::string text, error;
    if (!write_workspaces_text(1, workspaces, text, error)) {
        std::fprintf(stderr, "cannot write the workspaces: %s\n", error.c_str());
        return false;
    }
    std::filesystem::create_directories(config_dir);
    return write_file_atomically((config_dir / "collections.json").string(), text, &error);
}

// Records the longest gap between the ticks of a 1 ms timer on the UI thread.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const qint64 cpu = thread_cpu_ns();
            longest_ = std::max(longest_, now - last_);
            longest_cpu_ = std::max(longest_cpu_, cpu - last_cpu_);
            if (now - last_ > 16'000'000) ++over_;
            last_ = now;
            last_cpu_ = cpu;
        });
        clock_.start();
        timer_.start();
    }
    void restart()
    {
        longest_ = 0;
        longest_cpu_ = 0;
        over_ = 0;
        last_ = clock_.nsecsElapsed();
        last_cpu_ = thread_cpu_ns();
    }
    double longest_ms() const { return static_cast<double>(longest_) / 1e6; }
    int over_16ms() const { return over_; }
    // The most processor time the UI thread itself used between two ticks: the gap without
    // the time it waited (for the render thread, or for a processor on a busy machine).
    double longest_cpu_ms() const { return static_cast<double>(longest_cpu_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 last_cpu_ = 0;
    qint64 longest_cpu_ = 0;
    int over_ = 0;

    static qint64 thread_cpu_ns()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<qint64>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
};

// Lets the event loop run (timers, rendering, posted events) for `ms`.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The item named `name` in the visual tree below `root`.
QQuickItem* find_item(QQuickItem* root, const QString& name)
{
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = find_item(child, name)) return found;
    return nullptr;
}

struct RowItem {
    QQuickItem* item = nullptr;
    int row = 0;
    bool is_request = false;
    bool expanded = false;
    QPointF center;  // in window coordinates
    qreal top = 0, bottom = 0;  // in the tree's coordinates
};

QQuickItem* content_of(QQuickItem* tree) { return tree->property("contentItem").value<QQuickItem*>(); }

// The item rows the tree shows now, in row order, with their place on screen.
std::vector<RowItem> visible_rows(QQuickItem* tree)
{
    std::vector<RowItem> rows;
    const int top = tree->property("topRow").toInt();
    const int bottom = tree->property("bottomRow").toInt();
    for (int r = std::max(0, top); r <= bottom; ++r) {
        QQuickItem* child = nullptr;
        QMetaObject::invokeMethod(tree, "itemAtCell", Q_RETURN_ARG(QQuickItem*, child), Q_ARG(QPoint, QPoint(0, r)));
        if (!child || child->objectName() != QLatin1String("treeRow")) continue;
        RowItem row;
        row.item = child;
        row.row = r;
        row.is_request = child->property("isRequest").toBool();
        row.expanded = child->property("expanded").toBool();
        const QPointF top_left = child->mapToItem(tree, QPointF(0, 0));
        row.top = top_left.y();
        row.bottom = top_left.y() + child->height();
        row.center = child->mapToScene(QPointF(40, child->height() / 2));
        rows.push_back(row);
    }
    return rows;
}

int live_row_items(QQuickItem* tree, bool visible_only)
{
    int count = 0;
    for (QQuickItem* child : content_of(tree)->childItems()) {
        const QString name = child->objectName();
        if (name != QLatin1String("treeRow") && name != QLatin1String("placeholderRow")) continue;
        if (!visible_only || child->isVisible()) ++count;
    }
    return count;
}

void wheel_notch(QQuickWindow* window, QPointF at, int notches)
{
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &event);
}

bool at_bottom(QQuickItem* tree)
{
    const qreal bottom = tree->property("contentHeight").toReal() - tree->height();
    return tree->property("contentY").toReal() >= bottom - 0.5;
}

// Starts Xvfb on a free display when none is set; returns its process id (0 when not started).
pid_t start_xvfb()
{
    if (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) return 0;
    for (int display = 90; display < 130; ++display) {
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))) continue;
        const std::string name = ":" + std::to_string(display);
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes when this program goes
            const int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, STDOUT_FILENO);
            dup2(null_fd, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))) {
                ::setenv("DISPLAY", name.c_str(), 1);
                return pid;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each step's line shows as it is measured
    const int last_step = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 6) : 6;
    const auto work = std::filesystem::temp_directory_path() / ("tarnwick-bench-sidebar-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work / "home");
    std::filesystem::current_path(work);
    ::setenv("HOME", (work / "home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const pid_t xvfb = start_xvfb();
    if (xvfb < 0) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    // The X server this program started ends with it, on every path.
    struct XvfbStop {
        pid_t pid;
        ~XvfbStop()
        {
            if (pid <= 0) return;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } xvfb_stop{xvfb};
    if (!write_workspaces_file(work / "home" / ".config" / "tarnwick")) return 1;

    int status = 0;
    if (!start_core(status)) return status;
    int exit_code = 0;
    {
        QGuiApplication app(argc, argv);
        name_application();
        QSettings().setValue(QStringLiteral("ui/sidebar_tab"), 1);  // start on the environments page

        auto engine = std::make_unique<QQmlApplicationEngine>();
        start_backend();
        publish_backend(*engine);
        engine->load(QUrl(QStringLiteral("qrc:///main.qml")));
        auto* window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (!window) {
            std::fprintf(stderr, "the window did not load\n");
            return 1;
        }
        window->requestActivate();
        if (!QTest::qWaitForWindowExposed(window)) {
            std::fprintf(stderr, "the window was not shown\n");
            return 1;
        }
        spin(500);
        auto* tree = find_item(window->contentItem(), QStringLiteral("collectionsTree"));
        auto* collections_tab = find_item(window->contentItem(), QStringLiteral("sideBarTab0"));
        auto* scroll_bar = find_item(tree, QStringLiteral("collectionsScrollBar"));
        if (!tree || !collections_tab || !scroll_bar) {
            std::fprintf(stderr, "the side bar's tree, page button or scroll bar is missing\n");
            return 1;
        }
        auto click = [&](QPointF at) {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
            spin(20);
        };

        StallMeter meter;
        std::printf("bench_sidebar: %d requests in %d collections, window %dx%d, platform %s\n",
                    top_collections * sub_collections * requests_per_sub, top_collections * (1 + sub_collections),
                    window->width(), window->height(), qPrintable(QGuiApplication::platformName()));

        // 1. Environments page, then the collections page.
        meter.restart();
        spin(200);
        click(collections_tab->mapToScene(QPointF(collections_tab->width() / 2, collections_tab->height() / 2)));
        spin(200);
        const double step1 = meter.longest_ms();
        std::vector<double> busy{meter.longest_cpu_ms()};
        std::vector<double> stalls{step1};
        std::printf("1. page switch to the collections page: longest stall %.1f ms (UI thread busy %.1f ms), %d over 16 ms "
                    "(%d rows shown)\n",
                    step1, meter.longest_cpu_ms(), meter.over_16ms(), static_cast<int>(visible_rows(tree).size()));

        // 2. The empty workspace and back.
        meter.restart();
        backend_object->set_current_workspace_index(1);
        spin(200);
        backend_object->set_current_workspace_index(0);
        spin(200);
        const double step2 = meter.longest_ms();
        busy.push_back(meter.longest_cpu_ms());
        stalls.push_back(step2);
        std::printf("2. empty workspace and back: longest stall %.1f ms (UI thread busy %.1f ms), %d over 16 ms\n", step2,
                    meter.longest_cpu_ms(), meter.over_16ms());

        if (last_step >= 3) {
            // 3. Expand every collection, top to bottom.
            meter.restart();
            const QPointF tree_center = tree->mapToScene(QPointF(tree->width() / 2, tree->height() / 2));
            int expansions = 0, notches = 0;
            for (int guard = 0; guard < 100000; ++guard) {
                const auto rows = visible_rows(tree);
                const auto next = std::find_if(rows.begin(), rows.end(), [&](const RowItem& r) {
                    return !r.is_request && !r.expanded && r.top >= 0 && r.bottom <= tree->height();
                });
                if (next != rows.end()) {
                    click(next->center);
                    if (++expansions % 50 == 0)
                        std::fprintf(stderr, "   %d expansions, %d notches, %d rows\n", expansions, notches,
                                     tree->property("rows").toInt());
                    if (expansions > 2 * top_collections * (1 + sub_collections)) {
                        std::fprintf(stderr, "row %d does not expand on a click\n", next->row);
                        return 1;
                    }
                    continue;
                }
                if (at_bottom(tree)) break;
                wheel_notch(window, tree_center, 1);
                ++notches;
                spin(2);
            }
            spin(100);
            const double step3 = meter.longest_ms();
            busy.push_back(meter.longest_cpu_ms());
            stalls.push_back(step3);
            std::printf("3. %d expansions by click, %d wheel notches: longest stall %.1f ms (UI thread busy %.1f ms), "
                        "%d over 16 ms\n", expansions, notches, step3, meter.longest_cpu_ms(), meter.over_16ms());

            // 4. Top to bottom by wheel, then the scroll bar dragged back to the top.
            tree->setProperty("contentY", 0);
            spin(100);
            meter.restart();
            notches = 0;
            while (!at_bottom(tree) && notches < 100000) {
                wheel_notch(window, tree_center, 1);
                ++notches;
                spin(2);
            }
            const double step4_wheel = meter.longest_ms();
            const int step4_wheel_over = meter.over_16ms();
            const double step4_wheel_cpu = meter.longest_cpu_ms();
            busy.push_back(step4_wheel_cpu);
            meter.restart();
            QQuickItem* handle = scroll_bar->property("contentItem").value<QQuickItem*>();
            const QPointF grab = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2));
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grab.toPoint());
            spin(5);
            const QPointF top = scroll_bar->mapToScene(QPointF(scroll_bar->width() / 2, 0));
            for (int i = 1; i <= 100; ++i) {
                const QPointF at(grab.x(), grab.y() + (top.y() - grab.y()) * i / 100.0);
                QTest::mouseMove(window, at.toPoint());
                spin(5);
            }
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, top.toPoint());
            spin(100);
            stalls.push_back(std::max(step4_wheel, meter.longest_ms()));
            busy.push_back(meter.longest_cpu_ms());
            std::printf("4. %d wheel notches to the bottom: longest stall %.1f ms (UI thread busy %.1f ms), %d over 16 ms;\n"
                        "   scroll bar to the top in 100 steps (contentY now %.0f): longest stall %.1f ms (UI thread busy "
                        "%.1f ms), %d over 16 ms\n",
                        notches, step4_wheel, step4_wheel_cpu, step4_wheel_over, tree->property("contentY").toReal(),
                        meter.longest_ms(), meter.longest_cpu_ms(), meter.over_16ms());

            // 5. A request row dragged across every visible row, then Escape.
            meter.restart();
            auto rows = visible_rows(tree);
            const auto source = std::find_if(rows.begin(), rows.end(), [](const RowItem& r) { return r.is_request; });
            int moves = 0;
            if (source != rows.end()) {
                const QPoint start = source->center.toPoint();
                QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
                spin(5);
                for (int i = 1; i <= 4; ++i) {
                    QTest::mouseMove(window, start + QPoint(0, 8 * i));
                    spin(5);
                }
                for (const RowItem& row : rows) {
                    QTest::mouseMove(window, row.center.toPoint());
                    ++moves;
                    spin(5);
                }
                QTest::keyClick(window, Qt::Key_Escape);
                spin(20);
                QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, rows.back().center.toPoint());
                spin(100);
            }
            const double step5 = meter.longest_ms();
            busy.push_back(meter.longest_cpu_ms());
            stalls.push_back(step5);
            std::printf("5. drag across %d rows, then Escape: longest stall %.1f ms (UI thread busy %.1f ms), %d over 16 ms\n",
                        moves, step5, meter.longest_cpu_ms(), meter.over_16ms());
        }

        if (last_step >= 6) {
            // 6. The keys, in the tree of 10,420 rows.
            tree->forceActiveFocus(Qt::TabFocusReason);
            spin(50);
            meter.restart();
            int presses = 0;
            // The row the side bar's keys are on.
            auto key_row = [&] {
                auto* side_bar = window->property("sideBar").value<QObject*>();
                auto* keys = side_bar ? side_bar->property("treeKeys").value<QObject*>() : nullptr;
                return keys ? keys->property("row").toInt() : -1;
            };
            auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
                QTest::keyClick(window, k, modifiers);
                ++presses;
                spin(3);
            };
            key(Qt::Key_End);
            key(Qt::Key_Left);
            key(Qt::Key_Home);
            for (int i = 0; i < 300; ++i) key(Qt::Key_Down);
            for (int i = 0; i < 300; ++i) key(Qt::Key_Up);
            key(Qt::Key_F10, Qt::ShiftModifier);
            spin(100);
            key(Qt::Key_Escape);
            spin(50);
            key(Qt::Key_Left);  // the first collection, with 20 sub-collections of 25 requests, closes
            spin(50);
            key(Qt::Key_Right);
            spin(100);
            const double step6 = meter.longest_ms();
            busy.push_back(meter.longest_cpu_ms());
            stalls.push_back(step6);
            std::printf("6. %d key presses in the tree (on row %d at the end, focus %s): longest stall %.1f ms (UI thread "
                        "busy %.1f ms), %d over 16 ms\n",
                        presses, key_row(),
                        tree->hasActiveFocus() ? "in the tree" : "elsewhere", step6, meter.longest_cpu_ms(),
                        meter.over_16ms());
        }

        std::printf("live row items at the end: %d shown, %d created (rows in the tree: %d)\n",
                    live_row_items(tree, true), live_row_items(tree, false), tree->property("rows").toInt());
        const double worst = *std::max_element(stalls.begin(), stalls.end());
        const double worst_busy = *std::max_element(busy.begin(), busy.end());
        std::printf("longest UI-thread stall over all steps: %.1f ms, of which the UI thread itself was busy at most "
                    "%.1f ms (goal: at most 16 ms) %s\n",
                    worst, worst_busy, worst <= 16.0 ? "PASS" : worst_busy <= 16.0 ? "OVER, WAITING ONLY" : "OVER");
        // A stall spent only waiting (for the render thread, or for a processor on a loaded
        // machine) is shown, but only the UI thread's own work over the goal fails the run.
        if (worst_busy > 16.0) exit_code = 1;

        engine.reset();
        shut_down_backend();
    }
    shut_down_core();
    std::filesystem::remove_all(work);
    return exit_code;
}
