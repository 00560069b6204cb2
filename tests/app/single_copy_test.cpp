// One copy per configuration folder: the lock that keeps a second copy out, and the socket a
// later copy asks the running one through, against another local user as much as against
// mishaps.
#include "app/single_copy.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tarnwick;
namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

// A fresh folder that every user may enter.
class TempDir {
public:
    TempDir()
    {
        char name[] = "/tmp/tarnwick-single-XXXXXX";
        path_ = ::mkdtemp(name);
        ::chmod(path_.c_str(), 0755);
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::all, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
            if (entry.is_directory(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs `body` in a child process (as `user` when given) and gives its exit status; -1 when it
// did not end within `seconds` (it is killed then), -2 when it could not become that user.
int in_child(const std::function<int()>& body, uid_t user = ::geteuid(), int seconds = 60)
{
    const pid_t child = ::fork();
    if (child < 0) return -3;
    if (child == 0) {
        if (user != ::geteuid() && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(status)) return -4;
    return WEXITSTATUS(status) == 125 ? -2 : WEXITSTATUS(status);
}

const char* lock_name(ConfigLock lock)
{
    switch (lock) {
    case ConfigLock::Taken: return "Taken";
    case ConfigLock::HeldByOther: return "HeldByOther";
    case ConfigLock::Unavailable: return "Unavailable";
    }
    return "?";
}

// A listening socket at `path` that answers every request as the running copy does, and writes
// what it was sent to `heard` (a pipe).
int answer_as_a_running_copy(const std::string& path, int ready, int heard)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) return 1;
    [[maybe_unused]] ssize_t n = ::write(ready, "r", 1);
    const int connection = ::accept(fd, nullptr, nullptr);
    char bytes[512];
    pollfd watched {connection, POLLIN, 0};
    if (::poll(&watched, 1, 10000) > 0) {
        n = ::read(connection, bytes, sizeof bytes);
        if (n > 0) n = ::write(heard, bytes, static_cast<size_t>(n));
    }
    n = ::send(connection, "shown\n", 6, MSG_NOSIGNAL);
    ::close(connection);
    return 0;
}

// What a test that left rows out says when it is reported as skipped.
std::string skipped_rows(const std::vector<std::string>& rows)
{
    std::string text = "not run here (they need root to act as another user):";
    for (const std::string& row : rows) text += " \"" + row + "\"";
    return text;
}

// The descriptors this process has open.
int open_descriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// A connection to `path` that sends nothing; -1 when the socket's queue is full.
int idle_connection(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

TEST(SingleCopy, AMinimisedOrHiddenWindowIsShownAgain)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    struct Case {
        const char* what;
        Qt::WindowStates states;
        bool visible;
    };
    for (const Case& c : {Case{"minimised", Qt::WindowMinimized, true},
                          Case{"minimised from maximised", Qt::WindowMinimized | Qt::WindowMaximized, true},
                          Case{"hidden", Qt::WindowNoState, false}}) {
        SCOPED_TRACE(c.what);
        QWindow window;
        window.resize(200, 100);
        window.show();
        window.setWindowStates(c.states);
        window.setVisible(c.visible);
        tarnwick::bring_to_front(window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
        EXPECT_EQ(window.windowStates() & Qt::WindowMaximized, c.states & Qt::WindowMaximized);
    }
}

// A later copy reads what the holder of the lock is doing from its lock file: starting from the
// moment it took the lock, then running, then closing; a file of an older version, holding only
// the process id, reads as running. The process id stays readable first.
TEST(SingleCopy, TheLockFileSaysWhatItsHolderIsDoing)
{
    TempDir home;
    const std::string dir = home.path();
    const std::string file = dir + "/tarnwick.lock";
    const auto holder = [&] {
        std::ifstream in(file);
        long pid = 0;
        in >> pid;
        return pid;
    };
    const int outcome = in_child(
        [&] {
            long owner = 0;
            std::string error;
            if (lock_config_dir(dir, owner, error) != ConfigLock::Taken) return 1;
            if (running_copy_phase(dir) != CopyPhase::Starting || holder() != ::getpid()) return 2;
            tell_later_copies(CopyPhase::Running);
            if (running_copy_phase(dir) != CopyPhase::Running || holder() != ::getpid()) return 3;
            tell_later_copies(CopyPhase::Closing);
            if (running_copy_phase(dir) != CopyPhase::Closing || holder() != ::getpid()) return 4;
            release_config_dir_lock();
            return 0;
        },
        ::geteuid());
    EXPECT_EQ(outcome, 0);
    std::ofstream(file) << "4242\n";
    EXPECT_EQ(running_copy_phase(dir), CopyPhase::Running);
}

// Whatever lies where the lock file goes, one copy takes the folder and a second is kept out
// (each attempt is a lock of its own, as in two processes), until the first lets it go.
TEST(SingleCopy, ALockFileThatCannotBeLockedStillKeepsASecondCopyOut)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> prepare;
        bool as_another_user;  // mode bits do not stop root
    };
    const Case cases[] = {
        {"a lock file", [](const std::string&) {}, false},
        {"a folder", [](const std::string& dir) { fs::create_directory(dir + "/tarnwick.lock"); }, false},
        {"a link", [](const std::string& dir) { fs::create_symlink(dir + "/elsewhere", dir + "/tarnwick.lock"); }, false},
        {"a dangling link", [](const std::string& dir) { fs::create_symlink("/none/x", dir + "/tarnwick.lock"); }, false},
        {"a named pipe", [](const std::string& dir) { ::mkfifo((dir + "/tarnwick.lock").c_str(), 0600); }, false},
        {"mode 000",
         [](const std::string& dir) {
             const std::string file = dir + "/tarnwick.lock";
             ::close(::open(file.c_str(), O_WRONLY | O_CREAT, 0000));
             ::chmod(file.c_str(), 0000);
             [[maybe_unused]] int ignored = ::chown(file.c_str(), nobody, nobody);
         },
         true},
        {"a read-only folder", [](const std::string& dir) { ::chmod(dir.c_str(), 0500); }, true},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.as_another_user && ::geteuid() != 0) {  // the user cannot be changed
            skipped.emplace_back(c.what);
            continue;
        }
        TempDir home;
        const std::string dir = home.path() + "/tarnwick";
        fs::create_directory(dir);
        ::close(::open((dir + "/elsewhere").c_str(), O_WRONLY | O_CREAT, 0600));
        if (c.as_another_user) {
            ASSERT_EQ(::chown(dir.c_str(), nobody, nobody), 0);
        }
        c.prepare(dir);
        const int outcome = in_child(
            [&] {
                long owner = 0;
                std::string error;
                const ConfigLock first = lock_config_dir(dir, owner, error);
                const ConfigLock second = lock_config_dir(dir, owner, error);
                release_config_dir_lock();
                const ConfigLock after = lock_config_dir(dir, owner, error);
                return static_cast<int>(first) * 16 + static_cast<int>(second) * 4 + static_cast<int>(after);
            },
            c.as_another_user ? nobody : ::geteuid());
        ASSERT_GE(outcome, 0) << "the child failed: " << outcome;
        EXPECT_STREQ(lock_name(static_cast<ConfigLock>(outcome / 16)), "Taken") << "the first copy";
        EXPECT_STREQ(lock_name(static_cast<ConfigLock>(outcome / 4 % 4)), "HeldByOther") << "the second copy";
        EXPECT_STREQ(lock_name(static_cast<ConfigLock>(outcome % 4)), "Taken") << "a copy after the first ended";
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped_rows(skipped);
}

// The socket is made in a folder only this user may enter, never straight in a shared one,
// and no folder another user made or may enter is taken for one.
TEST(SingleCopy, TheSocketLivesInAFolderOfTheUsersOwn)
{
    TempDir place;
    const std::string shared = place.path() + "/shared";
    const std::string own = place.path() + "/own";
    fs::create_directory(shared);
    fs::create_directory(own);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    const std::string qt_runtime = shared + "/runtime-" + me->pw_name;
    // A folder of the user's own whose path leaves no room in a socket address for the name.
    std::string long_own = own;
    while (long_own.size() < sizeof(sockaddr_un::sun_path) - 20) long_own += "/folder-of-a-long-name";
    fs::create_directories(long_own);
    ASSERT_EQ(::chmod(long_own.c_str(), 0700), 0);

    struct Case {
        const char* what;
        const char* runtime;  // XDG_RUNTIME_DIR; null: unset
        bool squatted;        // another user made the folder Qt would make in the shared one
        std::string folder;   // where the socket goes; empty: nowhere
    };
    const Case cases[] = {
        {"runtime folder unset", nullptr, false, qt_runtime},
        {"runtime folder of the user's own", own.c_str(), false, own},
        {"runtime folder shared", shared.c_str(), false, qt_runtime},
        {"runtime folder too long for a socket address", long_own.c_str(), false, qt_runtime},
        {"runtime folder unset, another user's in its place", nullptr, true, ""},
    };
    const char* saved_runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = saved_runtime ? saved_runtime : "";
    const char* saved_temporary = std::getenv("TMPDIR");
    const std::string saved_tmp = saved_temporary ? saved_temporary : "";
    ::setenv("TMPDIR", shared.c_str(), 1);
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.squatted && ::geteuid() != 0) {
            skipped.emplace_back(c.what);
            continue;
        }
        fs::remove_all(qt_runtime);
        if (c.squatted) {
            fs::create_directory(qt_runtime);
            ASSERT_EQ(::chmod(qt_runtime.c_str(), 0777), 0);
            ASSERT_EQ(::chown(qt_runtime.c_str(), nobody, nobody), 0);
        }
        if (c.runtime) ::setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        std::string error;
        const std::string socket = window_socket_path(place.path() + "/config", error);
        if (c.folder.empty()) {
            EXPECT_EQ(socket, "");
            EXPECT_NE(error.find(qt_runtime), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(fs::path(socket).parent_path().string(), c.folder) << error;
        struct stat info {};
        ASSERT_EQ(::lstat(c.folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        sockaddr_un address {};
        EXPECT_LT(socket.size(), sizeof address.sun_path) << socket;
    }
    if (saved_runtime) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    if (saved_temporary) ::setenv("TMPDIR", saved_tmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    if (!skipped.empty()) GTEST_SKIP() << skipped_rows(skipped);
}

// Only a copy of the same user is believed, and only it hears the launch token: another user
// listening on the socket's path gets neither the request nor the chance to say "shown".
TEST(SingleCopy, AnAnswerFromAnotherUserIsNotBelieved)
{
    if (::geteuid() != 0) GTEST_SKIP() << "another user can be simulated only as root";
    struct Case {
        const char* what;
        uid_t listener;
        bool believed;
    };
    for (const Case& c : {Case{"the same user", ::geteuid(), true}, Case{"another user", nobody, false}}) {
        SCOPED_TRACE(c.what);
        TempDir place;
        ASSERT_EQ(::chmod(place.path().c_str(), 01777), 0);
        const std::string path = place.path() + "/tarnwick-socket";
        int ready[2], heard[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(heard), 0);
        std::atomic<int> listener_status {-10};
        std::thread listener([&] {
            listener_status = in_child([&] { return answer_as_a_running_copy(path, ready[1], heard[1]); }, c.listener);
        });
        char byte = 0;
        pollfd watched {ready[0], POLLIN, 0};
        ASSERT_EQ(::poll(&watched, 1, 30000), 1) << "the listener did not start";
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        std::string why;
        const bool shown = ask_running_copy_to_show_window(path, {"activation-1234", "launcher_TIME42"}, 5000, why);
        listener.join();
        ::close(heard[1]);
        std::string received;
        char bytes[512];
        for (ssize_t n; (n = ::read(heard[0], bytes, sizeof bytes)) > 0;) received.append(bytes, static_cast<size_t>(n));
        ::close(heard[0]);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_EQ(listener_status.load(), 0);
        EXPECT_EQ(shown, c.believed) << why;
        if (c.believed) {
            EXPECT_NE(received.find("activation-1234"), std::string::npos) << received;
        } else {
            EXPECT_EQ(received, "") << "another user heard the request";
            EXPECT_NE(why.find("another user"), std::string::npos) << why;
        }
    }
}

// A running copy that is stopped (SIGSTOP) takes no connection; once its socket's queue is
// full, a later copy still ends within its deadline rather than waiting for good.
TEST(SingleCopy, AStoppedCopyWithAFullQueueDoesNotHoldALaterCopy)
{
    TempDir place;
    const std::string path = place.path() + "/tarnwick-socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    std::vector<int> queued;
    for (int connection; queued.size() < 100 && (connection = idle_connection(path)) >= 0;) queued.push_back(connection);
    ASSERT_LT(queued.size(), 100u) << "the queue never filled";

    const auto started = std::chrono::steady_clock::now();
    const int outcome = in_child(
        [&] {
            std::string why;
            const bool shown = ask_running_copy_to_show_window(path, {}, 1000, why);
            return !shown && why.find("no answer within") != std::string::npos ? 0 : 1;
        },
        ::geteuid(), 30);
    EXPECT_EQ(outcome, 0) << (outcome == -1 ? "the later copy waited for good" : "wrong outcome");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
    for (const int connection : queued) ::close(connection);
    ::close(fd);
}

// A running copy's listener on a socket in a private folder, with the event loop that serves it.
class SingleCopyListening : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::chmod(place_.path().c_str(), 0700), 0);
        ASSERT_TRUE(hold_show_socket(path_));
        listener_ = answer_show_requests([this](const LaunchToken& token) {
            shown_.push_back(token);
            return has_window_;
        });
        ASSERT_TRUE(listener_);
    }
    void TearDown() override
    {
        listener_.reset();
        release_config_dir_lock();  // closes and removes the held socket
    }

    static void run_events_for(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
    }

    // A later copy asks from another thread while the loop runs here, until it has its answer
    // and `also_done()` holds (a minute at most); whether it was answered.
    bool ask_as_a_later_copy(const LaunchToken& token, std::string& why,
                             const std::function<bool()>& also_done = [] { return true; })
    {
        std::atomic<bool> asked {false};
        bool answered = false;
        std::thread later_copy([&] {
            answered = ask_running_copy_to_show_window(path_, token, 20000, why);
            asked = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(asked && also_done()) && std::chrono::steady_clock::now() < deadline) run_events_for(20);
        later_copy.join();
        return answered;
    }

    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_ {argc_, argv_};
    TempDir place_;
    const std::string path_ = place_.path() + "/tarnwick-socket";
    std::vector<LaunchToken> shown_;
    bool has_window_ = true;
    std::unique_ptr<QObject> listener_;
};

// Connections that never send their request are closed after a few seconds, and no more than a
// few are open at once, so they never use up the descriptors; a later copy asking meanwhile is
// answered, and its launch token reaches the window.
TEST_F(SingleCopyListening, IdleConnectionsAreClosedAndCountedAndARequestStillGetsThrough)
{
    const int before = open_descriptors();
    const int idle_count = show_request_connections + 8;
    std::vector<int> idle;
    for (int i = 0; i < idle_count; ++i) {
        const int connection = idle_connection(path_);
        ASSERT_GE(connection, 0);
        idle.push_back(connection);
    }
    run_events_for(500);
    EXPECT_LE(open_descriptors() - before, idle_count + show_request_connections) << "more connections taken than allowed";

    const auto closed_by_the_listener = [&] {
        for (const int connection : idle) {
            char byte;
            if (::recv(connection, &byte, 1, MSG_DONTWAIT) != 0) return false;
        }
        return true;
    };
    std::string why;
    EXPECT_TRUE(ask_as_a_later_copy({"activation-1234", "launcher-5_TIME42"}, why, closed_by_the_listener)) << why;
    EXPECT_TRUE(closed_by_the_listener()) << "idle connections were left open";
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].activation_token, "activation-1234");
    EXPECT_EQ(shown_[0].startup_id, "launcher-5_TIME42");
    for (const int connection : idle) ::close(connection);
    run_events_for(200);
    EXPECT_LE(open_descriptors(), before) << "connections of the listener were not closed";
}

// A socket that cannot be made is logged with the error's name; a file that is not a socket is
// never removed to make room.
TEST(SingleCopy, AListenErrorIsLoggedByName)
{
    TempDir place;
    const std::string file = place.path() + "/tarnwick-file";
    ::close(::open(file.c_str(), O_WRONLY | O_CREAT, 0600));
    struct Case {
        std::string path;
        const char* logged;
    };
    for (const Case& c : {Case{place.path() + "/missing/tarnwick-socket", ": bind: ENOENT"},
                          Case{file, ": bind: EADDRINUSE"}}) {
        SCOPED_TRACE(c.path);
        test::LogCapture log;
        EXPECT_FALSE(hold_show_socket(c.path));
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Failed to listen for requests to show the window on " + c.path + c.logged);
    }
    EXPECT_TRUE(fs::is_regular_file(file));
}

// Out of descriptors, the running copy cannot take a connection for a while: its socket stays,
// and once descriptors are free again a later copy reaches it.
TEST_F(SingleCopyListening, RunningOutOfDescriptorsKeepsTheSocket)
{
    test::LogCapture log;
    const int waiting = idle_connection(path_);
    ASSERT_GE(waiting, 0);
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    const int lowest_free = ::dup(0);  // a new descriptor gets the lowest free number
    ::close(lowest_free);
    lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    run_events_for(300);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    bool failure_logged = false;
    for (const std::string& message : log.messages())
        failure_logged = failure_logged || message.find("accept: EMFILE") != std::string::npos;
    EXPECT_TRUE(failure_logged) << "the test did not run out of descriptors";
    struct stat info {};
    EXPECT_EQ(::lstat(path_.c_str(), &info), 0) << "the socket was removed";

    std::string why;
    EXPECT_TRUE(ask_as_a_later_copy({}, why)) << why;
    EXPECT_EQ(shown_.size(), 1u);
    ::close(waiting);
}

// The launch token's values are taken as the sender writes them, printable words only; a word
// that is not one is dropped and the request is still answered.
TEST_F(SingleCopyListening, OnlyPrintableWordsAreTakenAsLaunchTokenValues)
{
    struct Case {
        const char* what;
        std::string request;
        const char* activation;
        const char* startup;
    };
    const Case cases[] = {
        {"plain words", "show XDG_ACTIVATION_TOKEN=a-1 DESKTOP_STARTUP_ID=b_TIME2\n", "a-1", "b_TIME2"},
        {"a control character", std::string("show XDG_ACTIVATION_TOKEN=a\x01z DESKTOP_STARTUP_ID=b\n"), "", "b"},
        {"a byte past ASCII", "show XDG_ACTIVATION_TOKEN=\xc3\xa9 DESKTOP_STARTUP_ID=\x7f\n", "", ""},
        {"an empty value", "show XDG_ACTIVATION_TOKEN= DESKTOP_STARTUP_ID=b\n", "", "b"},
        {"a value past the size limit", "show XDG_ACTIVATION_TOKEN=" + std::string(600, 'a') + "\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown_.clear();
        const int connection = idle_connection(path_);
        ASSERT_GE(connection, 0);
        ASSERT_EQ(::send(connection, c.request.data(), c.request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.request.size()));
        std::string answer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (char bytes[16]; std::chrono::steady_clock::now() < deadline;) {
            run_events_for(10);
            const ssize_t n = ::recv(connection, bytes, sizeof bytes, MSG_DONTWAIT);
            if (n > 0) answer.append(bytes, static_cast<size_t>(n));
            if (n == 0) break;
        }
        ::close(connection);
        EXPECT_EQ(answer, "shown\n");
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].activation_token, c.activation);
        EXPECT_EQ(shown_[0].startup_id, c.startup);
    }
}

// A copy with no window to show (none yet, or it has closed) does not say "shown".
TEST_F(SingleCopyListening, NoWindowNoShownAnswer)
{
    has_window_ = false;
    std::string why;
    EXPECT_FALSE(ask_as_a_later_copy({}, why));
    EXPECT_EQ(why, "it closed the connection without an answer");
    EXPECT_EQ(shown_.size(), 1u);
}

// The running copy listens from the moment it takes the lock: a later copy that asks while it
// starts waits in the socket's queue and is answered once the window's loop serves it. Once the
// copy is going, its answering ends; a later copy that asks then is not told "shown", and its
// connection is closed when the lock is let go, long before its own deadline.
TEST(SingleCopy, TheSocketListensForAsLongAsTheLockIsHeld)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TempDir place;
    ASSERT_EQ(::chmod(place.path().c_str(), 0700), 0);
    const std::string path = place.path() + "/tarnwick-socket";
    const std::string dir = place.path();
    long owner = 0;
    std::string error;
    ASSERT_EQ(lock_config_dir(dir, owner, error), ConfigLock::Taken) << error;
    ASSERT_TRUE(hold_show_socket(path));

    // Asks from another thread; the answer and the time it took are read once `done` is set.
    struct Asked {
        std::atomic<bool> done {false};
        bool shown = false;
        std::string why;
        std::chrono::steady_clock::duration took {};
        std::thread thread;
    };
    const auto ask = [&](Asked& asked) {
        asked.thread = std::thread([&] {
            const auto started = std::chrono::steady_clock::now();
            asked.shown = ask_running_copy_to_show_window(path, {}, 30000, asked.why);
            asked.took = std::chrono::steady_clock::now() - started;
            asked.done = true;
        });
    };
    const auto run_events_until = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    };

    Asked while_starting;
    ask(while_starting);
    QThread::msleep(300);  // the window is still being made
    EXPECT_FALSE(while_starting.done) << while_starting.why;
    int shown = 0;
    auto answering = answer_show_requests([&](const LaunchToken&) {
        ++shown;
        return true;
    });
    ASSERT_TRUE(answering);
    run_events_until([&] { return while_starting.done.load(); });
    while_starting.thread.join();
    EXPECT_TRUE(while_starting.shown) << while_starting.why;
    EXPECT_EQ(shown, 1);

    answering.reset();  // the loop is over: the copy is going
    Asked while_going;
    ask(while_going);
    QThread::msleep(300);
    EXPECT_FALSE(while_going.done) << "answered by a copy that is going: " << while_going.why;
    release_config_dir_lock();
    run_events_until([&] { return while_going.done.load(); });
    while_going.thread.join();
    EXPECT_FALSE(while_going.shown);
    EXPECT_LT(while_going.took, std::chrono::seconds(20)) << "the later copy waited for its deadline";
    EXPECT_EQ(shown, 1);
    struct stat info {};
    EXPECT_NE(::lstat(path.c_str(), &info), 0) << "the socket file was left";
    EXPECT_EQ(lock_config_dir(dir, owner, error), ConfigLock::Taken) << "the lock was not let go";
    release_config_dir_lock();
}
