/*
 * Installs handlers for fatal signals that write a plain-text report into a folder and then let
 * the signal take its default action. crash_reporter_init checks or makes the folder and builds
 * the report path prefix and header into static buffers. It also loads the unwinder, sets an
 * alternate stack and installs on_fatal_signal for each signal, keeping the previous actions. At
 * crash time, the handler only joins these prepared buffers with the time and process id, writes
 * the report and re-raises. crash_reporter_close puts the previous actions back, and the installed
 * flag makes both calls do nothing when repeated.
 */
#include "app/crash_reporter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

// previous[i] keeps the action fatal_signals[i] had before init, so the two arrays share their
// index.
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int signal_count = sizeof fatal_signals / sizeof fatal_signals[0];

// Everything the handler needs is prepared at init: it may only use async-signal-safe calls.
char report_prefix[4096];
// "release: R\nenvironment: E\n", written first in every report.
char report_header[1024];
struct sigaction previous[signal_count];
bool installed = false;
char alt_stack_memory[64 * 1024];

// Copies text while room is left for the terminator and always terminates, so "abc" at 5 with cap
// 8 keeps "ab" and returns 7; the returned length lets calls chain.
std::size_t append(char* out, std::size_t at, std::size_t cap, const char* text)
{
    while (*text && at + 1 < cap) out[at++] = *text++;
    out[at] = '\0';
    return at;
}

// Digits are collected lowest first and copied back reversed: 305 is gathered as 5, 0, 3 and
// written "305"; the do-while makes 0 give "0".
std::size_t append_number(char* out, std::size_t at, std::size_t cap, unsigned long long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < 24);
    while (n > 0 && at + 1 < cap) out[at++] = digits[--n];
    out[at] = '\0';
    return at;
}

// Loops over partial writes and stops at the first error or zero-byte write, so a report may end
// short.
void write_text(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void on_fatal_signal(int sig)
{
    const int saved_errno = errno;
    // Room for the prefix (at most 4095 bytes), two numbers, a dash and ".txt".
    char path[4200];
    std::size_t at = append(path, 0, sizeof path, report_prefix);
    at = append_number(path, at, sizeof path, static_cast<unsigned long long>(::time(nullptr)));
    at = append(path, at, sizeof path, "-");
    at = append_number(path, at, sizeof path, static_cast<unsigned long long>(::getpid()));
    append(path, at, sizeof path, ".txt");

    // O_EXCL leaves an existing file alone: a second crash of the same process in the same second
    // writes no report.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[64];
        std::size_t n = append(line, 0, sizeof line, "signal: ");
        n = append_number(line, n, sizeof line, static_cast<unsigned long long>(sig));
        append(line, n, sizeof line, "\n");
        write_text(fd, report_header);
        write_text(fd, line);
        write_text(fd, "backtrace:\n");
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // The interrupted code may read errno again if the handler returns.
    errno = saved_errno;
    // The handler was installed with SA_RESETHAND: the default action ends the process
    // once this handler returns (or at once for a re-executed faulting instruction).
    ::raise(sig);
}

}  // namespace

bool crash_reporter_init(const CrashReporterOptions& options, std::string& error)
{
    if (installed) return true;
    const std::string& folder = options.database_path;
    // The 3000-byte limit keeps folder plus "/crash-" well inside report_prefix.
    if (folder.empty() || folder.size() > 3000) {
        error = "the crash report folder's path is empty or too long";
        return false;
    }
    const auto not_made = [&](const std::string& why) {
        error = "cannot make the crash report folder " + folder + ": " + why;
        return false;
    };
    // EEXIST is accepted here; the stat below then checks that the name is a folder.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return not_made(std::strerror(errno));
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return not_made(std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return not_made("a file of that name is in the way");
    // A folder that is there but closed to this user (mode 000, another owner) would take no
    // report when one is due.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write reports into the crash report folder " + folder + ": " + std::strerror(errno);
        return false;
    }

    // A folder "/data/x" gives the prefix "/data/x/crash-".
    std::size_t at = append(report_prefix, 0, sizeof report_prefix, options.database_path.c_str());
    append(report_prefix, at, sizeof report_prefix, "/crash-");
    at = append(report_header, 0, sizeof report_header, "release: ");
    at = append(report_header, at, sizeof report_header, options.release.c_str());
    at = append(report_header, at, sizeof report_header, "\nenvironment: ");
    at = append(report_header, at, sizeof report_header, options.environment.c_str());
    append(report_header, at, sizeof report_header, "\n");

    // Load the unwinder now; doing it inside the handler would allocate.
    void* warm[2];
    ::backtrace(warm, 2);

    stack_t alt{};
    alt.ss_sp = alt_stack_memory;
    alt.ss_size = sizeof alt_stack_memory;
    ::sigaltstack(&alt, nullptr);  // lets the handler run after a stack overflow

    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    // SA_ONSTACK runs the handler on alt_stack_memory; the empty mask blocks no other signal
    // during it.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signal_count; ++i) {
        if (::sigaction(fatal_signals[i], &action, &previous[i]) != 0) {
            error = std::string("cannot handle fatal signals: ") + std::strerror(errno);
            // Only the first i signals were changed, so only those are put back.
            for (int j = 0; j < i; ++j) ::sigaction(fatal_signals[j], &previous[j], nullptr);
            return false;
        }
    }
    installed = true;
    return true;
}

void crash_reporter_close()
{
    // Without a successful init, previous holds nothing worth restoring.
    if (!installed) return;
    for (int i = 0; i < signal_count; ++i) ::sigaction(fatal_signals[i], &previous[i], nullptr);
    installed = false;
}

}  // namespace tarnwick
