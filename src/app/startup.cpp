#include "app/startup.h"

#include "app/crash_reporter.h"
#include "app/qt_messages.h"
#include "app/single_copy.h"
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/qml_names.h"
#include "base/build_info.h"
#include "base/check.h"
#include "base/failed_writes.h"
#include "base/log.h"
#include "base/paths.h"
#include "models/response_line_index.h"
#include "store/file_io.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QSocketNotifier>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <cstdio>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace tarnwick {
namespace {

bool curl_started = false;

// Holds descriptors 0, 1 and 2 open on /dev/null when the program was started without them, so
// that no file opened later (the log file first of all) becomes standard input, output or error.
void reserve_standard_descriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0) return;
        if (opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// The pipe that the termination signals are reported on: the handler writes a byte to its write
// end, the event loop watches its read end. -1 while there is none.
int quit_pipe[2] = {-1, -1};
constexpr int termination_signals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void report_termination_signal(int)
{
    const int saved = errno;  // the interrupted code may be about to read it
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(quit_pipe[1], &byte, 1);
    errno = saved;
}

// Says on standard error why this copy ends, and adds the same line to the end of the log file
// without emptying it: that file may be the log of the copy that runs.
void say_why_this_copy_ends(const logging::Location& where, const std::string& message)
{
    const std::time_t now = std::time(nullptr);
    const std::string console = logging::format_line(logging::Level::Warning, where, message, logging::stderr_coloured(), now);
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, console.data(), console.size());
    const int log = ::open("tarnwick.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) return;
    const std::string plain = logging::format_line(logging::Level::Warning, where, message, false, now);
    written = ::write(log, plain.data(), plain.size());
    ::close(log);
}

// How long a later copy tries to reach the running copy before it gives up; a copy that is
// starting or closing is waited for as long as it does, and this much after.
constexpr auto later_copy_wait = std::chrono::seconds(5);

// Another copy holds the lock of the configuration folder: it is asked to show its window, and
// this one ends without opening any of the folder's files (status 0). A copy that is starting
// or closing may not answer: while it is (and so alive: the lock goes with it), the lock is
// tried again and the copy asked again. True when the lock came free (`lock` and `lock_error`
// then say how it was taken): this copy starts as the running one. Otherwise `exit_status` is
// set, 1 when the copy that held the lock never answered.
bool wait_beside_running_copy(const std::string& config_dir, long owner, ConfigLock& lock, std::string& lock_error,
                              int& exit_status)
{
    using clock = std::chrono::steady_clock;
    const auto started = clock::now();
    auto deadline = started + later_copy_wait;
    const auto left_ms = [&] {
        return std::max<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count(), 0);
    };
    std::string why;
    const std::string socket = window_socket_path(config_dir, why);
    const LaunchToken token = launch_token_from_environment();
    const auto running = [&] {
        std::string text = "Tarnwick is already running on the configuration folder \"" + config_dir + "\"";
        if (owner > 0) text += " (process " + std::to_string(owner) + ")";
        return text;
    };
    CopyPhase phase = running_copy_phase(config_dir);
    for (;;) {
        // A closing copy answers no more: its socket goes with the lock.
        if (phase != CopyPhase::Closing && !socket.empty() && left_ms() > 0 &&
            ask_running_copy_to_show_window(socket, token, static_cast<int>(left_ms()), why)) {
            say_why_this_copy_ends(TW_HERE, running() + ": its window is brought to the front and this copy ends");
            exit_status = 0;
            return false;
        }
        long holder = 0;
        lock = lock_config_dir(config_dir, holder, lock_error);
        if (lock != ConfigLock::HeldByOther) return true;
        if (holder > 0) owner = holder;
        phase = running_copy_phase(config_dir);
        if (phase != CopyPhase::Running) deadline = std::max(deadline, clock::now() + later_copy_wait);
        if (left_ms() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left_ms(), 50)));
    }
    say_why_this_copy_ends(TW_HERE, running() + " and could not be asked to show its window (" + why + "; waited " +
                                        seconds_since(started) + " s): this copy ends");
    exit_status = 1;
    return false;
}

// Set once the window has closed: the program is going, and a later copy is no longer told that
// its window was shown.
bool window_closed = false;

// A copy started later on the same configuration folder asked for the window; false when there
// is none to show.
bool show_to_later_copy(const QQmlApplicationEngine& engine, const LaunchToken& token)
{
    if (window_closed) return false;
    bool shown = false;
    for (QObject* root : engine.rootObjects()) {
        if (auto* window = qobject_cast<QWindow*>(root)) {
            if (!shown)
                LOG_INFO("Another copy was started on this configuration folder: the window is brought to the front");
            bring_to_front(*window, token);
            shown = true;
        }
    }
    return shown;
}

bool has_window(const QQmlApplicationEngine& engine)
{
    const QList<QObject*> roots = engine.rootObjects();
    return std::any_of(roots.begin(), roots.end(), [](QObject* root) { return qobject_cast<QWindow*>(root) != nullptr; });
}

// Tests widen the moments in which a later copy meets this one starting or going, or in which
// the display goes while the window is made: the variable named gives a pause in milliseconds.
void pause_for_tests(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || !*value) return;
    const long ms = std::strtol(value, nullptr, 10);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 60000L)));
}

// Descriptors a process may open: the soft limit is raised to the hard one, so that a form of
// many files or many connections do not run out at the distribution's low default.
void raise_descriptor_limit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

std::unique_ptr<QSocketNotifier> quit_on_termination_signals()
{
    if (quit_pipe[0] < 0) {
        int fds[2];
        if (::pipe(fds) != 0) return nullptr;
        for (const int fd : fds) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        quit_pipe[0] = fds[0];
        quit_pipe[1] = fds[1];
        for (const int number : termination_signals) {
            struct sigaction current {};
            // A signal ignored by whoever started the program (nohup, a background job) stays ignored.
            if (::sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = &report_termination_signal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(number, &action, nullptr);
        }
    }
    auto notifier = std::make_unique<QSocketNotifier>(quit_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char bytes[64];
        while (::read(quit_pipe[0], bytes, sizeof bytes) > 0) {}
        // Not quit(): in Qt 6 it first closes the windows, and the window would ask about its
        // unsaved tabs (and stay) where the session is ending.
        QCoreApplication::exit(0);
    });
    return notifier;
}

void end_on_termination_signals()
{
    if (quit_pipe[0] < 0) return;
    for (const int number : termination_signals) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) != 0 || current.sa_handler != &report_termination_signal) continue;
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
    }
}

namespace {

// Set while the application object exists: a library may end the program from inside it (see
// below). Once the object is gone the program ends as it should.
std::atomic<bool> display_in_use = false;
std::thread::id main_thread;
// Set when the main thread has stopped because another thread ends the program.
std::atomic<bool> main_thread_waits = false;

// How long a thread that is not the main one waits for the main thread to stop before it
// writes the saves: the main thread meets the lost display a moment later as a rule, but it
// may be held up waiting for the very thread that came first.
constexpr auto main_thread_wait = std::chrono::seconds(2);

// A library may end the program from inside the window's loop: Qt calls exit() when the
// connection to the display breaks (the display server quit, the session ended), from the
// main thread or from the thread that draws the window, and both may do so at once; the
// window may still be loading, or already closing. Destroying the program's objects from
// there, with the window and its threads still running, crashes. What matters then is what
// the user changed: the saves under way are written (a failed one is tried again), and the
// program ends without destroying anything. Qt says so before it calls exit() (or abort(), when
// the window cannot be drawn for want of the display): this runs from that message, before any
// exit function, so nothing made since the start (a library's or a function's static) is
// destroyed under the threads that still run; from exit() it runs only where no message came.
void end_without_the_window()
{
    if (!display_in_use) return;  // the program's own end
    static std::atomic<bool> ending = false;
    const bool on_main_thread = std::this_thread::get_id() == main_thread;
    if (ending.exchange(true)) {
        // Another thread ends the program: this one stops here rather than running the
        // destructors behind this function while that one writes the saves.
        if (on_main_thread) main_thread_waits = true;
        for (;;) ::pause();
    }
    LOG_ERROR("Ending while the window runs: the saves under way are written, then the program stops");
    const auto deadline = std::chrono::steady_clock::now() + main_thread_wait;
    while (!on_main_thread && !main_thread_waits && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    finish_saves();
    logging::close_file();
    release_config_dir_lock();  // the socket file goes with it
    std::_Exit(1);
}

// Set while the application object is being made: it opens the display.
std::atomic<bool> opening_display = false;

// No display could be opened (none runs at that address, it is not ready yet, the platform's
// library is missing): Qt has said so in its messages, held back meanwhile, and would abort.
// Like the other start-up failures this ends with one line and status 1; nothing was made yet
// that holds a change, and the socket file goes.
[[noreturn]] void end_without_a_display(std::string_view fatal)
{
    std::string cause;
    for (const std::string& text : release_qt_messages(false)) {
        if (text == fatal) continue;
        if (!cause.empty()) cause += "; ";
        cause += text;
    }
    if (cause.empty()) cause = fatal.substr(0, fatal.find('\n'));
    LOG_ERROR("Failed to open the display:", cause);
    logging::close_file();
    release_config_dir_lock();
    std::_Exit(1);
}

// Qt is about to end the program (see on_qt_ending).
void end_on_qt_message(std::string_view message)
{
    if (opening_display) end_without_a_display(message);
    end_without_the_window();  // returns only once the window's time is over: Qt then ends as it would
}

// Each exit() takes the next function off the list and runs it, so each thread that calls it
// at the same time as another needs a function of its own to stop at. The list runs from the
// newest: what is made before these functions (the saver among it) outlives them, what is
// made after them is destroyed before they run.
void end_without_the_window_on_exit(int threads)
{
    for (int i = 0; i < threads; ++i) std::atexit(&end_without_the_window);
}

}  // namespace

bool start_core(int& exit_status)
{
    reserve_standard_descriptors();
    raise_descriptor_limit();
    ignore_signals_of_failed_writes();

    // The configuration folder's lock comes before the log file is emptied: a copy started
    // while another runs on the same folder ends here, touching no file of the folder and not
    // emptying the log, which may be the running copy's.
    std::string config_dir;
    std::string config_error;
    const bool config_known = ensure_config_dir(config_dir, &config_error);
    ConfigLock lock = ConfigLock::Unavailable;
    std::string lock_error;
    if (config_known) {
        long owner = 0;
        lock = lock_config_dir(config_dir, owner, lock_error);
        // A launcher can tell from the status whether the window it asked for came.
        if (lock == ConfigLock::HeldByOther && !wait_beside_running_copy(config_dir, owner, lock, lock_error, exit_status))
            return false;
    }

    std::string error;
    if (!logging::open_file("tarnwick.log", &error)) {
        std::printf("[ERROR] Failed to open log file: %s\n", error.c_str());
        std::fflush(stdout);
        release_config_dir_lock();
        exit_status = 1;
        return false;
    }
    install_qt_message_handler();

    if (!config_known) {
        LOG_ERROR("Failed to get user's config directory:", config_error);
        logging::close_file();
        exit_status = 1;
        return false;
    }
    if (lock == ConfigLock::Taken) {
        if (!lock_error.empty())
            LOG_INFO("The configuration folder itself is locked in place of its lock file:", lock_error);
        std::string socket_error;
        const std::string socket = window_socket_path(config_dir, socket_error);
        if (socket.empty())
            LOG_WARN("Failed to listen for requests to show the window:",
                     socket_error + "; a later copy cannot bring it to the front");
        // Listening at once: a copy started from here on waits in the socket's queue until the
        // window can be shown, rather than finding the lock held and no one to ask.
        else
            hold_show_socket(socket);
    } else {
        LOG_WARN("Failed to lock the configuration folder:", lock_error + "; a second copy started on it is not stopped");
    }

    CrashReporterOptions crash_options;
    crash_options.dsn = "local";
    crash_options.database_path = config_dir + "/.sentry-native";
    crash_options.environment = "production";
    crash_options.release = app_version;
    crash_options.debug = false;
    std::string crash_error;
    if (!crash_reporter_init(crash_options, crash_error)) {
        LOG_ERROR("Failed to start the crash reporter:", crash_error);
        logging::close_file();
        release_config_dir_lock();
        exit_status = 1;
        return false;
    }

    state.request_hash_state = std::make_unique<HashState>();

    // A save cut short (the program killed mid-write) leaves its temporary files behind.
    for (const char* name : {"config.json", "collections.json"}) remove_leftover_temporaries(config_dir + "/" + name);

    load_config_and_initialize_state();
    ensure_workspace();

    TW_REQUIRE(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK);
    curl_started = true;
    start_worker();
    pause_for_tests("TARNWICK_TEST_SLOW_START_MS");
    return true;
}

void start_backend()
{
    create_global_models();
    backend_object = new backend();
}

void publish_backend(QQmlEngine& engine)
{
    register_response_line_index();
    register_qml_names();
    engine.rootContext()->setContextProperty(QStringLiteral("backend"), backend_object);
}

void shut_down_backend()
{
    // No completion may reach the backend once shut-down has begun.
    stop_worker();
    // Nor may the saver thread outlive the application object it reports to: a save that the
    // window's teardown made is finished here too.
    finish_saves();
    delete backend_object;
    backend_object = nullptr;
    destroy_global_models();
}

void shut_down_core()
{
    stop_worker();
    if (curl_started) curl_global_cleanup();
    curl_started = false;
    finish_saves();
    // The stores are not freed record by record: once everything is written that only delays the
    // end (and a later copy waiting for the lock), and the system takes the memory back at once
    // when the program ends (see main).
    state.request_hash_state.reset();
    crash_reporter_close();
    pause_for_tests("TARNWICK_TEST_SLOW_SHUTDOWN_MS");
    logging::close_file();
    // Every save is written by now: a copy started from here on may take the files.
    release_config_dir_lock();
}

void load_fonts()
{
    // One static file per weight in use; the build carries them when it could fetch them.
    static constexpr const char* files[] = {
        "RedHatDisplay_400Regular.ttf", "RedHatDisplay_500Medium.ttf", "RedHatDisplay_600SemiBold.ttf",
        "RedHatDisplay_700Bold.ttf", "red-hat-mono-latin-400-normal.woff2", "red-hat-mono-latin-500-normal.woff2"};
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    for (const char* file : files) {
        const QString path = QStringLiteral(":/fonts/") + QLatin1String(file);
        if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
    }
}

void name_application()
{
    QCoreApplication::setOrganizationName(QStringLiteral("tarnwick"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tarnwick.app"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(app_version));
}

int run_program(int argc, char** argv)
{
    int exit_status = 0;
    if (!start_core(exit_status)) return exit_status;

    // The connection to the display is made with the application object, and may break while
    // it and the window are made.
    main_thread = std::this_thread::get_id();
    wait_for_saves();  // makes the saver, which outlives these exit functions
    end_without_the_window_on_exit(2);
    on_qt_ending(&end_on_qt_message);
    display_in_use = true;
    {
        // What Qt says while it opens the display is logged once it is open, or folded into
        // the one line that says it could not be.
        hold_qt_messages();
        opening_display = true;
        QGuiApplication app(argc, argv);
        opening_display = false;
        release_qt_messages(true);
        name_application();
        load_fonts();
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tarnwick.svg")));
        const auto quit_on_signals = quit_on_termination_signals();
        pause_for_tests("TARNWICK_TEST_SLOW_WINDOW_MS");

        auto engine = std::make_unique<QQmlApplicationEngine>();
        start_backend();
        publish_backend(*engine);
        QStringList load_errors;
        QObject::connect(engine.get(), &QQmlEngine::warnings, [&load_errors](const QList<QQmlError>& warnings) {
            for (const QQmlError& warning : warnings) load_errors.append(warning.toString());
        });
        engine->load(QUrl(QStringLiteral("qrc:///main.qml"), QUrl::StrictMode));
        QObject::disconnect(engine.get(), &QQmlEngine::warnings, nullptr, nullptr);
        if (!has_window(*engine)) {
            // No window: nothing for the user, and a later copy must not be told it was shown.
            const QString cause =
                load_errors.isEmpty() ? QStringLiteral("main.qml made no window") : load_errors.join(QStringLiteral("; "));
            LOG_ERROR("Failed to load the window:", cause.toStdString());
            exit_status = 1;
        }
        std::unique_ptr<QObject> show_requests;
        if (exit_status == 0) {
            show_requests = answer_show_requests(
                [&engine](const LaunchToken& token) { return show_to_later_copy(*engine, token); });
            tell_later_copies(CopyPhase::Running);
            QObject::connect(&app, &QGuiApplication::lastWindowClosed, [] { window_closed = true; });
            // Again: what loading the window made is not destroyed under the loop either.
            end_without_the_window_on_exit(2);
            QGuiApplication::exec();
        }
        // Once the loop is over nothing reads the signals' pipe: a second Ctrl+C during a
        // shut-down that hangs ends the program.
        end_on_termination_signals();
        // A later copy is no longer answered: it waits for the lock, which comes free at the end.
        tell_later_copies(CopyPhase::Closing);
        show_requests.reset();
        finish_saves();  // while the engine and the application object still exist

        engine.reset();  // QML objects go before the backend they bind to
        shut_down_backend();  // stops the worker first
    }
    display_in_use = false;
    shut_down_core();
    return exit_status;
}

void end_process(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tarnwick
