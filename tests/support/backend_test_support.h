// What the backend tests share: a Qt application object, a configuration folder of their own,
// a backend that sends through the worker, and waiting on the event loop.
#pragma once

#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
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

// Makes `b` the published backend over a workspace, with the worker running and no tab open.
inline void start_sending_backend(backend& b)
{
    if (!global_models.tabs) create_global_models();
    ensure_workspace();
    // Transfers start from the default settings, whatever a test before this one set (a short
    // timeout would end them early).
    state.config = Config{};
    backend_object = &b;
    start_worker();
    b.close_all_request_tabs();
}

// Closes every tab (and frees their models), stops the worker and unpublishes the backend.
inline void stop_sending_backend(backend& b)
{
    b.close_all_request_tabs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed tabs' models
    stop_worker();
    backend_object = nullptr;
}

// Runs the event loop until `done()` holds, or `seconds` pass; whether it held.
template <class Done>
bool run_events_until(Done done, int seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done()) return true;
        QThread::msleep(1);
    }
    return false;
}

}  // namespace tarnwick::test
