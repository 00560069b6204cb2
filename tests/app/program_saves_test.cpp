// The program's own start-up around its saves, run in a child process: a file size limit fails
// a write without ending the program.
#include "app/startup.h"

#include "backend/app_state.h"
#include "io/exporter.h"
#include "store/store_test_support.h"
#include "store/workspaces_store.h"
#include "support/child_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>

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
