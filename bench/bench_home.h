// A private HOME and working folder for a benchmark that runs the backend, so nothing of the
// user's is touched; the window system is the offscreen one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline std::filesystem::path enter_private_home()
{
    const auto work = std::filesystem::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    ::setenv("HOME", work.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return work;
}
