// One running copy per configuration folder: two copies on the same files would each save
// their own state over the other's. The copy that runs holds a lock in the configuration
// folder for its whole life and listens on a local socket in the runtime folder; a later copy
// asks it to bring its window to the front and ends without touching any file.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QWindow;

namespace tarnwick {

enum class ConfigLock {
    Taken,        // this process is the copy that runs on the folder
    HeldByOther,  // another live copy holds it
    Unavailable,  // no lock can be made there (read-only folder, ...): the start goes on
};

// Takes the lock of the configuration folder `dir` without waiting. The kernel lets it go when
// the holder ends in any way (kill -9 included), so a dead copy never blocks the next start.
// `owner` is the holder's process id when another holds it (0 when unknown); `error` says why
// for Unavailable.
ConfigLock lock_config_dir(const std::string& dir, long& owner, std::string& error);
// Lets the lock go (at the end of shut-down, once every save is written).
void release_config_dir_lock();

// The local socket that the copy running on `config_dir` listens on: in the runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder), named after the user and the folder's path.
std::string window_socket_path(const std::string& config_dir);

// Asks the copy listening on `socket_path` to bring its window to the front and waits at most
// `timeout_ms` for its answer. False, with `why` set, when it could not be asked or did not answer.
bool ask_running_copy_to_show_window(const std::string& socket_path, int timeout_ms, std::string& why);

// Listens on `socket_path` (a socket file left by a copy that was killed is replaced: the
// caller holds the lock) and calls `show` for every request. Null when it cannot listen; the
// reason is logged.
std::unique_ptr<QLocalServer> listen_for_show_requests(const std::string& socket_path, std::function<void()> show);

// Shows a window that is minimised or hidden, raises it above the others and asks for the focus.
void bring_to_front(QWindow& window);

}  // namespace tarnwick
