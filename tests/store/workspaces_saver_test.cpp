// The saver thread: it writes the newest text it was given, keeps the backup rule, reports
// failures in the log, and writes what is waiting before it stops.
#include "store/workspaces_saver.h"
#include "store_test_support.h"

#include <string>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// A save text given whole, as a save with no kept request texts makes it.
WorkspacesTextParts whole(std::string text)
{
    WorkspacesTextParts parts;
    parts.written = std::move(text);
    return parts;
}

}  // namespace

TEST(WorkspacesSaver, WritesTheNewestTextInOrder)
{
    TempDir dir;
    const std::string path = dir.file("collections.json");
    WorkspacesFileGuard guard;
    WorkspacesSaver saver(guard);
    write_file(path, "text before" + std::string(100000, 'z'));
    for (int i = 0; i < 50; ++i) saver.write_later(path, whole("text " + std::to_string(i) + std::string(100000, 'z')));
    saver.wait();
    EXPECT_EQ(read_file(path), "text 49" + std::string(100000, 'z'));
    // The backup is a whole earlier text, never a mix.
    const std::string backup = read_file(path + ".bak");
    EXPECT_EQ(backup.rfind("text ", 0), 0u);
    EXPECT_EQ(backup.size() - backup.find('z'), 100000u);
    EXPECT_GE(saver.written(), 1u);
    EXPECT_LE(saver.written(), 50u);
    EXPECT_EQ(saver.failed(), 0u);

    // What waits when the saver finishes is written; the saver can start again afterwards.
    saver.write_later(path, whole("last before the end"));
    saver.finish();
    EXPECT_EQ(read_file(path), "last before the end");
    saver.write_later(path, whole("after a restart"));
    saver.wait();
    EXPECT_EQ(read_file(path), "after a restart");
}

TEST(WorkspacesSaver, FailuresAreLoggedAsErrors)
{
    TempDir dir;
    write_file(dir.file("plain"), "x");
    WorkspacesFileGuard guard;
    // Each outcome is told, with the text's number and, for a failure, the logged line, before
    // `wait` returns.
    std::vector<std::string> told;
    WorkspacesSaver saver(guard, [&](std::uint64_t number, bool written, const std::string& failure) {
        told.push_back(std::to_string(number) + (written ? " written" : " failed: " + failure));
    });
    LogCapture log;
    saver.write_later(dir.file("plain/collections.json"), whole("text"), 7);
    saver.wait();
    EXPECT_EQ(saver.failed(), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].first, logging::Level::Error);
    EXPECT_EQ(log.messages()[0], "Failed to save collections: " + dir.file("plain") + ": not a folder");
    saver.write_later(dir.file("collections.json"), whole("text"), 8);
    saver.wait();
    EXPECT_EQ(told, (std::vector<std::string>{"7 failed: " + log.messages()[0], "8 written"}));
}
