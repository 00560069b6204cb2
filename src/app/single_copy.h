// One running copy per configuration folder: two copies on the same files would each save
// their own state over the other's. The copy that runs holds a lock in the configuration
// folder for its whole life and listens on a local socket in a folder of the user's own; a
// later copy asks it to bring its window to the front and ends without touching any file.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QObject;
class QWindow;

namespace tarnwick {

enum class ConfigLock {
    Taken,        // this process is the copy that runs on the folder
    HeldByOther,  // another live copy holds it
    Unavailable,  // no lock can be made there (a file system without locks, ...): the start goes on
};

// Takes the lock of the configuration folder `dir` without waiting: `tarnwick.lock` in it and
// the folder itself, so that a lock file that cannot be locked (a folder, a link, a pipe, no
// access, a read-only folder) still lets only one copy run. The kernel lets both go when the
// holder ends in any way (kill -9 included), so a dead copy never blocks the next start.
// `owner` is the holder's process id when another holds it (0 when unknown). `error` says why
// for Unavailable, and for Taken what kept `tarnwick.lock` from being used (empty when nothing).
ConfigLock lock_config_dir(const std::string& dir, long& owner, std::string& error);
// Lets the lock go (at the end of shut-down, once every save is written), and closes the
// socket that hold_show_socket made: its file is removed first, then the lock let go, then the
// socket closed, so a later copy waiting in its queue finds the lock free.
void release_config_dir_lock();

// What the copy holding the lock is doing, written into its lock file for a later copy: from
// taking the lock until its window answers, then until its window's loop is over, then until it
// lets the lock go. A later copy waits for one starting or closing as long as it does.
enum class CopyPhase { Starting, Running, Closing };
void tell_later_copies(CopyPhase phase);
// The phase the copy holding the lock of `dir` wrote; Running when it wrote none (an older version).
CopyPhase running_copy_phase(const std::string& dir);

// Seconds since `start`, with tenths: "5.3".
std::string seconds_since(std::chrono::steady_clock::time_point start);

// The local socket that the copy running on `config_dir` listens on, named after the folder's
// path, in the user's runtime folder ($XDG_RUNTIME_DIR, else "runtime-<user>" in the temporary
// folder, as Qt names it, when $XDG_RUNTIME_DIR is unfit or too long for a socket address). Only
// a folder of this user's own that no one else may enter is used: empty, with `error` set, when
// there is none.
std::string window_socket_path(const std::string& config_dir, std::string& error);

// What the desktop gave a copy it started, so that the window it raises is allowed the focus:
// the Wayland activation token and the X11 startup notification id.
struct LaunchToken {
    std::string activation_token;  // XDG_ACTIVATION_TOKEN
    std::string startup_id;        // DESKTOP_STARTUP_ID
};
LaunchToken launch_token_from_environment();

// Asks the copy listening on `socket_path` to bring its window to the front, handing on
// `token`; connecting and the answer together take at most `timeout_ms`. Only a copy run by the
// same user is asked. False, with `why` set, when it could not be asked or did not answer.
bool ask_running_copy_to_show_window(const std::string& socket_path, const LaunchToken& token, int timeout_ms,
                                     std::string& why);

// A connection that has not sent its request within this time is closed; at most this many are
// open at once (later ones wait in the socket's queue).
constexpr int show_request_wait_ms = 3000;
constexpr int show_request_connections = 16;

// Shows the window for a later copy; false when there is no window to show (none yet, or it
// has closed): the later copy is then not told "shown".
using ShowWindow = std::function<bool(const LaunchToken&)>;

// The running copy listens from the moment it takes the lock until it lets it go: a later copy
// started meanwhile connects, and its request waits in the socket's queue until the window's
// loop answers it, or until the lock is let go. hold_show_socket makes that socket (false,
// with the reason logged, when it cannot); answer_show_requests serves it while the returned
// listener lives (null when no socket is held). The listener going closes the connections it
// took without an answer and leaves the socket to release_config_dir_lock.
bool hold_show_socket(const std::string& socket_path);
std::unique_ptr<QObject> answer_show_requests(ShowWindow show);

// Shows a window that is minimised or hidden, raises it above the others and asks for the focus,
// with the launch token of the copy that asked, where the platform takes one.
void bring_to_front(QWindow& window, const LaunchToken& token = {});

}  // namespace tarnwick
