// How long the UI thread is held by the collections tree and its slots on the 10,000-request
// workspace (420 nested collections, about 22 MB), each save included: building and walking
// the tree, expanding a collection, renaming a request, duplicating and deleting a collection
// of about 500 requests, and drops that change nothing. The saver thread's writing (backup,
// file, fsync) is timed apart; it does not hold the UI thread.
//
//   bench_collections [ROUNDS]
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "bench_workspace_data.h"
#include "models/collection_tree_model.h"
#include "store/file_io.h"
#include "store/workspaces_json.h"
#include "store/workspaces_store.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::bench;

namespace {

// Only differences of this value mean anything, since the steady clock's epoch is unspecified.
double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Collects one operation's samples: the median is the upper middle after sorting, the worst is the
// largest, and both give 0 when there are no samples.
struct Figures {
    std::vector<double> samples;
    void add(double ms) { samples.push_back(ms); }
    double worst() const { return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()); }
    double median() const
    {
        if (samples.empty()) return 0;
        // Sorts a copy, so the samples keep the order they came in.
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

double timed(const std::function<void()>& work)
{
    const double start = now_ms();
    work();
    return now_ms() - start;
}

// Reads a row as a tree view does: its index, parent, flags, children and roles.
void read_row(const QAbstractItemModel& tree, const QModelIndex& index)
{
    (void)tree.parent(index);
    (void)tree.flags(index);
    (void)tree.hasChildren(index);
    // Roles 0 to 3 are Qt's display, decoration, edit and tooltip roles.
    for (int role = 0; role < 4; ++role) (void)tree.data(index, role);
}

// Reads every row depth-first and returns the count of all rows below `parent`. For example, two
// collections of three requests each give 2 + 3 + 3 = 8.
int walk(const QAbstractItemModel& tree, const QModelIndex& parent)
{
    int rows = tree.rowCount(parent);
    // The count is fixed first, because `rows` grows as the children are counted.
    const int count = rows;
    for (int row = 0; row < count; ++row) {
        const QModelIndex child = tree.index(row, 0, parent);
        read_row(tree, child);
        rows += walk(tree, child);
    }
    return rows;
}

// Follows the first/next sibling chain, recursing into each child collection.
int requests_below(const Collection& collection)
{
    int count = static_cast<int>(collection.requests.size());
    for (const Collection* child = collection.first; child; child = child->next) count += requests_below(*child);
    return count;
}

// Prints the median and the worst in aligned columns, then the note.
void print(const char* what, const Figures& figures, const char* note = "")
{
    std::printf("%-52s %8.2f ms %8.2f ms  %s\n", what, figures.median(), figures.worst(), note);
}

}  // namespace

int main(int argc, char** argv)
{
    // Defaults to 10 rounds; a value below 1, or a non-number, becomes 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QCoreApplication app(argc, argv);
    // mkdtemp replaces the XXXXXX in place, so the name must be a writable array; it returns null
    // on failure.
    char folder[] = "/tmp/tarnwick-bench-collections-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string home = folder;
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::mkdir((home + "/tarnwick").c_str(), 0700);
    // The file goes into the config folder under the XDG_CONFIG_HOME set just above.
    const std::string path = home + "/tarnwick/collections.json";
    {
        // The arena and the workspaces live only in this scope; the backend later loads its own
        // copy from the file.
        CollectionArena arena;
        std::vector<Workspace> workspaces;
        make_benchmark_workspace(arena, workspaces);
        std::string text, error;
        // The text is written with format version 1, and the write is atomic, so a failure leaves
        // no partial file.
        if (!write_workspaces_text(1, workspaces, text, error) || !write_file_atomically(path, text, &error)) {
            std::fprintf(stderr, "cannot write the workspace: %s\n", error.c_str());
            return 1;
        }
        std::printf("collections.json: %.1f MB, %d requests in 420 nested collections; %d rounds\n\n",
                    static_cast<double>(text.size()) / (1024.0 * 1024.0), request_count, rounds);
    }

    state.request_hash_state = std::make_unique<HashState>();
    // The load figure also includes ensure_workspace.
    const double load_ms = timed([] {
        load_config_and_initialize_state();
        ensure_workspace();
    });
    // The global models are created after the state is loaded; `tree` below is the global
    // collections model.
    create_global_models();
    backend b;
    CollectionTreeModel& tree = *collections_model();
    Workspace& workspace = active_workspace();

    std::printf("%-52s %11s %11s\n", "UI thread, save included", "median", "worst");
    std::printf("%-52s %8.2f ms  (start-up, once)\n", "load, and the text of every request made once", load_ms);

    Figures build, expand, rename, duplicate, remove, drop_request, drop_collection, saver, fresh;
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round builds a fresh model from the current state and reads every row; `rows` keeps
        // the last count for the note.
        build.add(timed([&] {
            CollectionTreeModel model(state.workspaces, state.active_workspace_index);
            rows = walk(model, {});
        }));
    }
    // Expanding: the rows of one collection as a view lays them out; the worst collection.
    std::vector<QModelIndex> collections;
    // Gathers every collection row, skipping requests, depth-first through the global tree.
    std::function<void(const QModelIndex&)> gather = [&](const QModelIndex& parent) {
        for (int row = 0; row < tree.rowCount(parent); ++row) {
            const QModelIndex child = tree.index(row, 0, parent);
            if (!tree.data(child, role_number(CollectionTreeRoles::IsRequest)).toBool()) {
                collections.push_back(child);
                gather(child);
            }
        }
    };
    gather({});
    // For each round, records the slowest collection to lay out its child rows.
    for (int round = 0; round < rounds; ++round) {
        double worst = 0;
        for (const QModelIndex& collection : collections) {
            worst = std::max(worst, timed([&] {
                                 for (int row = 0; row < tree.rowCount(collection); ++row)
                                     read_row(tree, tree.index(row, 0, collection));
                             }));
        }
        expand.add(worst);
    }

    // Waits for the saver thread to finish, and records that wait separately from the UI-thread
    // call.
    const auto saver_time = [&] { saver.add(timed([] { wait_for_saves(); })); };
    for (int round = 0; round < rounds; ++round) {
        // Takes the top-level collections in turn; each one must have a first child collection
        // holding at least one request.
        Collection* root = workspace.collections[static_cast<std::size_t>(round) % workspace.collections.size()];
        const QModelIndex request = tree.request_index(&root->first->requests[0]);
        // The index is looked up before the timer starts, so only the rename and its save are
        // timed.
        rename.add(timed([&] { b.rename_collection_request(request, QString("Renamed %1").arg(round)); }));
        saver_time();
    }

    // Duplicating a top-level collection (about 500 requests below it), then deleting the copy.
    const int copied = requests_below(*workspace.collections[3]);
    // The copy is taken to be the last top-level row and is deleted in the same round, so each
    // round starts from the same tree.
    for (int round = 0; round < rounds; ++round) {
        duplicate.add(timed([&] { b.duplicate_collection(tree.index(3, 0, {})); }));
        saver_time();
        const int last = tree.rowCount({}) - 1;
        remove.add(timed([&] { b.delete_collection(tree.index(last, 0, {})); }));
        saver_time();
    }

    // Drops that change nothing: a request onto its own collection, a collection onto its parent.
    for (int round = 0; round < rounds; ++round) {
        // Takes the top-level rows in turn; `child` is the first row of the chosen one.
        const QModelIndex parent = tree.index(round % tree.rowCount({}), 0, {});
        const QModelIndex child = tree.index(0, 0, parent);
        // When the top-level rows follow the order of workspace.collections, `node` and `parent`
        // are the same collection, so the request is dropped onto its own collection.
        Collection* node = workspace.collections[static_cast<std::size_t>(round) % workspace.collections.size()];
        const QModelIndex request = tree.request_index(&node->requests[0]);
        drop_request.add(timed([&] { b.drop_request_into_collection(request, parent); }));
        drop_collection.add(timed([&] { b.drop_collection_into_collection(child, parent); }));
    }

    // For comparison: a save that writes every request afresh.
    for (int round = 0; round < 3; ++round) {
        // Clears the written form kept for each request, so the text below writes every request
        // anew.
        std::function<void(const Collection&)> forget = [&](const Collection& collection) {
            for (const Request& request : collection.requests) forget_written_form(request);
            for (const Collection* child = collection.first; child; child = child->next) forget(*child);
        };
        for (const Collection* root : workspace.collections) forget(*root);
        std::string text;
        // Only three rounds are run, and only their median is printed.
        fresh.add(timed([&] { make_workspaces_text(state.workspaces, state.active_workspace_index, text); }));
    }

    char walked[96];
    // The notes are formatted into buffers before the rows are printed.
    std::snprintf(walked, sizeof walked, "(%d rows)", rows);
    char dup_note[96];
    std::snprintf(dup_note, sizeof dup_note, "(%d requests)", copied);
    print("build the tree model and walk every row", build, walked);
    print("expand a collection (the slowest of 420)", expand);
    print("rename a request", rename);
    print("duplicate a collection", duplicate, dup_note);
    print("delete that copy", remove);
    print("drop a request onto its own collection (no-op)", drop_request);
    print("drop a collection onto its parent (no-op)", drop_collection);
    std::printf("\n%-52s %11s %11s\n", "off the UI thread", "median", "worst");
    print("saver thread: backup, file, fsync", saver);
    std::printf("\n%-52s %8.2f ms  (what every save cost before)\n", "the whole text with no request kept",
                fresh.median());
    // The figures against which the 50 ms goal is checked.
    const double worst_ui = std::max({build.worst(), expand.worst(), rename.worst(), duplicate.worst(),
                                      drop_request.worst(), drop_collection.worst()});
    std::printf("\ngoal: each operation at most 50 ms on the UI thread: %s (worst %.2f ms)\n",
                worst_ui <= 50.0 ? "MET" : "MISSED", worst_ui);

    // Lets pending saves finish before the models go and the folder is removed.
    finish_saves();
    destroy_global_models();
    // Removes the temporary folder through the shell.
    std::system(("rm -rf '" + home + "'").c_str());
    return 0;
}
