/*
 * Reads and replaces whole files on POSIX systems. Reads refuse anything that is not a regular
 * file, and writes go through a temporary file in the target's folder that is flushed and renamed
 * over it. Writes and set-asides both first follow a chain of symbolic links with resolve_links,
 * so the link stays and the file it leads to changes. set_aside_unreadable keeps a file that
 * failed to load under a timestamped name by copying it with write_file_atomically or renaming it.
 * remove_leftover_temporaries deletes the temporaries that interrupted writes of either kind leave
 * behind, matched by is_leftover_name.
 */
#include "store/file_io.h"

#include "base/log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {
namespace {

std::string describe(const char* what, const std::string& path, int error_number)
{
    return std::string(what) + " " + path + ": " + std::strerror(error_number);
}

bool exists(const std::string& path)
{
    struct stat info {};
    // lstat does not follow links, so a dangling link counts as existing; any failure other than
    // ENOENT, such as EACCES, is also taken as existing.
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// The file that a write to `path` replaces: `path` itself, or the last target of the chain of
// symbolic links it names (also when that target does not exist yet), so that a link kept in
// the configuration folder stays a link and the file it points to gets the new content.
bool resolve_links(const std::string& path, std::string& target, std::string* error)
{
    constexpr int max_links = 40;
    target = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno == ENOENT) return true;
            if (error) *error = describe("cannot examine", target, errno);
            return false;
        }
        if (!S_ISLNK(info.st_mode)) return true;
        char link[PATH_MAX];
        ssize_t n = -1;
        // Preset so that when the link count is used up and readlink is never called, the message
        // reports ELOOP.
        errno = ELOOP;
        if (links < max_links) {
            n = ::readlink(target.c_str(), link, sizeof link);
            // A result that fills the whole buffer may have been cut short, and an empty one leads
            // nowhere; both are reported as ENAMETOOLONG.
            if (n == 0 || static_cast<std::size_t>(n) >= sizeof link) {
                n = -1;
                errno = ENAMETOOLONG;
            }
        }
        if (n < 0) {
            if (error) *error = describe("cannot follow the link", target, errno);
            return false;
        }
        const std::string_view next(link, static_cast<std::size_t>(n));
        // A relative link is taken from the link's own folder: a link "a/config.json" holding
        // "../shared/c.json" leads to "a/../shared/c.json".
        target = next.front() == '/' ? std::string(next) : parent_folder(target) + "/" + std::string(next);
    }
}

// Whether the file a link leads to exists and is something other than a regular file (a named
// pipe, a device, a socket, a folder). Such a file lies outside what the program owns: it is
// never renamed, replaced or written, and `error` says why.
bool linked_to_other_than_a_file(const std::string& target, std::string* error)
{
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return false;
    if (error) *error = "the link leads to " + target + ", which is not a regular file";
    return true;
}

// Whether `name` is a temporary file of write_file_atomically for `base` (a file name), its
// backup or a kept unreadable copy: base, ".bak" or ".unreadable-<stamp>[-N]", ".tmp-" and the
// six letters or digits that mkstemp puts in place of "XXXXXX".
bool is_leftover_name(std::string_view name, std::string_view base)
{
    constexpr std::string_view tmp = ".tmp-";
    constexpr std::size_t random = 6;
    // With base "config.json", the name "config.json.bak.tmp-a1B2c3" passes: the prefix matches,
    // the tail ".tmp-a1B2c3" ends in six letters or digits, and the middle is ".bak".
    if (name.size() < base.size() + tmp.size() + random || name.substr(0, base.size()) != base) return false;
    const std::string_view tail = name.substr(name.size() - tmp.size() - random);
    if (tail.substr(0, tmp.size()) != tmp) return false;
    for (const char c : tail.substr(tmp.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    const std::string_view middle = name.substr(base.size(), name.size() - base.size() - tail.size());
    constexpr std::string_view unreadable = ".unreadable-";
    if (middle.empty() || middle == ".bak") return true;
    if (middle.substr(0, unreadable.size()) != unreadable || middle.size() == unreadable.size()) return false;
    for (const char c : middle.substr(unreadable.size()))
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != 'T' && c != 'Z' && c != '-') return false;
    return true;
}

void remove_leftovers_in(const std::string& folder, std::string_view base)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> found;
    // Names are collected first and removed after the folder is closed, so the folder is not
    // changed while it is being listed.
    while (const dirent* entry = ::readdir(dir))
        if (is_leftover_name(entry->d_name, base)) found.push_back(folder + "/" + entry->d_name);
    ::closedir(dir);
    for (const auto& path : found) {
        struct stat info {};
        // lstat keeps links, folders and other non-regular files out; a file that cannot be
        // removed is skipped silently.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::unlink(path.c_str()) != 0) continue;
        LOGF_INFO("Removed leftover temporary file \"%s\"", path.c_str());
    }
}

std::string_view file_name(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

}  // namespace

bool write_all(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write of zero bytes would repeat forever, so it ends the loop as EIO.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void remove_leftover_temporaries(const std::string& path)
{
    remove_leftovers_in(parent_folder(path), file_name(path));
    std::string target;
    // Leftovers beside the link's target are looked for only when the chain resolves and leads
    // elsewhere.
    if (resolve_links(path, target, nullptr) && target != path) remove_leftovers_in(parent_folder(target), file_name(target));
}

RegularFile open_regular_file(const std::string& path, int flags, mode_t mode)
{
    RegularFile file;
    // O_NONBLOCK keeps the open of a named pipe with no writer from waiting; on a regular file it
    // does not change how reads behave.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) {
        file.open_error = errno;
        return file;
    }
    if (::fstat(fd, &file.info) != 0) file.examine_error = errno;
    else if (S_ISREG(file.info.st_mode)) file.fd = fd;
    else file.folder = S_ISDIR(file.info.st_mode);
    // Anything that is not a regular file is closed here, so the caller only ever has to close a
    // returned fd.
    if (file.fd < 0) ::close(fd);
    return file;
}

bool read_all(int fd, std::string& out, std::size_t most)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // The room left is most minus what out holds, or zero when it already holds more, so the
        // subtraction never wraps. With most 100, 90 bytes held and 20 read, 20 is more than 10:
        // the result is EFBIG and the chunk is not appended.
        if (static_cast<std::size_t>(n) > most - std::min(most, out.size())) {
            errno = EFBIG;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

ReadStatus read_whole_file(const std::string& path, std::string& out, std::string& error)
{
    const RegularFile file = open_regular_file(path, O_RDONLY);
    if (!file) {
        // Only a failed open with ENOENT counts as missing, which includes a link whose target
        // does not exist.
        if (file.open_error == ENOENT) return ReadStatus::Missing;
        if (file.open_error != 0) error = describe("cannot open", path, file.open_error);
        else if (file.examine_error != 0) error = describe("cannot examine", path, file.examine_error);
        else error = "cannot read " + path + ": not a regular file";
        return ReadStatus::Failed;
    }
    std::string bytes;
    if (file.info.st_size > 0) bytes.reserve(static_cast<std::size_t>(file.info.st_size));
    const bool read = read_all(file.fd, bytes);
    const int read_error = errno;
    ::close(file.fd);
    if (!read) {
        error = describe("cannot read", path, read_error);
        return ReadStatus::Failed;
    }
    // out is replaced only on success; on failure it keeps what it held.
    out = std::move(bytes);
    return ReadStatus::Ok;
}

bool write_file_atomically(const std::string& link_or_path, std::string_view bytes, std::string* error)
{
    std::string path;
    if (!resolve_links(link_or_path, path, error)) return false;
    if (path != link_or_path && linked_to_other_than_a_file(path, error)) return false;
    // The temporary file sits beside the resolved file, so the rename stays within one folder and
    // replaces the file in one step.
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = describe("cannot create a temporary file beside", path, errno);
        return false;
    }
    const auto give_up = [&](const char* what) {
        const int saved = errno;
        if (error) *error = describe(what, path, saved);
        ::unlink(temp.c_str());
        return false;
    };
    // The mode is set before any byte is written. fsync comes before the rename, so the name never
    // points to content that is not yet on disk. The fd is closed before give_up, with errno put
    // back so the failed step's error is the one reported.
    if (::fchmod(fd, 0600) != 0 || !write_all(fd, bytes) || ::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return give_up("cannot write");
    }
    if (::close(fd) != 0) return give_up("cannot write");
    // On failure the temporary file is removed and the file at path is unchanged.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        if (error) *error = describe("cannot replace", path, saved);
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(parent_folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool save_failed(std::string message, std::string* failure)
{
    LOG_ERROR(message);
    if (failure) *failure = std::move(message);
    return false;
}

std::string parent_folder(const std::string& path)
{
    const auto slash = path.rfind('/');
    // "config.json" gives ".", "/config.json" gives "/", and "a/b/c" gives "a/b".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string utc_stamp(std::time_t when)
{
    std::tm utc{};
    gmtime_r(&when, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return stamp;
}

bool set_aside_unreadable(const std::string& link_or_path, bool keep_original, std::string& aside, std::string& error)
{
    // A linked file is set aside beside the file it points to, and the link stays for the saves.
    std::string path;
    if (!resolve_links(link_or_path, path, &error)) return false;
    if (path != link_or_path && linked_to_other_than_a_file(path, &error)) return false;
    if (!exists(path)) {  // nothing left to protect
        aside.clear();
        return true;
    }
    const std::string base = path + ".unreadable-" + utc_stamp(std::time(nullptr));
    std::string name = base;
    // Tries "-2", "-3" and onward while the name is taken, stopping at "-999".
    for (int n = 2; exists(name) && n < 1000; ++n) name = base + "-" + std::to_string(n);
    if (keep_original) {
        std::string bytes;
        // The copy goes through write_file_atomically, so an interrupted copy leaves a
        // "<name>.tmp-XXXXXX" that remove_leftover_temporaries recognises.
        if (read_whole_file(path, bytes, error) == ReadStatus::Ok) {
            if (!write_file_atomically(name, bytes, &error)) return false;
            aside = name;
            return true;
        }
        // A file that cannot be read cannot be copied: move it instead.
    }
    if (::rename(path.c_str(), name.c_str()) != 0) {
        error = describe("cannot rename", path, errno);
        return false;
    }
    aside = name;
    return true;
}

}  // namespace tarnwick
