/*
 * Tests three things: that format_line lays out the level tag, the stamp, the file's base name
 * with line and function, then the message; that the LOG macros join their parts and give each
 * added sink the bare message; and that redirected streams get no colour. The first test sets TZ
 * for the whole process and unsets it at its end.
 */
#include "base/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

using namespace tarnwick::logging;

TEST(LogLine, FormatHeaderStampLocationMessage)
{
    // 2026-12-31 23:59:59 UTC, whatever the local time zone.
    const std::time_t at = 1798761599;
    // Kiritimati is far from UTC, so a stamp taken in local time would show another day; setenv
    // and tzset make the test prove the stamp is UTC.
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    const Location where{"/some/folder/app_state.cpp", 42, "save_config"};
    struct Case {
        Level level;
        bool colour;
        std::string expected;
    };
    // The folders are dropped from the path, and "()" follows the function name.
    const std::string rest = "[2026-12-31 23:59:59] [app_state.cpp:42:save_config()] Failed to save config: disk full\n";
    // Level tags are padded to five characters, and with colour on only the tag and its dashes are
    // wrapped in escape sequences.
    const Case cases[] = {
        {Level::Debug, false, "[DEBUG] --- " + rest},
        {Level::Info, false, "[INFO ] --- " + rest},
        {Level::Warning, false, "[WARN ] --- " + rest},
        {Level::Error, false, "[ERROR] --- " + rest},
        {Level::Fatal, false, "[FATAL] --- " + rest},
        {Level::Debug, true, "\x1b[90m[DEBUG] --- \x1b[0m" + rest},
        {Level::Info, true, "\x1b[0m[INFO ] --- \x1b[0m" + rest},
        {Level::Warning, true, "\x1b[33m[WARN ] --- \x1b[0m" + rest},
        {Level::Error, true, "\x1b[31m[ERROR] --- \x1b[0m" + rest},
        {Level::Fatal, true, "\x1b[31m[FATAL] --- \x1b[0m" + rest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_line(c.level, where, "Failed to save config: disk full", c.colour, at), c.expected);
    unsetenv("TZ");
    tzset();
}

TEST(LogLine, PartsAreJoinedWithOneBlank)
{
    std::vector<std::string> seen;
    // The returned id is kept so the sink can be removed before seen goes out of scope.
    const int sink = add_sink([&](Level, std::string_view message) { seen.emplace_back(message); });
    LOG_ERROR("Failed to parse config:", std::string("unexpected end"), "at", 3);
    // The F variant formats printf-style instead of joining its parts with blanks.
    LOGF_INFO("Successfully loaded configuration from \"%s\"", "/x/config.json");
    remove_sink(sink);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Failed to parse config: unexpected end at 3");
    EXPECT_EQ(seen[1], "Successfully loaded configuration from \"/x/config.json\"");
}

TEST(LogLine, RedirectedConsoleIsNotColoured)
{
    // The test runner's output goes to a pipe or file under CTest.
    if (!isatty(1)) {
        EXPECT_FALSE(stdout_coloured());
    }
    if (!isatty(2)) {
        EXPECT_FALSE(stderr_coloured());
    }
}
