#include "app/single_copy.h"

#include "base/error_names.h"
#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xxhash.h>

namespace tarnwick {
namespace {

// The open lock file and the open configuration folder while this process holds their locks;
// -1 otherwise.
int lock_fd = -1;
int folder_lock_fd = -1;

// A request is "show", then the launch token's parts as NAME=VALUE words, then a newline.
constexpr char show_word[] = "show";
constexpr char activation_token_key[] = "XDG_ACTIVATION_TOKEN";
constexpr char startup_id_key[] = "DESKTOP_STARTUP_ID";
constexpr char shown_answer[] = "shown\n";
constexpr std::size_t token_size_limit = 512;
constexpr std::size_t request_size_limit = 2 * token_size_limit + 128;
// The socket's name in the runtime folder: this and 16 hexadecimal digits.
constexpr char socket_name_prefix[] = "/tarnwick-";
constexpr std::size_t socket_name_size = sizeof socket_name_prefix - 1 + 16;

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0  // macOS: the socket itself is told not to raise SIGPIPE
#endif

#if !defined(__linux__)
// Sets close-on-exec and non-blocking on a new descriptor; false (and the descriptor closed)
// when that fails.
bool made_non_blocking(int fd)
{
    if (fd < 0) return false;
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0) {
#ifdef SO_NOSIGPIPE
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
        return true;
    }
    const int error_number = errno;
    ::close(fd);
    errno = error_number;
    return false;
}
#endif

// A local stream socket that never blocks and is not inherited by programs started later.
int local_socket()
{
#if defined(__linux__)
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
#else
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return made_non_blocking(fd) ? fd : -1;
#endif
}

// The next waiting connection, non-blocking and close-on-exec; -1 with errno set when none.
int accept_connection(int listening)
{
#if defined(__linux__)
    return ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
#else
    const int fd = ::accept(listening, nullptr, nullptr);
    return made_non_blocking(fd) ? fd : -1;
#endif
}

// The user of the process at the other end of a connected local socket; false with errno set.
bool peer_user(int fd, uid_t& user)
{
#if defined(__linux__)
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    user = peer.uid;
    return true;
#else
    gid_t group = 0;
    return ::getpeereid(fd, &user, &group) == 0;
#endif
}

// The address of the local socket at `path`; false when the path is too long for one.
bool socket_address(const std::string& path, sockaddr_un& address)
{
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Removes the socket file at `path` unless it is no longer the one made here (device and inode).
void remove_socket_file(const std::string& path, dev_t device, ino_t inode)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode) ::unlink(path.c_str());
}

// The socket this process listens on from the moment it took the lock until it lets the lock
// go; -1 while there is none.
int held_socket_fd = -1;
std::string held_socket_path;
dev_t held_socket_device = 0;
ino_t held_socket_inode = 0;

enum class Flock { Taken, Held, Failed };

Flock lock_without_waiting(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? Flock::Held : Flock::Failed;
    }
    return Flock::Taken;
}

// What the holder wrote into its lock file: its process id, then the phase it is in.
std::string text_in(int fd)
{
    char text[64] = {};
    return ::pread(fd, text, sizeof text - 1, 0) > 0 ? std::string(text) : std::string();
}

std::string text_named_in(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat info {};
    std::string text = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? text_in(fd) : std::string();
    ::close(fd);
    return text;
}

// The holder's process id in the text of its lock file; 0 when there is none.
long holder_in(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

std::string described(const std::string& path, int error_number)
{
    return path + ": " + std::strerror(error_number);
}

// A word of a request: printable ASCII without blanks.
bool is_plain_word(const std::string& text)
{
    return !text.empty() && text.size() <= token_size_limit &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string show_request(const LaunchToken& token)
{
    std::string request = show_word;
    for (const auto& [key, value] : {std::pair(activation_token_key, &token.activation_token),
                                     std::pair(startup_id_key, &token.startup_id)})
        if (is_plain_word(*value)) request += std::string(" ") + key + "=" + *value;
    return request + "\n";
}

// The launch token of a request line (without its newline); false when the line is no request.
// Words of other names are left for later versions.
bool read_show_request(const std::string& line, LaunchToken& token)
{
    std::size_t start = 0;
    bool first = true;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::string word = line.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (word != show_word) return false;
            first = false;
            continue;
        }
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos) continue;
        // A value is taken only as the sender writes one: a printable word.
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        if (!is_plain_word(value)) continue;
        if (key == activation_token_key) token.activation_token = value;
        if (key == startup_id_key) token.startup_id = value;
    }
    return !first;
}

class ShowRequestListener;

// One connection of a later copy: it has a few seconds to send its request, then it is closed.
class ShowRequestConnection final : public QObject {
public:
    ShowRequestConnection(int fd, ShowRequestListener& listener);
    ~ShowRequestConnection() override { end(); }

private:
    void read_request();
    void end();

    int fd_;
    ShowRequestListener& listener_;
    QSocketNotifier readable_;
    std::string received_;
};

// Takes the connections of later copies on a listening socket, as many at once as are allowed;
// the others wait in the socket's queue until one ends. An error of accept() (no descriptor
// left, ...) pauses taking them for a moment and never closes the socket. The socket stays
// open, and in place, when the listener goes: it belongs to the held lock.
class ShowRequestListener final : public QObject {
public:
    ShowRequestListener(int fd, std::string path, ShowWindow show)
        : fd_(fd), path_(std::move(path)), show_(std::move(show)), readable_(fd, QSocketNotifier::Read)
    {
        QObject::connect(&readable_, &QSocketNotifier::activated, this, [this] { take_connections(); });
    }

    ~ShowRequestListener() override
    {
        paused_ = true;
        readable_.setEnabled(false);
        // The connections end before the socket, so none reports to a listener that is gone.
        const QObjectList connections = children();
        qDeleteAll(connections);
    }

    void ended()
    {
        --open_;
        if (!paused_) readable_.setEnabled(true);
    }

    bool show(const LaunchToken& token) { return show_(token); }

private:
    void take_connections()
    {
        while (open_ < show_request_connections) {
            const int connection = accept_connection(fd_);
            if (connection >= 0) {
                ++open_;
                failure_told_ = false;
                new ShowRequestConnection(connection, *this);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            if (!failure_told_)
                LOG_WARN("Failed to take a request to show the window on", path_ + ":", "accept:", error_name(errno));
            failure_told_ = true;
            paused_ = true;
            readable_.setEnabled(false);
            QTimer::singleShot(1000, this, [this] {
                paused_ = false;
                readable_.setEnabled(true);
            });
            return;
        }
        readable_.setEnabled(open_ < show_request_connections);
    }

    int fd_;
    std::string path_;
    ShowWindow show_;
    QSocketNotifier readable_;
    int open_ = 0;
    bool paused_ = false;
    bool failure_told_ = false;
};

ShowRequestConnection::ShowRequestConnection(int fd, ShowRequestListener& listener)
    : QObject(&listener), fd_(fd), listener_(listener), readable_(fd, QSocketNotifier::Read)
{
    QObject::connect(&readable_, &QSocketNotifier::activated, this, [this] { read_request(); });
    QTimer::singleShot(show_request_wait_ms, this, [this] {
        end();
        deleteLater();
    });
}

void ShowRequestConnection::read_request()
{
    for (;;) {
        char bytes[256];
        const ssize_t n = ::read(fd_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n > 0) received_.append(bytes, static_cast<std::size_t>(n));
        const std::size_t newline = received_.find('\n');
        if (n > 0 && newline == std::string::npos && received_.size() <= request_size_limit) continue;
        // "shown" is said only when a window was shown: otherwise the connection is closed
        // without an answer, and the later copy waits for the lock.
        LaunchToken token;
        if (newline != std::string::npos && read_show_request(received_.substr(0, newline), token) &&
            listener_.show(token)) {
            [[maybe_unused]] const ssize_t sent =
                ::send(fd_, shown_answer, sizeof shown_answer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        end();
        deleteLater();
        return;
    }
}

void ShowRequestConnection::end()
{
    if (fd_ < 0) return;
    readable_.setEnabled(false);
    ::close(fd_);
    fd_ = -1;
    listener_.ended();
}

// The X server time of the user's action that started a copy: the "_TIME" part of its startup
// notification id; 0 when it has none.
std::uint32_t launch_time_of(const std::string& startup_id)
{
    const std::size_t at = startup_id.rfind("_TIME");
    if (at == std::string::npos) return 0;
    const std::string digits = startup_id.substr(at + 5);
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), is_digit)) return 0;
    const unsigned long long time = std::strtoull(digits.c_str(), nullptr, 10);
    return time <= UINT32_MAX ? static_cast<std::uint32_t>(time) : 0;
}

// On X11 a window manager that prevents focus stealing compares the time of an activation with
// the user's last action: the launch time of the copy that asked is that action. Qt's X11
// platform takes it (and the startup id, whose launch feedback ends when a window is shown)
// through its native interface.
void hand_startup_id_to_x11(QWindow& window, const std::string& startup_id)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native) return;
    // The functions come untyped; Qt's X11 platform declares them with these types.
    using SetStartupId = void (*)(const char*);
    const auto set_startup_id = reinterpret_cast<SetStartupId>(
        reinterpret_cast<void (*)()>(native->nativeResourceFunctionForIntegration("setstartupid")));
    if (set_startup_id) set_startup_id(startup_id.c_str());
    const std::uint32_t time = launch_time_of(startup_id);
    if (time == 0 || !window.screen()) return;
    using SetTime = void (*)(QScreen*, std::uint32_t);
    for (const char* name : {"setapptime", "setappusertime"}) {
        const auto set_time =
            reinterpret_cast<SetTime>(reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen(name)));
        if (set_time) set_time(window.screen(), time);
    }
}

// The user's runtime folder: $XDG_RUNTIME_DIR, else "runtime-<user>" in the temporary folder
// (made when missing), as Qt names it. Another user must not be able to take the socket's name
// before this copy does, nor answer in its place: only a folder of this user's own that no one
// else may enter is used. Empty, with `error` set, when there is none.
std::string private_runtime_folder(std::string& error)
{
    const auto unfit = [](const std::string& folder) -> std::string {
        if (folder.size() + socket_name_size >= sizeof(sockaddr_un::sun_path))
            return folder + " is too long for a socket address";
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0) return described(folder, errno);
        if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0) return {};
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return folder + " is not a folder of this user's own (owner " + std::to_string(info.st_uid) + ", mode " + mode + ")";
    };
    std::string reasons;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::string folder = runtime;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        reasons = unfit(folder);
        if (reasons.empty()) return folder;
        reasons += "; ";
    }
    const passwd* user = ::getpwuid(::geteuid());
    const std::string folder = QFile::encodeName(QDir::tempPath()).toStdString() + "/runtime-" +
                               (user ? std::string(user->pw_name) : std::to_string(::geteuid()));
    ::mkdir(folder.c_str(), 0700);  // it may be there already
    const std::string reason = unfit(folder);
    if (reason.empty()) return folder;
    error = "there is no runtime folder of this user's own: " + reasons + reason;
    return {};
}

}  // namespace

ConfigLock lock_config_dir(const std::string& dir, long& owner, std::string& error)
{
    owner = 0;
    error.clear();
    const std::string path = dir + "/tarnwick.lock";
    // The folder itself first: it can be locked whatever lies in it. Neither descriptor is
    // inherited by programs started from here: a child that outlived this process would keep
    // the lock.
    std::string folder_error;
    int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        folder_error = described(dir, errno);
    } else {
        const Flock locked = lock_without_waiting(folder);
        if (locked == Flock::Held) {
            ::close(folder);
            owner = holder_in(text_named_in(path));
            return ConfigLock::HeldByOther;
        }
        if (locked == Flock::Failed) {
            folder_error = described(dir, errno);  // some network file systems lock files only
            ::close(folder);
            folder = -1;
        }
    }
    // The lock file as well: a copy of an older version locks only that, and it tells a later
    // copy which process runs.
    std::string file_error;
    int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat info {};
    if (file < 0) {
        file_error = described(path, errno);
    } else if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        file_error = path + ": not a regular file";
        ::close(file);
        file = -1;
    } else {
        const Flock locked = lock_without_waiting(file);
        if (locked == Flock::Held) {
            owner = holder_in(text_in(file));
            ::close(file);
            if (folder >= 0) ::close(folder);
            return ConfigLock::HeldByOther;
        }
        if (locked == Flock::Failed) {
            file_error = described(path, errno);
            ::close(file);
            file = -1;
        }
    }
    if (file < 0 && folder < 0) {
        error = file_error + "; " + folder_error;
        return ConfigLock::Unavailable;
    }
    lock_fd = file;
    folder_lock_fd = folder;
    error = file_error;
    tell_later_copies(CopyPhase::Starting);
    return ConfigLock::Taken;
}

void tell_later_copies(CopyPhase phase)
{
    if (lock_fd < 0) return;
    // The holder's process id, for the words of a copy started later, and the phase it is in.
    const char* word = phase == CopyPhase::Starting ? "starting" : phase == CopyPhase::Running ? "running" : "closing";
    const std::string text = std::to_string(::getpid()) + "\n" + word + "\n";
    if (::ftruncate(lock_fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(lock_fd, text.data(), text.size(), 0);
    }
}

CopyPhase running_copy_phase(const std::string& dir)
{
    const std::string text = text_named_in(dir + "/tarnwick.lock");
    if (text.find("\nstarting\n") != std::string::npos) return CopyPhase::Starting;
    if (text.find("\nclosing\n") != std::string::npos) return CopyPhase::Closing;
    return CopyPhase::Running;
}

void release_config_dir_lock()
{
    // The socket file goes first, so that no connection comes after; then the lock; then the
    // socket: a later copy whose connection waited in its queue finds the lock free once its
    // connection is closed.
    if (held_socket_fd >= 0) remove_socket_file(held_socket_path, held_socket_device, held_socket_inode);
    for (int* fd : {&lock_fd, &folder_lock_fd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (held_socket_fd >= 0) ::close(held_socket_fd);
    held_socket_fd = -1;
    held_socket_path.clear();
}

std::string window_socket_path(const std::string& config_dir, std::string& error)
{
    const std::string folder = private_runtime_folder(error);
    if (folder.empty()) return {};
    // Two spellings of one folder (a link on the way) name one socket.
    char* real = ::realpath(config_dir.c_str(), nullptr);
    const std::string key = std::to_string(::getuid()) + ":" + (real ? real : config_dir);
    std::free(real);
    char name[40];
    std::snprintf(name, sizeof name, "%s%016llx", socket_name_prefix,
                  static_cast<unsigned long long>(XXH3_64bits(key.data(), key.size())));
    return folder + name;
}

std::string seconds_since(std::chrono::steady_clock::time_point start)
{
    const auto tenths =
        (std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() + 50) / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

LaunchToken launch_token_from_environment()
{
    const auto read = [](const char* name) {
        const char* value = std::getenv(name);
        return value && is_plain_word(value) ? std::string(value) : std::string();
    };
    return {read(activation_token_key), read(startup_id_key)};
}

bool ask_running_copy_to_show_window(const std::string& socket_path, const LaunchToken& token, int timeout_ms,
                                     std::string& why)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    const auto left_ms = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        return static_cast<int>(std::max<decltype(left)>(left, 0));
    };
    sockaddr_un address {};
    if (!socket_address(socket_path, address)) {
        why = "the socket path " + socket_path + " is too long";
        return false;
    }
    const int fd = local_socket();
    if (fd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const auto fail = [&](std::string reason) {
        why = std::move(reason);
        ::close(fd);
        return false;
    };
    const auto started = clock::now();
    const auto late = [&] { return fail("no answer within " + seconds_since(started) + " s"); };
    // Waits for `events` until the deadline; false when it passed.
    const auto wait_for = [&](short events) {
        for (;;) {
            const int left = left_ms();
            if (left == 0) return false;
            pollfd watched {fd, events, 0};
            const int ready = ::poll(&watched, 1, left);
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    };

    // A copy that is stopped takes no connections, and once its queue is full a connect that
    // waits would wait for good: here a full queue says EAGAIN and the connect is tried again
    // until the deadline.
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EISCONN) break;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            const int left = left_ms();
            if (left == 0) return late();
            ::poll(nullptr, 0, std::min(left, 20));
            continue;
        }
        if (errno == EINPROGRESS) {
            if (!wait_for(POLLOUT)) return late();
            int error_number = 0;
            socklen_t size = sizeof error_number;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error_number, &size) == 0 && error_number == 0) break;
            return fail("cannot connect to " + described(socket_path, error_number));
        }
        return fail("cannot connect to " + described(socket_path, errno));
    }
    // Only a copy of this user is asked (and handed the launch token); an answer from anyone
    // else means nothing.
    uid_t peer = 0;
    if (!peer_user(fd, peer)) return fail("cannot tell who listens on " + described(socket_path, errno));
    if (peer != ::geteuid())
        return fail(socket_path + " is held by another user (uid " + std::to_string(peer) + ")");

    const std::string request = show_request(token);
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            if (!wait_for(POLLOUT)) return late();
        } else if (n < 0 && errno != EINTR) {
            return fail("cannot write to " + described(socket_path, errno));
        }
    }

    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        if (!wait_for(POLLIN)) return late();
        char bytes[64];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return fail("it closed the connection without an answer");
        answer.append(bytes, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (answer != shown_answer) {
        why = "it did not understand the request";
        return false;
    }
    return true;
}

namespace {

// A socket listening on `socket_path` (a socket file left by a copy that was killed is replaced:
// the caller holds the lock); -1 when it cannot be made, with the reason logged.
int listening_socket(const std::string& socket_path)
{
    const auto failed = [&](const char* step, int error_number, int fd) {
        LOG_WARN("Failed to listen for requests to show the window on", socket_path + ":",
                 std::string(step) + ": " + error_name(error_number));
        if (fd >= 0) ::close(fd);
        return -1;
    };
    sockaddr_un address {};
    if (!socket_address(socket_path, address)) return failed("bind", ENAMETOOLONG, -1);
    const int fd = local_socket();
    if (fd < 0) return failed("socket", errno, -1);
    const auto bind_to_path = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    if (!bind_to_path()) {
        if (errno != EADDRINUSE) return failed("bind", errno, fd);
        // A socket left by a copy that was killed: the lock says no other copy runs on the
        // folder, and the folder is this user's own.
        struct stat info {};
        if (::lstat(socket_path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return failed("bind", EADDRINUSE, fd);
        if (::unlink(socket_path.c_str()) != 0) return failed("unlink", errno, fd);
        if (!bind_to_path()) return failed("bind", errno, fd);
    }
    if (::listen(fd, 64) != 0) return failed("listen", errno, fd);
    return fd;
}

}  // namespace

bool hold_show_socket(const std::string& socket_path)
{
    if (held_socket_fd >= 0) return true;
    const int fd = listening_socket(socket_path);
    if (fd < 0) return false;
    struct stat info {};
    ::lstat(socket_path.c_str(), &info);
    held_socket_fd = fd;
    held_socket_path = socket_path;
    held_socket_device = info.st_dev;
    held_socket_inode = info.st_ino;
    return true;
}

std::unique_ptr<QObject> answer_show_requests(ShowWindow show)
{
    if (held_socket_fd < 0) return nullptr;
    return std::make_unique<ShowRequestListener>(held_socket_fd, held_socket_path, std::move(show));
}

void bring_to_front(QWindow& window, const LaunchToken& token)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") && !token.startup_id.empty()) hand_startup_id_to_x11(window, token.startup_id);
    if (window.windowStates() & Qt::WindowMinimized)
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.setVisible(true);
    window.raise();
    // Qt's Wayland platform activates a window with the token it finds in the environment (and
    // takes it away); one that was not used is not left for programs started later.
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    if (wayland && !token.activation_token.empty())
        qputenv(activation_token_key, QByteArray::fromStdString(token.activation_token));
    window.requestActivate();
    if (wayland) qunsetenv(activation_token_key);
}

}  // namespace tarnwick
