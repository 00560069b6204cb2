// The paths and URLs the file dialogs build: each in its clean form, names kept as typed, and
// a name too long for the file system told before anything is written.
#include "backend/local_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarnwick;

// resolved joins the typed name to the folder and removes "." and ".." and doubled slashes. A
// typed absolute path replaces the folder. ".." at "/" stays at "/". Characters such as "#", "?"
// and "%" are kept as typed, with no decoding, so "x%41" does not become "xA".
TEST(LocalFiles, TypedNamesResolveToCleanPaths)
{
    const LocalFiles files;
    const struct {
        const char* folder;
        const char* typed;
        const char* path;
    } cases[] = {
        {"/home/u/c8", "..", "/home/u"},
        {"/home/u/c8", "./dot", "/home/u/c8/dot"},
        {"/home/u/c8/", "a/../b.json", "/home/u/c8/b.json"},
        {"/home/u", "/tmp//x/./y.json", "/tmp/x/y.json"},
        {"/", "..", "/"},
        {"/", "x", "/x"},
        {"/tmp", "../../../etc", "/etc"},
        {"/home/u", "my export #1 ?2 50%.json", "/home/u/my export #1 ?2 50%.json"},
        {"/home/u", "x%41", "/home/u/x%41"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files.resolved(QString::fromUtf8(c.folder), QString::fromUtf8(c.typed)), QString::fromUtf8(c.path))
            << c.folder << " + " << c.typed;

    // folderOf resolves ".." first, and both a top-level file and "/" itself give "/".
    EXPECT_EQ(files.folderOf("/home/u/x.json"), "/home/u");
    EXPECT_EQ(files.folderOf("/x.json"), "/");
    EXPECT_EQ(files.folderOf("/home/u/c8/.."), "/home");
    EXPECT_EQ(files.folderOf("/"), "/");
    EXPECT_EQ(files.nameOf("/home/u/x #1.json"), "x #1.json");
    // withSuffix adds the suffix only when the last name has no dot. A dot in a folder such as
    // "u.d" does not count, and an empty suffix leaves the path unchanged.
    EXPECT_EQ(files.withSuffix("/home/u/coll", "json"), "/home/u/coll.json");
    EXPECT_EQ(files.withSuffix("/home/u/notes.txt", "json"), "/home/u/notes.txt");
    EXPECT_EQ(files.withSuffix("/home/u.d/coll", "json"), "/home/u.d/coll.json");
    EXPECT_EQ(files.withSuffix("/home/u/coll", ""), "/home/u/coll");
}

TEST(LocalFiles, UrlsCarryEveryCharacterOfThePath)
{
    const LocalFiles files;
    // For each path, urlOf and then pathOf returns the original path, including non-ASCII names
    // and "/".
    for (const char* path : {"/tmp/x#1.json", "/tmp/x%41.json", "/tmp/a?b c.json", "/tmp/ünï ✓.json", "/"}) {
        const QString url = files.urlOf(QString::fromUtf8(path));
        EXPECT_TRUE(url.startsWith("file:///")) << url.toStdString();
        EXPECT_FALSE(url.contains('#') || url.contains('?') || url.contains(' ')) << url.toStdString();
        EXPECT_EQ(files.pathOf(url), QString::fromUtf8(path)) << url.toStdString();
    }
    EXPECT_EQ(files.urlOf("/tmp/x#1.json"), "file:///tmp/x%231.json");
    // pathOf normalises the path and also accepts a bare absolute path. A relative or empty input
    // gives an empty result.
    EXPECT_EQ(files.pathOf("file:///tmp/c8/../x.json"), "/tmp/x.json");
    EXPECT_EQ(files.pathOf("/tmp/./y"), "/tmp/y");  // Qt's own dialog gives typed names as paths
    EXPECT_EQ(files.pathOf("relative/name"), "");
    EXPECT_EQ(files.pathOf(""), "");
}

TEST(LocalFiles, ANameTooLongForTheFileSystemIsToldBeforehand)
{
    const LocalFiles files;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty result means the name is acceptable. Here a 255-character name passes and a
    // 305-character name is refused.
    EXPECT_EQ(files.nameProblem(dir.filePath("short.json")), "");
    EXPECT_EQ(files.nameProblem(dir.filePath(QString(250, 'a') + ".json")), "");
    EXPECT_EQ(files.nameProblem(dir.filePath(QString(300, 'a') + ".json")), "The name is too long for this file system.");
    // 100 characters of three bytes each pass the count of characters but not of bytes.
    EXPECT_EQ(files.nameProblem(dir.filePath(QString(100, QChar(0x2713)))), "The name is too long for this file system.");
}
