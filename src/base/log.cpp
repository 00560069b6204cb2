/*
 * Builds each log line, writes it to stdout (levels below Error) or stderr, copies an uncoloured
 * form to the open log file, then hands the bare message to every registered sink. Console colour
 * is settled once during static initialisation from the environment and each stream's terminal
 * status. One mutex covers the console writes, the log file descriptor and the sink table, so
 * lines from this process's threads are not interleaved.
 */
#include "base/log.h"

#include "base/check.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace tarnwick::logging {
namespace {

// A non-empty NO_COLOR turns colour off; else a non-empty COLORTERM turns it on; else TERM must be
// set, not "dumb", and contain a listed name, e.g. "xterm-256color" matches through "xterm".
bool env_says_colour()
{
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color && *no_color) return false;
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm && *colorterm) return true;
    const char* term = std::getenv("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return false;
    static const char* const colour_terms[] = {"xterm", "screen", "tmux", "rxvt", "linux", "vt100", "color", "ansi", "cygwin", "konsole", "alacritty", "kitty", "wezterm", "foot"};
    for (const char* name : colour_terms)
        if (std::strstr(term, name)) return true;
    return false;
}

// Colour also needs the stream itself to be a terminal, so redirecting stdout to a file leaves
// stderr's colour as it was.
struct ColourCheck {
    bool out;
    bool err;
    ColourCheck()
    {
        const bool env = env_says_colour();
        out = env && isatty(STDOUT_FILENO);
        err = env && isatty(STDERR_FILENO);
    }
};
const ColourCheck colour_check;  // made once, before main runs

std::mutex output_mutex;
int log_fd = -1;
std::map<int, Sink> sinks;
// Ids start at 1 and only increase, so a removed sink's id is not handed out again.
int next_sink_id = 1;

const char* header(Level level)
{
    switch (level) {
    case Level::Debug: return "[DEBUG] --- ";
    case Level::Info: return "[INFO ] --- ";
    case Level::Warning: return "[WARN ] --- ";
    case Level::Error: return "[ERROR] --- ";
    case Level::Fatal: return "[FATAL] --- ";
    }
    return "[?????] --- ";
}

const char* colour_code(Level level)
{
    switch (level) {
    case Level::Debug: return "\x1b[90m";
    case Level::Info: return "\x1b[0m";
    case Level::Warning: return "\x1b[33m";
    case Level::Error:
    case Level::Fatal: return "\x1b[31m";
    }
    return "";
}

const char* base_name(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// write may take only part of the text, so the loop goes on from where it stopped; a call
// interrupted by a signal is retried.
void write_all(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a failed write drops this line on this output
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

bool stdout_coloured() { return colour_check.out; }
bool stderr_coloured() { return colour_check.err; }

std::string format_line(Level level, const Location& where, std::string_view message, bool colour, std::time_t now)
{
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%d-%02d-%02d %02d:%02d:%02d] ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string line;
    line.reserve(64 + message.size());
    if (colour) line.append(colour_code(level));
    line.append(header(level));
    if (colour) line.append("\x1b[0m");
    line.append(stamp);
    line.push_back('[');
    line.append(base_name(where.file));
    line.push_back(':');
    line.append(std::to_string(where.line));
    line.push_back(':');
    line.append(where.function);
    line.append("()] ");
    line.append(message);
    line.push_back('\n');
    return line;
}

void log(Level level, const Location& where, std::string_view message)
{
    const std::time_t now = std::time(nullptr);
    const bool to_err = level >= Level::Error;
    const bool colour = to_err ? colour_check.err : colour_check.out;
    const std::string console = format_line(level, where, message, colour, now);
    // The log file always gets the uncoloured form; when the console is uncoloured the same string
    // serves both.
    const std::string plain = colour ? format_line(level, where, message, false, now) : console;
    std::vector<Sink> to_call;
    {
        std::lock_guard lock(output_mutex);
        write_all(to_err ? STDERR_FILENO : STDOUT_FILENO, console);
        if (log_fd >= 0) write_all(log_fd, plain);
        // Sinks are copied under the lock so they can be called after it is released.
        for (const auto& [id, sink] : sinks) to_call.push_back(sink);
    }
    // Outside the lock: a sink that logs, or adds or removes sinks, would otherwise deadlock on
    // output_mutex held by this thread.
    for (const auto& sink : to_call) sink(level, message);
}

void logf(Level level, const Location& where, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass on a copy only measures, since a va_list is read once; the second writes
    // length characters plus the terminator into the string's buffer. A negative length from a bad
    // format leaves the message empty.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
    va_end(args);
    log(level, where, message);
}

// On success the new descriptor replaces any log file already open, which is closed; on failure
// the old file stays and `error` gets strerror's text.
bool open_file(const char* path, std::string* error)
{
    // Appending: a copy that ends at start because this one runs on the same configuration
    // folder adds its line at the end, and this process's next line goes after it.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    std::lock_guard lock(output_mutex);
    if (log_fd >= 0) ::close(log_fd);
    log_fd = fd;
    return true;
}

// Later lines reach the console and sinks only; a second call changes nothing.
void close_file()
{
    std::lock_guard lock(output_mutex);
    if (log_fd >= 0) ::close(log_fd);
    log_fd = -1;
}

int add_sink(Sink sink)
{
    std::lock_guard lock(output_mutex);
    const int id = next_sink_id++;
    sinks.emplace(id, std::move(sink));
    return id;
}

// An id not in the table is ignored.
void remove_sink(int id)
{
    std::lock_guard lock(output_mutex);
    sinks.erase(id);
}

}  // namespace tarnwick::logging

namespace tarnwick {

// Goes straight to stderr through stdio, not the logger, and flushes first because abort ends the
// process without flushing stdio buffers.
void fail_check(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "%s:%d: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace tarnwick
