/*
 * Locates the user's configuration folder from HOME and, outside macOS, XDG_CONFIG_HOME, and
 * builds or creates the program's folder under it. get_config_path only joins strings, while
 * ensure_config_dir creates every missing level and then tightens the last folder to owner-only
 * access.
 */
#include "base/paths.h"

#include "base/log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace tarnwick {

std::string user_config_dir(std::string* error)
{
    const char* home = std::getenv("HOME");
#ifdef __APPLE__
    if (home && *home) return std::string(home) + "/Library/Application Support";
#else
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Used only when absolute; a relative value falls back to HOME/.config.
    if (xdg && *xdg == '/') return xdg;
    if (home && *home) return std::string(home) + "/.config";
#endif
    if (error) *error = "HOME is not set";
    return {};
}

bool get_config_path(const std::string& file_name, std::string& path)
{
    std::string error;
    const std::string base = user_config_dir(&error);
    if (base.empty()) {
        LOG_ERROR("Failed to get user's config directory:", error);
        path.clear();
        return false;
    }
    path = base + "/tarnwick/" + file_name;
    return true;
}

bool make_private_dirs(const std::string& dir, std::string* error)
{
    // Creates each prefix that ends before a '/' and then the whole path, e.g. "/a/b" tries "/a"
    // then "/a/b"; starting at 1 skips the empty prefix of a leading slash. An existing entry is
    // passed over, so a file in the way is caught by the stat below.
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        const std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (error) *error = dir + ": not a folder";
        return false;
    }
    return true;
}

bool ensure_config_dir(std::string& dir, std::string* error)
{
    const std::string base = user_config_dir(error);
    if (base.empty()) return false;
    dir = base + "/tarnwick";
    if (!make_private_dirs(dir, error)) return false;
    // Only when needed: a folder already private is left exactly as it is.
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || (info.st_mode & 07777) != 0700) ::chmod(dir.c_str(), 0700);
    return true;
}

}  // namespace tarnwick
