// Helpers for the storage tests: a temporary folder, captured log lines, file access.
#pragma once

#include "base/log.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace tarnwick::test {

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
public:
    // mkdtemp replaces the six X characters in the buffer and creates a folder with a unique name.
    // If it fails, the test fails and path_ stays empty, so the destructor removes nothing.
    TempDir()
    {
        char name[] = "/tmp/tarnwick-store-XXXXXX";
        const char* made = ::mkdtemp(name);
        EXPECT_NE(made, nullptr);
        path_ = made ? made : "";
    }
    ~TempDir()
    {
        // The path comes from mkdtemp under /tmp and is quoted for the shell.
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool file_exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Keeps only the permission and special bits. A file that cannot be stat'ed gives 0.
inline unsigned file_mode(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// The names are sorted so tests can compare them against a fixed list whatever order readdir
// returns.
inline std::vector<std::string> list_dir(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// TARNWICK_TESTDATA is a folder set at build time. A file that cannot be opened reads as an empty
// string, because read_file does not check the stream.
inline std::string testdata(const std::string& name) { return read_file(std::string(TARNWICK_TESTDATA) + "/store/" + name); }

}  // namespace tarnwick::test
