// The leveled logger: every message goes to the console and to the log file.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tarnwick::logging {

enum class Level : int { Debug = 0, Info = 10, Warning = 20, Error = 30, Fatal = 40 };

struct Location {
    const char* file;
    int line;
    const char* function;
};

// One complete line: header, UTC stamp, location, message and newline. `colour` wraps the
// header in the level's colour code.
std::string format_line(Level level, const Location& where, std::string_view message, bool colour, std::time_t now);

void log(Level level, const Location& where, std::string_view message);
void logf(Level level, const Location& where, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Opens (truncating, mode 0644) the log file that every later line is written to as well.
bool open_file(const char* path, std::string* error);
void close_file();

// Whether the console colours each stream (decided once, before main runs).
bool stdout_coloured();
bool stderr_coloured();

// Test hook: sinks see every message (after the two outputs) until removed.
using Sink = std::function<void(Level level, std::string_view message)>;
int add_sink(Sink sink);
void remove_sink(int id);

inline void append_part(std::string& out, std::string_view text) { out.append(text); }
inline void append_part(std::string& out, const char* text) { out.append(text ? text : "(null)"); }
inline void append_part(std::string& out, const std::string& text) { out.append(text); }
template <class T>
    requires std::is_arithmetic_v<T>
inline void append_part(std::string& out, T value)
{
    if constexpr (std::is_same_v<T, bool>)
        out.append(value ? "true" : "false");
    else
        out.append(std::to_string(value));
}

// Joins the parts with one blank: log_parts(Error, here, "Failed to parse config:", error).
template <class... Parts>
void log_parts(Level level, const Location& where, const Parts&... parts)
{
    std::string message;
    bool first = true;
    (
        [&] {
            if (!first) message.push_back(' ');
            first = false;
            append_part(message, parts);
        }(),
        ...);
    log(level, where, message);
}

}  // namespace tarnwick::logging

#define TW_HERE ::tarnwick::logging::Location{__FILE__, __LINE__, __func__}
#define LOG_DEBUG(...) ::tarnwick::logging::log_parts(::tarnwick::logging::Level::Debug, TW_HERE, __VA_ARGS__)
#define LOG_INFO(...) ::tarnwick::logging::log_parts(::tarnwick::logging::Level::Info, TW_HERE, __VA_ARGS__)
#define LOG_WARN(...) ::tarnwick::logging::log_parts(::tarnwick::logging::Level::Warning, TW_HERE, __VA_ARGS__)
#define LOG_ERROR(...) ::tarnwick::logging::log_parts(::tarnwick::logging::Level::Error, TW_HERE, __VA_ARGS__)
#define LOG_FATAL(...) ::tarnwick::logging::log_parts(::tarnwick::logging::Level::Fatal, TW_HERE, __VA_ARGS__)
#define LOGF_DEBUG(...) ::tarnwick::logging::logf(::tarnwick::logging::Level::Debug, TW_HERE, __VA_ARGS__)
#define LOGF_INFO(...) ::tarnwick::logging::logf(::tarnwick::logging::Level::Info, TW_HERE, __VA_ARGS__)
#define LOGF_WARN(...) ::tarnwick::logging::logf(::tarnwick::logging::Level::Warning, TW_HERE, __VA_ARGS__)
#define LOGF_ERROR(...) ::tarnwick::logging::logf(::tarnwick::logging::Level::Error, TW_HERE, __VA_ARGS__)
