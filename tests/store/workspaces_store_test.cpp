/*
 * Tests for loading and saving the workspaces file (and, in some cases, the config file beside
 * it). They cover the result status for missing, loaded, failed and pathless files, migration from
 * versions 0 and 1, the `.bak` backup kept on each save, and how a file that failed to load is set
 * aside on the next save. They also cover files kept as symbolic links, the configuration folder
 * taken from the environment, and very deep collection trees. Most tests load before they save,
 * because the guard filled in by the load decides whether the save backs up the file or sets it
 * aside.
 */
#include "store/workspaces_store.h"

#include "store/config.h"
#include "store/workspaces_json.h"
#include "store_test_support.h"
#include "support/named_pipe.h"

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/sysmacros.h>  // makedev
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const std::string auth_json =
    R"({"type":0,"basic_username":"","basic_password":"","bearer_token":"","bearer_prefix":"","api_key_key":"","api_key_value":"","api_key_add_to":0})";

// Bundles the state that load_workspaces fills and save_workspaces reads for one file path, with
// one guard shared by both calls so a save sees how the preceding load on the same Session ended.
struct Session {
    std::string path;
    CollectionArena arena;
    HashState hash;
    std::vector<Workspace> workspaces;
    // An index into workspaces, not a workspace id: the file holds ids such as 22 or 7, while the
    // tests expect 1 or 0 here.
    std::int64_t active = 0;
    // Default-constructed for each Session, so a new Session starts with no record of an earlier
    // failed load.
    WorkspacesFileGuard guard;

    explicit Session(std::string p) : path(std::move(p)) {}
    WorkspacesLoadResult load() { return load_workspaces(path, arena, hash, workspaces, active, guard); }
    // With server true, the save writes and logs nothing and still returns true (see
    // SaveFailuresAreReported).
    bool save(bool server = false) { return save_workspaces(path, workspaces, active, server, guard); }
};

// The one informational line a clean load logs, with the path in double quotes.
std::string loaded_line(const std::string& path) { return "Successfully loaded workspaces from \"" + path + "\""; }

// Finds set-aside files, whose names end in a varying suffix; rfind with position 0 only matches
// at the start, so this is a prefix test.
std::vector<std::string> names_starting(const std::string& dir, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& name : list_dir(dir))
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    return out;
}

}  // namespace

// A missing file is not an error: the status is Missing, nothing is logged, and the load does not
// create the missing tarnwick folder.
TEST(WorkspacesStore, FirstStartWithoutFile)
{
    TempDir dir;
    Session s(dir.file("tarnwick/collections.json"));
    LogCapture log;
    const auto result = s.load();
    EXPECT_EQ(result.status, WorkspacesLoadStatus::Missing);
    EXPECT_TRUE(s.workspaces.empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(file_exists(dir.file("tarnwick")));
}

TEST(WorkspacesStore, LoadsVersionTwoAndSavesWithBackup)
{
    TempDir dir;
    Session s(dir.file("collections.json"));
    const std::string rich = testdata("rich.json");
    write_file(s.path, rich);
    LogCapture log;
    const auto result = s.load();
    ASSERT_EQ(result.status, WorkspacesLoadStatus::Loaded);
    EXPECT_FALSE(result.migrated);
    EXPECT_EQ(log.messages(), std::vector<std::string>{loaded_line(s.path)});
    ASSERT_EQ(s.workspaces.size(), 2u);
    EXPECT_EQ(s.active, 1);  // "active_workspace_id" 22 is the second workspace

    // After a change, the first save copies the file exactly as it was loaded into the backup,
    // byte for byte.
    s.workspaces[0].name.set("Renamed");
    ASSERT_TRUE(s.save());
    EXPECT_EQ(read_file(s.path + ".bak"), rich);
    const std::string saved = read_file(s.path);
    EXPECT_NE(saved.find("\"name\":\"Renamed\""), std::string::npos);
    EXPECT_EQ(file_mode(s.path), 0600u);
    EXPECT_EQ(file_mode(s.path + ".bak"), 0600u);
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"collections.json", "collections.json.bak"}));  // no temporary left

    // A second save rotates the backup, so it now holds what the first save wrote rather than the
    // original.
    ASSERT_TRUE(s.save());
    EXPECT_EQ(read_file(s.path + ".bak"), saved);  // the backup holds the file before the latest save
}

TEST(WorkspacesStore, UnmatchedActiveIdKeepsTheIndex)
{
    TempDir dir;
    Session s(dir.file("collections.json"));
    std::string text = testdata("golden.json");
    // Replaces all 23 characters of "active_workspace_id":7 (21 for the quoted key, one for the
    // colon and one for the digit), so the id becomes 8 and matches no workspace.
    text.replace(text.find("\"active_workspace_id\":7"), 23, "\"active_workspace_id\":8");
    write_file(s.path, text);
    ASSERT_EQ(s.load().status, WorkspacesLoadStatus::Loaded);
    // With no workspace of id 8, the index stays 0; the save then writes the id of workspace 0, 7
    // again, and the output equals the untouched golden file.
    EXPECT_EQ(s.active, 0);
    ASSERT_TRUE(s.save());
    EXPECT_EQ(read_file(s.path), testdata("golden.json"));  // the id written is that of the workspace at the index
}

TEST(WorkspacesStore, MigratesVersionZero)
{
    TempDir dir;
    Session s(dir.file("collections.json"));
    // A bare list of collections that ends in a line comment.
    const std::string old = "[{\"id\":9,\"name\":\"Old\",\"requests\":[{\"id\":1,\"name\":\"R\",\"method\":\"get\",\"url\":\"u\","
                            "\"collection_id\":9}],\"children\":[]}] // exported";
    write_file(s.path, old);
    LogCapture log;
    const auto result = s.load();
    ASSERT_EQ(result.status, WorkspacesLoadStatus::Loaded);
    EXPECT_TRUE(result.migrated);
    EXPECT_EQ(result.found_version, 0);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"Migrated local workspaces schema from v0 to v2", loaded_line(s.path)}));
    ASSERT_EQ(s.workspaces.size(), 1u);
    // Migration wraps the bare list in a single new workspace with this name and no selected
    // environment.
    EXPECT_EQ(s.workspaces[0].name.view(), "Personal Workspace");
    EXPECT_EQ(s.workspaces[0].selected_environment_id, 0);
    EXPECT_EQ(selected_environment(s.workspaces[0]), nullptr);
    ASSERT_EQ(s.workspaces[0].collections.size(), 1u);
    // Each loaded request points back to the collection that holds it.
    EXPECT_EQ(s.workspaces[0].collections[0]->requests[0].collection, s.workspaces[0].collections[0]);

    // A migrating load saves at once: the backup holds the version-0 text, the file now holds
    // version 2, and the active id written is that of the new workspace.
    EXPECT_EQ(read_file(s.path + ".bak"), old);
    std::int64_t version = -1;
    EXPECT_TRUE(detect_workspaces_schema_version(read_file(s.path), version));
    EXPECT_EQ(version, 2);
    EXPECT_NE(read_file(s.path).find("\"active_workspace_id\":" + std::to_string(s.workspaces[0].id)), std::string::npos);
}

TEST(WorkspacesStore, MigratesVersionOneFormFields)
{
    TempDir dir;
    Session s(dir.file("collections.json"));
    // Builds a version-1 request with the given body type and two structured fields, the first
    // marked as a file and the second not.
    const auto request = [](int id, int body_type) {
        return "{\"id\":" + std::to_string(id) + ",\"name\":\"R\",\"method\":\"POST\",\"url\":\"u\",\"body\":{\"type\":" +
               std::to_string(body_type) +
               ",\"text\":\"\",\"structured\":[{\"id\":1,\"key\":\"f\",\"value\":\"/tmp/up.bin\",\"is_file\":true},"
               "{\"id\":2,\"key\":\"t\",\"value\":\"plain\",\"is_file\":false}],\"file\":\"\"}}";
    };
    // A root collection with request 1 of body type 5 and request 2 of body type 6, plus a child
    // collection with request 3 of body type 5, so the checks reach both body types and a nested
    // collection.
    const std::string old = "{\"schema_version\":1,\"collections\":[{\"id\":9,\"name\":\"Old\",\"requests\":[" + request(1, 5) + "," +
                            request(2, 6) + "],\"children\":[{\"id\":10,\"name\":\"Child\",\"requests\":[" + request(3, 5) +
                            "],\"children\":[]}]}]}";
    write_file(s.path, old);
    LogCapture log;
    ASSERT_EQ(s.load().status, WorkspacesLoadStatus::Loaded);
    EXPECT_EQ(log.messages().at(0), "Migrated local workspaces schema from v1 to v2");
    const Collection* root = s.workspaces.at(0).collections.at(0);
    const auto& form = root->requests[0].body.structured;
    // Under body type 5, a field marked is_file has its value moved into file_paths and its value
    // emptied; under type 6 below, the value stays and file_paths stays empty.
    EXPECT_EQ(form[0].file_paths, std::vector<std::string>{"/tmp/up.bin"});
    EXPECT_TRUE(form[0].value.empty());
    EXPECT_EQ(form[1].value.view(), "plain");  // not a file field
    const auto& urlencoded = root->requests[1].body.structured;
    EXPECT_EQ(urlencoded[0].value.view(), "/tmp/up.bin");
    EXPECT_TRUE(urlencoded[0].file_paths.empty());
    // first is the first child collection, so migration also rewrites requests in nested
    // collections.
    EXPECT_EQ(root->first->requests[0].body.structured[0].file_paths, std::vector<std::string>{"/tmp/up.bin"});
    EXPECT_EQ(read_file(s.path + ".bak"), old);
}

TEST(WorkspacesStore, FileThatFailedToLoadIsNeverOverwritten)
{
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::string> load_log;
    };
    const std::string golden = testdata("golden.json");
    // Each text fails to load for a different reason: a version that is too new, a negative
    // version, a cut-off file, no version at all, or a bad record in version 2 or version 1.
    // load_log is checked only for cases whose names do not contain "record error".
    const Case cases[] = {
        {"schema version 3", R"({"schema_version":3,"future":[]})", {}},
        {"negative schema version", R"({"schema_version":-1})", {}},
        {"truncated", golden.substr(0, golden.size() / 2), {"Failed to detect local workspaces schema version"}},
        {"no schema version", R"({"workspaces":[]})", {"Failed to detect local workspaces schema version"}},
        {"record error", R"({"schema_version":2,"active_workspace_id":1,"workspaces":[{"name":"no id","collections":[]}]})", {}},
        {"version 1 record error", R"({"schema_version":1,"collections":[{"id":1}]})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Session s(dir.file("collections.json"));
        write_file(s.path, c.text);
        // The backup must survive a failed load and the saves after it; the file is set aside
        // under a new name instead of over the backup.
        write_file(s.path + ".bak", golden);  // a good backup from an earlier session
        LogCapture log;
        const auto result = s.load();
        EXPECT_EQ(result.status, WorkspacesLoadStatus::Failed);
        EXPECT_TRUE(s.workspaces.empty());
        EXPECT_EQ(read_file(s.path), c.text);  // the load changes nothing
        // Matches both "record error" and "version 1 record error". Their messages are not fixed
        // here; the test only checks that they do not quote file content.
        if (c.name.find("record error") != std::string::npos) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].first, logging::Level::Error);
            EXPECT_EQ(log.messages()[0].find("\"no id\""), std::string::npos);  // content is never quoted
        } else {
            EXPECT_EQ(log.messages(), c.load_log);
        }

        // The session goes on with a new workspace and saves.
        Workspace workspace;
        workspace.id = 77;
        workspace.name.set("New");
        s.workspaces.push_back(std::move(workspace));
        log.clear();
        // The first save after a failed load moves the unread file to a name with the unreadable-
        // prefix and a suffix, writes the new file, and logs one error that names where the old
        // file went.
        ASSERT_TRUE(s.save());
        const auto aside = names_starting(dir.path(), "collections.json.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        // Only the length is compared, since the suffix differs on each run; the literal just
        // gives the expected length.
        EXPECT_EQ(aside[0].size(), std::string("collections.json.unreadable-20261214T061500Z").size());
        EXPECT_EQ(read_file(dir.file(aside[0])), c.text);
        EXPECT_EQ(read_file(s.path + ".bak"), golden);
        EXPECT_NE(read_file(s.path).find("\"id\":77"), std::string::npos);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].first, logging::Level::Error);
        EXPECT_NE(log.messages()[0].find(dir.file(aside[0])), std::string::npos);

        // Later saves back up the new file as usual.
        ASSERT_TRUE(s.save());
        EXPECT_EQ(names_starting(dir.path(), "collections.json.unreadable-").size(), 1u);
        EXPECT_NE(read_file(s.path + ".bak").find("\"id\":77"), std::string::npos);
    }
}

// A named pipe in place of either file is unreadable at once (nothing waits for a writer), and
// is set aside before the first save writes the file anew.
TEST(WorkspacesStore, NamedPipesInPlaceOfTheFilesAreUnreadable)
{
    // The load and save callables let a single loop run the same pipe checks against both the
    // config file and the workspaces file.
    struct Case {
        std::string file;
        std::string logged;
        std::function<void(const std::string&)> load;
        std::function<bool(const std::string&)> save;
    };
    Config config;
    ConfigFileGuard config_guard;
    // Kept outside the cases so that the save callable uses the Session the load callable made.
    std::unique_ptr<Session> session;
    const Case cases[] = {
        {"config.json", "Failed to load configuration file: ",
         [&](const std::string& path) { EXPECT_TRUE(load_config(path, config, config_guard)); },
         [&](const std::string& path) { return save_config(path, config, config_guard); }},
        {"collections.json", "Failed to load local workspaces: ",
         [&](const std::string& path) {
             session = std::make_unique<Session>(path);
             EXPECT_EQ(session->load().status, WorkspacesLoadStatus::Failed);
         },
         [&](const std::string&) { return session->save(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string path = dir.file(c.file);
        NamedPipe pipe(path);
        ASSERT_TRUE(pipe.made());
        LogCapture log;
        // The wrapper checks that the load returns on its own. Note that the config load still
        // returns true (see the case above) while logging the failure.
        EXPECT_TRUE(pipe.returns_without_writer([&] { c.load(path); }));
        EXPECT_EQ(log.messages(), std::vector<std::string>{c.logged + "cannot read " + path + ": not a regular file"});

        // The save is wrapped too, since it deals with the pipe when it sets the path aside.
        ASSERT_TRUE(pipe.returns_without_writer([&] { EXPECT_TRUE(c.save(path)); }));
        EXPECT_EQ(names_starting(dir.path(), c.file + ".unreadable-").size(), 1u);
        // The save leaves a new regular file with content where the pipe was.
        EXPECT_FALSE(read_file(path).empty());
    }
}

// Either file kept as a link to something that is not a regular file (a named pipe, a folder,
// a device as with a link to /dev/null) outside the configuration folder, whether the link was
// there at the load or was put in the file's place after a clean load: no save moves, renames
// or writes what the link leads to. The save fails, says why, and the link stays.
TEST(WorkspacesStore, LinksToWhatIsNotAFileAreLeftAlone)
{
    struct File {
        std::string name;
        std::string failure;
        // The config case counts a load as clean when no set-aside is pending in its guard.
        std::function<bool(const std::string&)> load;  // whether the file loaded cleanly (a missing one does)
        std::function<bool(const std::string&, std::string&)> save;
    };
    Config config;
    ConfigFileGuard config_guard;
    std::unique_ptr<Session> session;
    const File files[] = {
        {"config.json", "Failed to save config: ",
         [&](const std::string& path) {
             // Resets the config guard for each case so a set-aside pending from an earlier case
             // cannot carry over.
             config_guard = {};
             EXPECT_TRUE(load_config(path, config, config_guard));
             return !config_guard.set_aside_pending;
         },
         [&](const std::string& path, std::string& failure) { return save_config(path, config, config_guard, &failure); }},
        {"collections.json", "Failed to save collections: ",
         [&](const std::string& path) {
             session = std::make_unique<Session>(path);
             const bool clean = session->load().status != WorkspacesLoadStatus::Failed;
             session->workspaces.emplace_back().id = 5;
             return clean;
         },
         [&](const std::string& path, std::string& failure) {
             // Writes a fixed text through the file layer with the session's guard, so the check
             // reaches the link handling and the failure message directly.
             return write_workspaces_file(path, "{}", session->guard, &failure);
         }},
    };
    // The device is one made here (as /dev/null is made), so no test can move a system file.
    const std::vector<std::string> targets = {"pipe", "folder", "device"};
    // A case that cannot be made here is left out, and the test is then reported skipped (failed
    // when another case failed).
    std::string not_made;
    for (const auto& file : files) {
        for (const auto& target_kind : targets) {
            for (const bool linked_after_load : {false, true}) {
                SCOPED_TRACE(file.name + " linked to a " + target_kind + (linked_after_load ? " after a clean load" : ""));
                TempDir dir;
                // tarnwick stands in for the configuration folder; elsewhere holds the link target
                // outside it.
                ASSERT_EQ(::mkdir(dir.file("tarnwick").c_str(), 0700), 0);
                ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0700), 0);
                const std::string target = dir.file("elsewhere/" + target_kind);
                std::unique_ptr<NamedPipe> pipe;
                if (target_kind == "pipe") {
                    pipe = std::make_unique<NamedPipe>(target);
                    ASSERT_TRUE(pipe->made());
                } else if (target_kind == "folder") {
                    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
                } else if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                    not_made += " " + file.name + " linked to a device" + (linked_after_load ? " after a clean load;" : ";");
                    continue;
                }
                // The target's inode and mode are recorded before the saves, to show afterwards
                // that it was neither replaced nor changed.
                struct stat before {};
                ASSERT_EQ(::lstat(target.c_str(), &before), 0);
                const std::string path = dir.file("tarnwick/" + file.name);

                LogCapture log;
                // The order matters. After a clean load, the load happens while the file is
                // missing and the link appears later. Otherwise the link is in place first and the
                // load fails.
                const auto load_and_save_twice = [&] {
                    if (linked_after_load) {
                        EXPECT_TRUE(file.load(path));
                    }
                    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
                    if (!linked_after_load) {
                        EXPECT_FALSE(file.load(path));
                    }
                    // Two saves show that the first failed save left the guard in a state where
                    // the second also fails the same way instead of acting on the target.
                    for (int save = 0; save < 2; ++save) {
                        std::string failure;
                        EXPECT_FALSE(file.save(path, failure));
                        // When the link was present at the load, the message is exact. After a
                        // clean load, only its ending is fixed.
                        if (!linked_after_load) {
                            EXPECT_EQ(failure, file.failure + "the link leads to " + target + ", which is not a regular file");
                        } else {
                            // The collections' save may stop already at its backup, which reads the file first.
                            EXPECT_TRUE(failure.ends_with("not a regular file")) << failure;
                        }
                    }
                };
                // With a pipe as the target, the whole sequence runs in the wrapper, so anything
                // that opened the pipe and waited for a writer would show up as a failure.
                if (pipe)
                    EXPECT_TRUE(pipe->returns_without_writer(load_and_save_twice));
                else
                    load_and_save_twice();

                struct stat after {};
                ASSERT_EQ(::lstat(target.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_mode, before.st_mode);
                // elsewhere holds only the target, so no backup, temporary or set-aside file was
                // made beside it.
                EXPECT_EQ(list_dir(dir.file("elsewhere")), std::vector<std::string>{target_kind});
                struct stat link {};
                ASSERT_EQ(::lstat(path.c_str(), &link), 0);
                EXPECT_TRUE(S_ISLNK(link.st_mode));
                // tarnwick holds only the link, so no backup, temporary or set-aside file was made
                // beside it either.
                EXPECT_EQ(list_dir(dir.file("tarnwick")), std::vector<std::string>{file.name});
                if (target_kind == "folder") {
                    EXPECT_TRUE(list_dir(target).empty());
                }
            }
        }
    }
    // Skipping only after all the loops lets every case that can be made run first; a failure in
    // any of them is still reported as a failure.
    if (!not_made.empty()) GTEST_SKIP() << "no device can be made here; not run:" << not_made;
}

TEST(WorkspacesStore, SaveCreatesThePrivateFolder)
{
    TempDir dir;
    Session s(dir.file("config/tarnwick/collections.json"));
    // One default workspace with id 3. Index 0 becomes active_workspace_id 3, and the default
    // selected environment is written as -1.
    s.workspaces.emplace_back();
    s.workspaces[0].id = 3;
    ASSERT_TRUE(s.save());
    EXPECT_EQ(file_mode(dir.file("config/tarnwick")), 0700u);
    EXPECT_EQ(file_mode(s.path), 0600u);
    EXPECT_FALSE(file_exists(s.path + ".bak"));  // nothing to back up yet
    EXPECT_EQ(read_file(s.path),
              R"({"schema_version":2,"active_workspace_id":3,"workspaces":[{"id":3,"name":"","collections":[],"environments":[],"selected_environment_id":-1}]})");
}

TEST(WorkspacesStore, SaveFailuresAreReported)
{
    TempDir dir;
    {
        // With a server instance active nothing is written.
        Session s(dir.file("collections.json"));
        s.workspaces.emplace_back();
        LogCapture log;
        // A server instance returns success without touching the disk or the log.
        EXPECT_TRUE(s.save(true));
        EXPECT_FALSE(file_exists(s.path));
        EXPECT_TRUE(log.lines().empty());
    }
    {
        // The folder cannot exist: its parent is a regular file.
        write_file(dir.file("plain"), "x");
        Session s(dir.file("plain/tarnwick/collections.json"));
        LogCapture log;
        // Creating the folder fails, so the save returns false and logs exactly one line with the
        // collections prefix.
        EXPECT_FALSE(s.save());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.messages()[0].rfind("Failed to save collections: ", 0), 0u);
    }
    {
        // No backup can be made (it cannot be written, or the previous file cannot be read):
        // neither file changes. The log names the backup step; the user is told that the
        // collections were not saved, with the reason.
        struct Case {
            const char* what;
            std::function<void(const std::string& path)> prepare;
            std::function<std::string(const std::string& path)> reason;
        };
        // In the first case the backup path is a non-empty folder, so replacing it fails. In the
        // second the previous file is a FIFO, so it cannot be read to back up.
        const Case cases[] = {
            {"backup a folder",
             [](const std::string& p) {
                 write_file(p, "old");
                 ASSERT_EQ(::mkdir((p + ".bak").c_str(), 0700), 0);
                 write_file(p + ".bak/keep", "");
             },
             [](const std::string& p) { return "cannot replace " + p + ".bak: Is a directory"; }},
            {"previous file not readable", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
             [](const std::string& p) { return "cannot read " + p + ": not a regular file"; }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            TempDir other;
            const std::string path = other.file("collections.json");
            c.prepare(path);
            // The listing taken before is compared with the one after, so the failing write
            // neither adds nor removes any name.
            const auto before = list_dir(other.path());
            WorkspacesFileGuard guard;
            LogCapture log;
            std::string failure;
            EXPECT_FALSE(write_workspaces_file(path, "new", guard, &failure));
            EXPECT_EQ(list_dir(other.path()), before);
            // Only the first case has an old file to compare; in the FIFO case no .bak exists.
            if (file_exists(path + ".bak")) {
                EXPECT_EQ(read_file(path), "old");
            }
            // The log names the backup step, while the failure text handed back to the caller
            // names the save and gives the same reason.
            EXPECT_EQ(log.messages(), std::vector<std::string>{"Failed to save collections backup: " + c.reason(path)});
            EXPECT_EQ(failure, "Failed to save collections: the previous file could not be backed up: " + c.reason(path));
        }
    }
}

TEST(WorkspacesStore, PathFromTheConfigurationFolder)
{
    TempDir dir;
    // The value is copied because setenv may invalidate the pointer getenv returned.
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old_xdg ? old_xdg : "";
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    CollectionArena arena;
    HashState hash;
    std::vector<Workspace> workspaces(1);
    std::int64_t active = 0;
    WorkspacesFileGuard guard;
    // The overloads without a path build it from XDG_CONFIG_HOME as tarnwick/collections.json, and
    // the save creates that folder.
    EXPECT_TRUE(save_workspaces(workspaces, active, false, guard));
    EXPECT_TRUE(file_exists(dir.file("tarnwick/collections.json")));
    workspaces.clear();
    EXPECT_EQ(load_workspaces(arena, hash, workspaces, active, guard).status, WorkspacesLoadStatus::Loaded);
    EXPECT_EQ(workspaces.size(), 1u);
    // Restores the variable, or removes it if it was unset before.
    if (old_xdg)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST(WorkspacesStore, UnknownConfigurationFolder)
{
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    // Both variables are unset so no configuration folder can be found; their old values are kept
    // to restore at the end.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value != nullptr, value ? value : ""});
        ::unsetenv(name);
    }
    const std::string no_folder = "Failed to get user's config directory: HOME is not set";
    CollectionArena arena;
    HashState hash;
    std::vector<Workspace> workspaces(1);
    std::int64_t active = 0;
    WorkspacesFileGuard guard;
    Config config;
    ConfigFileGuard config_guard;
    LogCapture log;

    // A save with no folder fails and logs two lines: why the folder is unknown, then that the
    // path could not be found.
    EXPECT_FALSE(save_workspaces(workspaces, active, false, guard));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{no_folder, "Failed to retrieve local collections path"}));
    log.clear();
    // A server instance returns before the path is looked up, so nothing is logged.
    EXPECT_TRUE(save_workspaces(workspaces, active, true, guard));  // a server instance: nothing to do
    EXPECT_TRUE(log.lines().empty());
    // The load reports NoPath and still leaves workspaces empty, although it held one workspace
    // before.
    EXPECT_EQ(load_workspaces(arena, hash, workspaces, active, guard).status, WorkspacesLoadStatus::NoPath);
    EXPECT_TRUE(workspaces.empty());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{no_folder, "Failed to retrieve local workspaces path"}));
    log.clear();
    EXPECT_FALSE(save_config(config, config_guard));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{no_folder, "Failed to retrieve config path"}));
    log.clear();
    // Unlike its save, the config load returns true when the folder is unknown and logs only the
    // folder line.
    EXPECT_TRUE(load_config(config, config_guard));  // the workspaces load is still attempted
    EXPECT_EQ(log.messages(), std::vector<std::string>{no_folder});

    // Only variables that were set before are restored; the others stay unset.
    for (const auto& s : saved)
        if (s.set) ::setenv(s.name, s.value.c_str(), 1);
}

TEST(WorkspacesStore, LinkedFilesStayLinks)
{
    // Both files kept in a dotfiles folder and linked into the configuration folder, one by
    // a relative link, one through a chain of two links.
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("dotfiles").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("tarnwick").c_str(), 0700), 0);
    const std::string rich = testdata("rich.json");
    write_file(dir.file("dotfiles/collections.json"), rich);
    write_file(dir.file("dotfiles/config.json"), "{}");
    // A relative link is resolved from the link's own folder, tarnwick, so it reaches
    // dotfiles/collections.json.
    ASSERT_EQ(::symlink("../dotfiles/collections.json", dir.file("tarnwick/collections.json").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("dotfiles/config.json").c_str(), dir.file("dotfiles/config-link").c_str()), 0);
    // The chain runs from tarnwick/config.json to dotfiles/config-link and then to
    // dotfiles/config.json.
    ASSERT_EQ(::symlink(dir.file("dotfiles/config-link").c_str(), dir.file("tarnwick/config.json").c_str()), 0);
    const auto is_link = [](const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    };

    Session s(dir.file("tarnwick/collections.json"));
    ASSERT_EQ(s.load().status, WorkspacesLoadStatus::Loaded);
    s.workspaces[0].name.set("Renamed");
    ASSERT_TRUE(s.save());
    Config config;
    config.theme = Theme::Dark;
    ConfigFileGuard guard;
    ASSERT_TRUE(save_config(dir.file("tarnwick/config.json"), config, guard));

    EXPECT_TRUE(is_link(dir.file("tarnwick/collections.json")));
    EXPECT_TRUE(is_link(dir.file("tarnwick/config.json")));
    EXPECT_TRUE(is_link(dir.file("dotfiles/config-link")));
    EXPECT_NE(read_file(dir.file("dotfiles/collections.json")).find("\"name\":\"Renamed\""), std::string::npos);
    EXPECT_EQ(read_file(dir.file("dotfiles/config.json")), config_to_json(config));
    // The 0600 mode is applied to the files the links lead to.
    EXPECT_EQ(file_mode(dir.file("dotfiles/collections.json")), 0600u);
    EXPECT_EQ(file_mode(dir.file("dotfiles/config.json")), 0600u);
    // The backup is a file of its own beside the link; no temporary file is left anywhere.
    EXPECT_FALSE(is_link(dir.file("tarnwick/collections.json.bak")));
    EXPECT_EQ(read_file(dir.file("tarnwick/collections.json.bak")), rich);
    EXPECT_EQ(list_dir(dir.file("tarnwick")), (std::vector<std::string>{"collections.json", "collections.json.bak", "config.json"}));
    EXPECT_EQ(list_dir(dir.file("dotfiles")), (std::vector<std::string>{"collections.json", "config-link", "config.json"}));

    // A link to a file not made yet: the file is made where the link points.
    ASSERT_EQ(::unlink(dir.file("dotfiles/config.json").c_str()), 0);
    // The save follows both links and creates the missing target in dotfiles.
    ASSERT_TRUE(save_config(dir.file("tarnwick/config.json"), config, guard));
    EXPECT_TRUE(is_link(dir.file("tarnwick/config.json")));
    EXPECT_EQ(read_file(dir.file("dotfiles/config.json")), config_to_json(config));

    // A linked file that failed to load is kept beside the file it points to; the link stays.
    write_file(dir.file("dotfiles/collections.json"), "{broken");
    // A new Session, so its guard starts fresh and records this failed load.
    Session broken(dir.file("tarnwick/collections.json"));
    EXPECT_EQ(broken.load().status, WorkspacesLoadStatus::Failed);
    broken.workspaces.emplace_back().id = 4;
    // The set-aside file goes into dotfiles beside the target, not into tarnwick beside the link.
    ASSERT_TRUE(broken.save());
    EXPECT_TRUE(is_link(dir.file("tarnwick/collections.json")));
    const auto aside = names_starting(dir.file("dotfiles"), "collections.json.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(dir.file("dotfiles/" + aside[0])), "{broken");
    EXPECT_NE(read_file(dir.file("dotfiles/collections.json")).find("\"id\":4"), std::string::npos);

    // Links in a loop fail the save; nothing is written.
    ASSERT_EQ(::unlink(dir.file("dotfiles/config-link").c_str()), 0);
    // The links now form a loop: config-link leads to tarnwick/config.json, which leads back to
    // config-link.
    ASSERT_EQ(::symlink(dir.file("tarnwick/config.json").c_str(), dir.file("dotfiles/config-link").c_str()), 0);
    LogCapture log;
    EXPECT_FALSE(save_config(dir.file("tarnwick/config.json"), config, guard));
    ASSERT_EQ(log.lines().size(), 1u);
    // The second element of a log line is its text, and only its prefix is fixed.
    EXPECT_EQ(log.lines()[0].second.rfind("Failed to save config: cannot follow the link ", 0), 0u) << log.lines()[0].second;
}

TEST(WorkspacesStore, DeepTreeSavedIsLoadedBack)
{
    // A tree 4,096 collections deep, as users can build by nesting, saved and read on the
    // next start; a version-1 file of that depth migrates.
    TempDir dir;
    Session s(dir.file("collections.json"));
    Workspace& workspace = s.workspaces.emplace_back();
    workspace.id = 9;
    // Each new node becomes the child of the one before, so the tree is one chain 4,096 levels
    // deep with one request per level.
    Collection* parent = nullptr;
    for (int i = 0; i < 4096; ++i) {
        Collection* node = s.arena.make();
        node->id = i + 1;
        node->requests.emplace_back().id = 1000 + i;
        if (parent)
            append_child(parent, node);
        else
            workspace.collections.push_back(node);
        parent = node;
    }
    ASSERT_TRUE(s.save());
    std::string v1;
    std::string error;
    // Serializes the same tree as collection text; loading it below reports a migration, so it is
    // in the version-1 form.
    ASSERT_TRUE(write_collections_text(workspace.collections, v1, error)) << error;

    // Walks the first-child chain from the root, checking each level's single request, and counts
    // the levels.
    const auto depth_of = [](const Session& session) {
        int depth = 0;
        for (const Collection* node = session.workspaces.at(0).collections.at(0); node; node = node->first) {
            EXPECT_EQ(node->requests.size(), 1u);
            ++depth;
        }
        return depth;
    };
    // A fresh Session loads the saved file as a new start would, with only the one loaded line in
    // the log.
    Session again(s.path);
    LogCapture log;
    ASSERT_EQ(again.load().status, WorkspacesLoadStatus::Loaded);
    EXPECT_EQ(log.messages(), std::vector<std::string>{loaded_line(s.path)});
    EXPECT_EQ(depth_of(again), 4096);

    Session migrated(dir.file("v1.json"));
    write_file(migrated.path, v1);
    const auto result = migrated.load();
    ASSERT_EQ(result.status, WorkspacesLoadStatus::Loaded);
    EXPECT_TRUE(result.migrated);
    EXPECT_EQ(depth_of(migrated), 4096);
}
