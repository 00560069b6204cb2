// Start-up to the first frame of the main window, next to a bare Qt Quick window measured in
// the same run, and the peak memory of the running program with 1,000 stored requests.
//
//   bench_startup [ROUNDS]      run both measurements in fresh processes and print the figures
//   bench_startup --bare        one bare window: print "frame" at its first frame, then quit
//   bench_startup --controls    the bare window with Qt Quick Controls (Basic) and one Button:
//                               the floor that any window built of Controls starts from
//   bench_startup --app         the program's own start-up: print "frame", settle, print the
//                               peak resident size, then quit
//   bench_startup --data HOME   write the 1,000-request collections.json into HOME (for profiling)
//
// Without a display, the children use the offscreen platform; under xvfb-run they use X11.
#include "app/startup.h"
#include "store/workspaces_json.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace tarnwick;

namespace {

double peak_rss_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Prints "frame" at the window's first frame; the app mode then lets the window settle for a
// second of events before it reports its peak memory.
void report_first_frame(QQuickWindow* window, bool settle)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [settle] {
        static bool done = false;
        if (done) return;
        done = true;
        std::printf("frame\n");
        std::fflush(stdout);
        QTimer::singleShot(settle ? 1000 : 0, [] {
            std::printf("peak_mib %.1f\n", peak_rss_mib());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }, Qt::QueuedConnection);
}

int run_bare(int argc, char** argv, bool controls)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (controls)
        engine.loadData("import QtQuick\nimport QtQuick.Controls.Basic\n"
                        "Window { width: 1280; height: 720; visible: true; color: \"#071327\"; Button { text: \"Send\" } }");
    else
        engine.loadData("import QtQuick\nWindow { width: 1280; height: 720; visible: true; color: \"#071327\" }");
    if (engine.rootObjects().isEmpty()) return 1;
    report_first_frame(qobject_cast<QQuickWindow*>(engine.rootObjects().first()), false);
    return QGuiApplication::exec();
}

// The program's start-up as its entry runs it, up to the event loop.
int run_app(int argc, char** argv)
{
    int status = 0;
    if (!start_core(status)) return status;
    int result = 1;
    {
        QGuiApplication app(argc, argv);
        name_application();
        auto engine = std::make_unique<QQmlApplicationEngine>();
        start_backend();
        publish_backend(*engine);
        engine->load(QUrl(QStringLiteral("qrc:///main.qml")));
        if (!engine->rootObjects().isEmpty()) {
            report_first_frame(qobject_cast<QQuickWindow*>(engine->rootObjects().first()), true);
            result = QGuiApplication::exec();
        }
        engine.reset();
        shut_down_backend();
    }
    shut_down_core();
    return result;
}

// collections.json with one workspace of 10 collections holding 1,000 requests in all.
bool write_requests_file(const QString& home, int requests)
{
    CollectionArena arena;
    std::vector<Workspace> workspaces(1);
    Workspace& workspace = workspaces[0];
    workspace.id = 7;
    workspace.name.set("Personal Workspace");
    for (int c = 0; c < 10; ++c) {
        Collection* collection = arena.make();
        collection->id = 500 + c;
        collection->name.set("Collection " + std::to_string(c));
        workspace.collections.push_back(collection);
    }
    for (int n = 0; n < requests; ++n) {
        Collection* owner = workspace.collections[static_cast<std::size_t>(n % 10)];
        Request request;
        request.id = 10000 + n;
        request.name.set("Get item " + std::to_string(n));
        request.method = static_cast<HttpMethod>(n % 5);
        request.url.set("https://{{host}}/v1/items/" + std::to_string(n) + "?expand=owner");
        request.query_params.push_back(QueryParam{20000 + n, Text512("expand"), TextValue("owner"), false});
        request.headers.push_back(RequestHeader{30000 + n, Text512("Accept"), TextValue("application/json"), false});
        request.body.type = BodyType::JSON;
        request.body.text = "{\"item\": " + std::to_string(n) + ", \"note\": \"" + std::string(300, 'x') + "\"}";
        request.collection = owner;
        owner->requests.push_back(std::move(request));
    }
    std::string text, error;
    if (!write_workspaces_text(workspace.id, workspaces, text, error)) return false;
    const QString dir = home + QStringLiteral("/.config/tarnwick");
    if (!QDir().mkpath(dir)) return false;
    std::ofstream out((dir + QStringLiteral("/collections.json")).toStdString(), std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

struct ChildRun {
    double frame_ms = -1;
    double peak_mib = -1;
};

// Starts this program in a mode and times it from the start to its "frame" line.
ChildRun run_child(const QString& mode, const QString& home)
{
    QTemporaryDir work;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(work.path());
    child.setProcessChannelMode(QProcess::SeparateChannels);
    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    QByteArray out;
    while (child.waitForReadyRead(30000)) {
        out += child.readAllStandardOutput();
        if (run.frame_ms < 0 && out.contains("frame\n")) run.frame_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (out.contains("peak_mib")) break;
    }
    child.waitForFinished(30000);
    out += child.readAllStandardOutput();
    const int at = out.indexOf("peak_mib ");
    if (at >= 0) run.peak_mib = out.mid(at + 9).trimmed().split('\n').first().toDouble();
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

int run_parent(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir empty_home, data_home;
    if (!write_requests_file(data_home.path(), 1000)) {
        std::fprintf(stderr, "could not write the requests file\n");
        return 1;
    }
    // One untimed round of each warms the file cache.
    run_child(QStringLiteral("--bare"), empty_home.path());
    run_child(QStringLiteral("--controls"), empty_home.path());
    run_child(QStringLiteral("--app"), empty_home.path());
    std::vector<double> bare, controls, app_empty, app_data, peak_bare, peak_data, peak_empty;
    for (int i = 0; i < rounds; ++i) {
        const ChildRun window = run_child(QStringLiteral("--bare"), empty_home.path());
        bare.push_back(window.frame_ms);
        peak_bare.push_back(window.peak_mib);
        controls.push_back(run_child(QStringLiteral("--controls"), empty_home.path()).frame_ms);
        const ChildRun empty = run_child(QStringLiteral("--app"), empty_home.path());
        app_empty.push_back(empty.frame_ms);
        peak_empty.push_back(empty.peak_mib);
        const ChildRun data = run_child(QStringLiteral("--app"), data_home.path());
        app_data.push_back(data.frame_ms);
        peak_data.push_back(data.peak_mib);
    }
    const double b = median(bare), c = median(controls), e = median(app_empty), d = median(app_data);
    const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const double bm = least(bare), cm = least(controls), em = least(app_empty), dm = least(app_data);
    std::printf("platform                         %s\n", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    std::printf("rounds                           %d (median, and best in brackets)\n", rounds);
    std::printf("bare window first frame          %.1f ms  [%.1f]\n", b, bm);
    std::printf("bare window, Controls and Button %.1f ms  [%.1f]  (%.2f x bare [%.2f])\n", c, cm, c / b, cm / bm);
    std::printf("main window first frame          %.1f ms  [%.1f]  (%.2f x bare [%.2f], goal <= 1.5)\n", e, em, e / b, em / bm);
    std::printf("  with 1,000 stored requests     %.1f ms  [%.1f]  (%.2f x bare [%.2f])\n", d, dm, d / b, dm / bm);
    std::printf("peak memory, bare window         %.1f MiB\n", *std::max_element(peak_bare.begin(), peak_bare.end()));
    std::printf("peak memory, no stored data      %.1f MiB\n", *std::max_element(peak_empty.begin(), peak_empty.end()));
    std::printf("peak memory, 1,000 requests      %.1f MiB  (goal <= 100)\n",
                *std::max_element(peak_data.begin(), peak_data.end()));
    const bool ok = e <= 1.5 * b && *std::max_element(peak_data.begin(), peak_data.end()) <= 100.0;
    std::printf("%s\n", ok ? "within the goals" : "OUTSIDE THE GOALS");
    return ok ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--bare") return run_bare(argc, argv, false);
    if (mode == "--controls") return run_bare(argc, argv, true);
    if (mode == "--app") return run_app(argc, argv);
    if (mode == "--data" && argc > 2) return write_requests_file(QString::fromLocal8Bit(argv[2]), 1000) ? 0 : 1;
    return run_parent(argc, argv);
}
