// Reading and writing whole files safely.
#pragma once

#include "base/paths.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace tarnwick {

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file into `out`. Missing when it does not exist; Failed with `error` set on
// any other error, and for anything that is not a regular file (a folder, a named pipe, a
// device), which is refused without waiting on it.
ReadStatus read_whole_file(const std::string& path, std::string& out, std::string& error);

// A file opened only when it is a regular file. The open never waits: a named pipe or a device
// put in the file's place must not hold the caller until a peer comes.
struct RegularFile {
    int fd = -1;            // open when the path names a regular file; the caller closes it
    int open_error = 0;     // errno of a failed open
    int examine_error = 0;  // errno when the opened file's status could not be read
    bool folder = false;    // the path names a folder (none of the above: a pipe, socket or device)
    struct stat info {};    // the status of the opened file
    explicit operator bool() const { return fd >= 0; }
};

// Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_CREAT, ...; never waiting, closed on exec,
// never a controlling terminal) and `mode` for a file it creates.
RegularFile open_regular_file(const std::string& path, int flags, mode_t mode = 0);

// Appends what is left to read of `fd` to `out`, going on after interruptions. False with errno
// set on a read error, and with EFBIG as soon as `out` would hold more than `most` bytes.
bool read_all(int fd, std::string& out, std::size_t most = SIZE_MAX);

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. False with
// errno set on an error (EIO when the system writes nothing).
bool write_all(int fd, std::string_view bytes);

// Replaces the file at `path` with `bytes`: a temporary file "<file>.tmp-XXXXXX" in the same
// folder is written, flushed to disk and renamed over it, so a reader sees the old or the new
// file whole, never a part. The file gets mode 0600. On failure the old file is untouched.
// When `path` is a symbolic link (or a chain of them), the file it points to is replaced and
// the link is kept; a link to anything other than a regular file (a pipe, a device, a folder)
// fails, and what it leads to is left alone.
bool write_file_atomically(const std::string& path, std::string_view bytes, std::string* error);

// A save of one of the program's files that failed: logs `message` (the line saying why, e.g.
// "Failed to save config: ...") as an Error and, when `failure` is given, puts it there for the
// user to see. Returns false, for `return save_failed(...)`.
bool save_failed(std::string message, std::string* failure);

// Removes what writes of `path` that were cut short (the program killed mid-save) left behind:
// the regular files "<name>.tmp-XXXXXX", "<name>.bak.tmp-XXXXXX" and
// "<name>.unreadable-<stamp>[-N].tmp-XXXXXX" beside `path`, and beside the file it links to.
// Logs an Info line for each file removed. Call before the first save.
void remove_leftover_temporaries(const std::string& path);

// Everything before the last "/" ("." when there is none).
std::string parent_folder(const std::string& path);

// A UTC stamp such as 20261214T061500Z.
std::string utc_stamp(std::time_t when);

// Puts a file that failed to load out of the way of later saves, under
// "<path>.unreadable-<UTC stamp>" (with "-2", "-3", ... when that name is taken): renamed,
// or copied when `keep_original` is set. `aside` receives the new name (empty when the file
// no longer exists). A symbolic link is followed: the regular file it points to is set aside
// beside itself, and the link is kept; a link to anything else (a pipe, a device, a folder)
// fails, and what it leads to is neither moved nor touched.
bool set_aside_unreadable(const std::string& path, bool keep_original, std::string& aside, std::string& error);

}  // namespace tarnwick
