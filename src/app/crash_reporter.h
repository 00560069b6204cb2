// Crash reporting: on a fatal signal a report file is written into the database folder.
// Nothing is uploaded; the DSN is kept only so the options read like a crash reporter's.
#pragma once

#include <string>

namespace tarnwick {

struct CrashReporterOptions {
    std::string dsn;
    std::string database_path;
    std::string environment;
    std::string release;
    bool debug = false;
};

// Creates the database folder and installs the fatal-signal handlers. False, with `error` saying
// what could not be made and why, when either fails.
bool crash_reporter_init(const CrashReporterOptions& options, std::string& error);
// Restores the previous handlers.
void crash_reporter_close();

}  // namespace tarnwick
