// The program's own start-up and shut-down around its saves, each run in a child process: a
// file size limit fails a write without ending the program, and shut-down finishes the saver
// thread (writing again what failed) before the application object goes.
#include "app/startup.h"

#include "backend/app_state.h"
#include "backend/backend.h"
#include "base/log.h"
#include "io/exporter.h"
#include "store/store_test_support.h"
#include "store/workspaces_store.h"
#include "support/child_report.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// A home for one run of the program: its configuration folder holding a workspaces file of
// `size` bytes and more, a runtime folder and a working folder (where the log goes).
struct ProgramHome {
    TempDir dir;
    std::string config = dir.file("config/tarnwick");
    std::string collections = config + "/collections.json";

    explicit ProgramHome(std::size_t size)
    {
        for (const char* folder : {"config", "config/tarnwick", "runtime", "work"})
            EXPECT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
        CollectionArena arena;
        Collection* root = arena.make();
        root->id = 9;
        root->name.set("Big");
        Request& request = root->requests.emplace_back();
        request.id = 10;
        request.name.set("Large body");
        request.body.type = BodyType::Text;
        request.body.text = std::string(size, 'b');
        request.collection = root;
        std::vector<Workspace> workspaces(1);
        workspaces[0].id = 7;
        workspaces[0].name.set("Personal Workspace");
        workspaces[0].collections.push_back(root);
        std::string text;
        EXPECT_TRUE(make_workspaces_text(workspaces, 0, text));
        write_file(collections, text);
    }

    // Makes this home the child's, as the program finds it.
    void enter() const
    {
        ::setenv("HOME", dir.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir.file("runtime").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        EXPECT_EQ(::chdir(dir.file("work").c_str()), 0);
    }
};

}  // namespace

// Under `ulimit -f` a write past the limit fails with EFBIG, as any failed write: the save and
// the export fail with their messages and keep the old files, and the program goes on. Before,
// the system ended the program (SIGXFSZ) in the middle of the save, leaving a temporary file.
TEST(ProgramSaves, AFileSizeLimitFailsTheWriteNotTheProgram)
{
    constexpr rlim_t limit = 1 << 20;
    const ProgramHome home(2 * limit);
    const std::string old_file = read_file(home.collections);
    const std::string exported = home.dir.file("exported.json");
    write_file(exported, "old export");
    const std::string report = report_of_child([&]() -> std::string {
        home.enter();
        rlimit size {};
        if (::getrlimit(RLIMIT_FSIZE, &size) != 0) return "no limit";
        size.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return "no limit";
        int status = 0;
        if (!start_core(status)) return "start-up ended with status " + std::to_string(status);
        std::string outcome = save_workspaces_now() ? "saved" : "save failed";
        std::string error;
        outcome += write_export_file(exported, std::string(2 * limit, 'e'), error) ? "|exported" : "|" + error;
        shut_down_core();
        return outcome;
    });
    EXPECT_EQ(report, "save failed|File_Too_Large");
    EXPECT_EQ(read_file(home.collections), old_file);
    EXPECT_EQ(read_file(exported), "old export");
    EXPECT_EQ(list_dir(home.config), (std::vector<std::string>{".sentry-native", "collections.json", "tarnwick.lock"}));
    const std::string log = read_file(home.dir.file("work/tarnwick.log"));
    EXPECT_NE(log.find("Failed to save collections backup: cannot write " + home.collections + ".bak: File too large"),
              std::string::npos)
        << log;
}

namespace {

// What the child of the next test saw.
std::atomic<bool> application_gone{false};
std::mutex gone_mutex;
std::condition_variable gone_changed;

}  // namespace

// The window closes right after an edit of a workspace over 1 MB, which the saver thread
// writes, and its save is slow (held here in the log while it fails for want of a backup, whose
// cause is then mended): shut-down waits for it before the application object goes, and the
// change whose save failed is written again, so the file holds it at the next start. Before,
// the application object went while the saver still ran and reported to it, and the change
// was lost.
TEST(ProgramSaves, ShutDownFinishesTheSaverBeforeTheApplicationGoes)
{
    const ProgramHome home(3 * written_at_once_limit / 2);
    const std::string backup = home.collections + ".bak";
    ASSERT_EQ(::mkdir(backup.c_str(), 0700), 0);
    write_file(backup + "/in-the-way", "");
    const std::string report = report_of_child([&]() -> std::string {
        home.enter();
        static const std::thread::id ui_thread = std::this_thread::get_id();
        static std::string seen;
        static std::string backup_folder;
        backup_folder = backup;
        logging::add_sink([](logging::Level, std::string_view message) {
            if (std::this_thread::get_id() == ui_thread || message.rfind("Failed to save collections backup", 0) != 0) return;
            std::unique_lock lock(gone_mutex);
            const bool gone = gone_changed.wait_for(lock, std::chrono::seconds(3), [] { return application_gone.load(); });
            seen = gone ? "the application went while the saver ran" : "the application waited for the saver";
            std::system(("rm -rf '" + backup_folder + "'").c_str());  // the cause is mended
        });
        // The edit and the closing, as soon as the window's loop runs.
        qAddPreRoutine([] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    backend_object->rename_workspace(QStringLiteral("Renamed before closing"));
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        });
        qAddPostRoutine([] {
            std::lock_guard lock(gone_mutex);
            application_gone = true;
            gone_changed.notify_all();
        });
        char name[] = "tarnwick";
        char* argv[] = {name, nullptr};
        const int status = run_program(1, argv);
        return seen + "|status " + std::to_string(status);
    });
    EXPECT_EQ(report, "the application waited for the saver|status 0");
    // The next start finds the change.
    CollectionArena arena;
    HashState hash;
    std::vector<Workspace> workspaces;
    std::int64_t active = 0;
    WorkspacesFileGuard guard;
    ASSERT_EQ(load_workspaces(home.collections, arena, hash, workspaces, active, guard).status, WorkspacesLoadStatus::Loaded);
    ASSERT_EQ(workspaces.size(), 1u);
    EXPECT_EQ(workspaces[0].name.view(), "Renamed before closing");
}
