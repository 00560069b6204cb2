// The file dialog's folder listing: what it shows and in which order, a folder that cannot be
// read, and a move to another folder, which never leaves the old folder's entries on show.
#include "models/folder_entries.h"
#include "support/gui_application.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>

using namespace tarnwick;

namespace {

// The program's one application object: the response view's tests beside these need a GUI one.
QCoreApplication& app() { return test::gui_application(); }

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList names(const FolderEntries& model)
{
    QStringList found;
    for (int row = 0; row < model.rowCount(); ++row) found << model.name(row);
    return found;
}

bool wait_ready(const FolderEntries& model)
{
    QElapsedTimer timer;
    timer.start();
    while (model.status() == FolderEntries::Status::Loading && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return model.status() != FolderEntries::Status::Loading;
}

}  // namespace

TEST(FolderEntries, FoldersFirstThenMatchingFilesByNameWithoutRegardToCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("zeta"));
    QDir(dir.path()).mkdir(QStringLiteral("Alpha.txt"));  // a folder passes every filter
    QDir(dir.path()).mkdir(QStringLiteral(".hidden"));
    for (const char* name : {"b.json", "UPPER.JSON", "Mixed.Json", "a.JSON", "notes.txt", ".secret.json", "json", "x.jsonl"})
        touch(dir.filePath(QString::fromUtf8(name)));

    const FolderListing listing = read_folder(dir.path(), {QStringLiteral("*.json")});
    ASSERT_TRUE(listing.readable);
    QStringList shown;
    for (const FolderEntry& entry : listing.entries) shown << entry.name + (entry.folder ? "/" : "");
    EXPECT_EQ(shown, QStringList({"Alpha.txt/", "zeta/", "a.JSON", "b.json", "Mixed.Json", "UPPER.JSON"}));

    EXPECT_EQ(read_folder(dir.path(), {}).entries.size(), 9u);  // no filter: every entry but the hidden ones
}

TEST(FolderEntries, AFolderThatCannotBeReadSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(read_folder(dir.filePath(QStringLiteral("missing")), {}).readable);

    const QString closed = dir.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("closed")));
    touch(closed + QStringLiteral("/inside.json"));
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::Permissions()));
    if (DIR* opened = ::opendir(QFile::encodeName(closed).constData())) {
        ::closedir(opened);
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "this user reads folders whatever their mode (root)";
    }
    const FolderListing listing = read_folder(closed, {});
    EXPECT_FALSE(listing.readable);
    EXPECT_TRUE(listing.entries.empty());

    FolderEntries model;
    model.setFolder(closed);
    ASSERT_TRUE(wait_ready(model));
    EXPECT_EQ(model.status(), FolderEntries::Status::Unreadable);
    EXPECT_EQ(model.rowCount(), 0);
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// From the moment the folder changes the old entries are gone; only the last folder asked for
// is ever published, however the listings cross.
TEST(FolderEntries, AMoveShowsNothingUntilTheNewFolderIsRead)
{
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    for (const char* name : {"one", "two", "three"}) root.mkdir(QString::fromUtf8(name));
    touch(dir.filePath(QStringLiteral("one/casea.json")));
    for (int i = 0; i < 3000; ++i) touch(dir.filePath(QStringLiteral("two/file%1.json").arg(i)));
    touch(dir.filePath(QStringLiteral("three/last.json")));

    FolderEntries model;
    model.setNameFilters({QStringLiteral("*.json")});
    model.setFolder(dir.filePath(QStringLiteral("one")));
    ASSERT_TRUE(wait_ready(model));
    EXPECT_EQ(names(model), QStringList{"casea.json"});
    EXPECT_EQ(model.path(0), dir.filePath(QStringLiteral("one/casea.json")));

    model.setFolder(dir.filePath(QStringLiteral("two")));
    EXPECT_EQ(model.status(), FolderEntries::Status::Loading);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.name(0), QString());
    model.setFolder(dir.filePath(QStringLiteral("three")));
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(wait_ready(model));
    EXPECT_EQ(model.status(), FolderEntries::Status::Ready);
    EXPECT_EQ(names(model), QStringList{"last.json"});
    // Nothing of the folders left on the way arrives later.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(names(model), QStringList{"last.json"});

    // A model let go while it reads waits for its reader.
    auto reading = std::make_unique<FolderEntries>();
    reading->setFolder(dir.filePath(QStringLiteral("two")));
    reading.reset();
    QCoreApplication::processEvents();
}

TEST(FolderEntries, NextMatchGoesRoundFromTheRowGiven)
{
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"apple", "Avocado", "banana", "apricot", "cherry"}) touch(dir.filePath(QString::fromUtf8(name)));
    FolderEntries model;
    model.setFolder(dir.path());
    ASSERT_TRUE(wait_ready(model));
    ASSERT_EQ(names(model), QStringList({"apple", "apricot", "Avocado", "banana", "cherry"}));
    const struct {
        const char* prefix;
        int from;
        int row;
    } cases[] = {
        {"a", 0, 0}, {"a", 1, 1}, {"a", 3, 0}, {"A", 2, 2}, {"av", 0, 2}, {"APR", 4, 1},
        {"c", 0, 4}, {"b", 4, 3}, {"z", 0, -1}, {"", 0, -1}, {"a", 99, 0}, {"a", -5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.nextMatch(QString::fromUtf8(c.prefix), c.from), c.row) << c.prefix << " from " << c.from;
}
