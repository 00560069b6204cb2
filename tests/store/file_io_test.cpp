/*
 * These tests check remove_leftover_temporaries. Given a file's path, it deletes the temporaries
 * an interrupted save left beside that file, and beside the file a symlink at that path points to,
 * logging one Info line for each removal and leaving everything else alone.
 */
#include "store/file_io.h"

#include "store_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;

TEST(FileIo, LeftoversOfInterruptedWritesAreRemoved)
{
    // What a save killed half-way leaves beside the file, its backup and a kept unreadable
    // copy, also beside the file that a link points to; everything else stays.
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("conf").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("dotfiles").c_str(), 0700), 0);
    // conf/collections.json is a relative link to dotfiles/real.json, so the cleanup must also
    // look in the folder the link points into.
    ASSERT_EQ(::symlink("../dotfiles/real.json", dir.file("conf/collections.json").c_str()), 0);
    // Each leftover is the file's name, its ".bak" or a kept unreadable copy, followed by ".tmp-"
    // and exactly six letters or digits.
    const std::vector<std::string> leftovers = {
        "conf/collections.json.tmp-a1B2c3",
        "conf/collections.json.bak.tmp-ZZZZZZ",
        "conf/collections.json.unreadable-20261214T061500Z.tmp-000000",
        "conf/collections.json.unreadable-20261214T061500Z-2.tmp-xYz123",
        "dotfiles/real.json.tmp-Q1w2E3",
    };
    // These stay: suffixes of five or seven characters or with a dot, other base names, and a name
    // in the link target's folder that matches the link's name but not the target's.
    const std::vector<std::string> kept = {
        "conf/collections.json.bak",
        "conf/collections.json.unreadable-20261214T061500Z",
        "conf/collections.json.tmp-short",
        "conf/collections.json.tmp-abcdefg",
        "conf/collections.json.tmp-ab.def",
        "conf/collections.json.old.tmp-abcdef",
        "conf/config.json.tmp-abcdef",
        "conf/other.json.tmp-abcdef",
        "dotfiles/collections.json.tmp-abcdef",
        "dotfiles/real.json",
    };
    for (const auto& name : leftovers) write_file(dir.file(name), "x");
    for (const auto& name : kept) write_file(dir.file(name), "x");
    // "folder" is six letters, so this name matches the pattern, but a folder is never removed.
    ASSERT_EQ(::mkdir(dir.file("conf/collections.json.tmp-folder").c_str(), 0700), 0);  // not a file

    LogCapture log;
    remove_leftover_temporaries(dir.file("conf/collections.json"));
    for (const auto& name : leftovers) EXPECT_FALSE(file_exists(dir.file(name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(file_exists(dir.file(name))) << name;
    EXPECT_TRUE(file_exists(dir.file("conf/collections.json.tmp-folder")));
    // Exactly one log line is written per removed leftover.
    ASSERT_EQ(log.lines().size(), leftovers.size());
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.first, logging::Level::Info);
        EXPECT_EQ(line.second.rfind("Removed leftover temporary file \"" + dir.path() + "/", 0), 0u) << line.second;
    }

    // Nothing to remove, or no folder at all: nothing logged.
    log.clear();
    remove_leftover_temporaries(dir.file("conf/collections.json"));
    // A folder that does not exist is neither an error nor logged.
    remove_leftover_temporaries(dir.file("missing/config.json"));
    EXPECT_TRUE(log.lines().empty());
}
