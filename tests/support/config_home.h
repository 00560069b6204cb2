// What the backend tests share: a Qt application object and a configuration folder of their own.
#pragma once

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tarnwick::test {

// A fresh configuration folder named after `tag` and this process, made the one the program
// reads and writes (XDG_CONFIG_HOME). The caller removes it.
inline std::filesystem::path enter_config_home(const std::string& tag)
{
    const auto home = std::filesystem::temp_directory_path() / ("tarnwick-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    return home;
}

// The application object that signals, posted events and timers need, for as long as it lives.
struct TestApplication {
    int argc = 1;
    char name[32] = "tarnwick_backend_tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
};

}  // namespace tarnwick::test
