// Helpers of the benchmarks that run the backend.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

// A private HOME and working folder, so nothing of the user's is touched; the window system is
// the offscreen one, or with `keep_platform` the one QT_QPA_PLATFORM names when it is set.
inline std::filesystem::path enter_private_home(bool keep_platform = false)
{
    const auto work = std::filesystem::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    ::setenv("HOME", work.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("QT_QPA_PLATFORM", "offscreen", keep_platform ? 0 : 1);
    return work;
}

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
inline long status_kb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// Gives freed memory back to the system and makes the peak resident size start again from the
// current one.
inline void reset_peak()
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The longest gap between ticks of a 4 ms timer on the UI thread while it runs.
class GapMeter {
public:
    GapMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start(4);
    }
    double stop()
    {
        timer_.stop();
        return std::max(longest_, clock_.nsecsElapsed() / 1e6 - last_);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0, longest_ = 0;
};
