// Every log message (from any thread) while it lives.
#pragma once

#include "base/log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::test {

// Records each logged level and message in arrival order while the object lives; copying is
// deleted because the registered sink captures this object's address.
class LogCapture {
public:
    using Line = std::pair<logging::Level, std::string>;

    LogCapture()
    {
        // The sink may run on any thread, so every read and write of lines_ takes mutex_.
        id_ = logging::add_sink([this](logging::Level level, std::string_view message) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(level, std::string(message));
        });
    }
    // Unregisters the sink in the destructor body, before mutex_ and lines_ are destroyed.
    ~LogCapture() { logging::remove_sink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns a copy, so callers can inspect it while new lines keep arriving.
    std::vector<Line> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> messages() const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& line : lines_) out.push_back(line.second);
        return out;
    }
    // Needs both an equal level and an exact, whole-message match; a substring does not count.
    bool contains(logging::Level level, std::string_view message) const
    {
        std::lock_guard lock(mutex_);
        for (const auto& [l, m] : lines_)
            if (l == level && m == message) return true;
        return false;
    }
    bool empty() const
    {
        std::lock_guard lock(mutex_);
        return lines_.empty();
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    int id_ = 0;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace tarnwick::test
