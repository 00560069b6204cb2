#include "app/single_copy.h"

#include "base/log.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWindow>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xxhash.h>

namespace tarnwick {
namespace {

// The open lock file while this process holds the lock; -1 otherwise.
int lock_fd = -1;

constexpr char show_request[] = "show\n";
constexpr char shown_answer[] = "shown\n";

bool is_folder(const char* path)
{
    struct stat info {};
    return path && *path == '/' && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ConfigLock lock_config_dir(const std::string& dir, long& owner, std::string& error)
{
    owner = 0;
    const std::string path = dir + "/tarnwick.lock";
    // Not inherited by programs started from here: a child that outlived this process would
    // keep the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return ConfigLock::Unavailable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path + ": not a regular file";
        return ConfigLock::Unavailable;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            char text[32] = {};
            if (::pread(fd, text, sizeof text - 1, 0) > 0) owner = std::strtol(text, nullptr, 10);
            ::close(fd);
            return ConfigLock::HeldByOther;
        }
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        return ConfigLock::Unavailable;
    }
    // The holder's process id, for the words of a copy started later.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    lock_fd = fd;
    return ConfigLock::Taken;
}

void release_config_dir_lock()
{
    if (lock_fd < 0) return;
    ::close(lock_fd);
    lock_fd = -1;
}

std::string window_socket_path(const std::string& config_dir)
{
    // Two spellings of one folder (a link on the way) name one socket.
    char* real = ::realpath(config_dir.c_str(), nullptr);
    const std::string key = std::to_string(::getuid()) + ":" + (real ? real : config_dir);
    std::free(real);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* temporary = std::getenv("TMPDIR");
    std::string folder = is_folder(runtime) ? runtime : is_folder(temporary) ? temporary : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    char name[40];
    std::snprintf(name, sizeof name, "/tarnwick-%016llx",
                  static_cast<unsigned long long>(XXH3_64bits(key.data(), key.size())));
    return folder + name;
}

bool ask_running_copy_to_show_window(const std::string& socket_path, int timeout_ms, std::string& why)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (socket_path.size() >= sizeof address.sun_path) {
        why = "the socket path " + socket_path + " is too long";
        return false;
    }
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const auto fail = [&](std::string reason) {
        why = std::move(reason);
        ::close(fd);
        return false;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail("cannot connect to " + socket_path + ": " + std::strerror(errno));
    const std::size_t request_size = sizeof show_request - 1;
    if (::send(fd, show_request, request_size, MSG_NOSIGNAL) != static_cast<ssize_t>(request_size))
        return fail("cannot write to " + socket_path + ": " + std::strerror(errno));

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return fail("no answer within " + std::to_string(timeout_ms / 1000) + " s");
        pollfd watched {fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the deadline decides
        char bytes[64];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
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

std::unique_ptr<QLocalServer> listen_for_show_requests(const std::string& socket_path, std::function<void()> show)
{
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(socket_path);
    bool listening = server->listen(name);
    if (!listening && server->serverError() == QAbstractSocket::AddressInUseError) {
        // Left by a copy that was killed: the lock says no other copy runs on the folder.
        QLocalServer::removeServer(name);
        listening = server->listen(name);
    }
    if (!listening) {
        LOG_WARN("Failed to listen for requests to show the window on", socket_path + ":",
                 server->errorString().toStdString());
        return nullptr;
    }
    QLocalServer* const listener = server.get();
    QObject::connect(listener, &QLocalServer::newConnection, listener, [listener, show = std::move(show)] {
        while (QLocalSocket* connection = listener->nextPendingConnection()) {
            QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            QObject::connect(connection, &QLocalSocket::readyRead, connection, [connection, show] {
                if (!connection->canReadLine()) {
                    if (connection->bytesAvailable() > 64) connection->abort();
                    return;
                }
                if (connection->readLine() == show_request) {
                    show();
                    connection->write(shown_answer);
                }
                connection->disconnectFromServer();
            });
        }
    });
    return server;
}

void bring_to_front(QWindow& window)
{
    if (window.windowStates() & Qt::WindowMinimized)
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.setVisible(true);
    window.raise();
    window.requestActivate();
}

}  // namespace tarnwick
