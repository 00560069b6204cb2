// The collection slots, saving request tabs into collections, and the workspace and
// environment slots, driven against the global state with the tree, tabs, workspaces,
// environments and variable models under Qt's model tester. After each step the file on disk
// must be what a fresh writing of the state gives (so no kept request text is stale).
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/request_tabs.h"
#include "backend/stored_data.h"
#include "backend/tabs_model.h"
#include "base/log.h"
#include "models/collection_tree_model.h"
#include "models/workspace_models.h"
#include "store/workspaces_json.h"
#include "support/backend_test_support.h"
#include "support/model_watch.h"

#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tarnwick;
using R = RequestListRoles;
using T = CollectionTreeRoles;

namespace {

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void forget_written_forms(const Collection& collection)
{
    for (const Request& request : collection.requests) forget_written_form(request);
    for (const Collection* child = collection.first; child; child = child->next) forget_written_forms(*child);
}

class Collections : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = test::enter_config_home("collections");
        if (!global_models.tabs) create_global_models();
        state.workspaces.clear();
        state.active_workspace_index = 0;
        state.editor_environment_id = -1;
        ensure_workspace();
        reset_workspace_models();
        b.close_all_request_tabs();
        sink = logging::add_sink([this](logging::Level level, std::string_view text) {
            if (level >= logging::Level::Error) problems.push_back(std::string(text));
        });
        failures = std::make_unique<test::ModelTestFailures>();
        for (QAbstractItemModel* model : {global_models.tabs, global_models.collections, global_models.workspaces,
                                          global_models.environments, global_models.environment_editor_variables,
                                          global_models.selected_environment_variables})
            watched.push_back(std::make_unique<test::Watched>(model));
    }
    void TearDown() override
    {
        for (const auto& w : watched) EXPECT_TRUE(w->announced_every_row());
        watched.clear();
        EXPECT_TRUE(test::ModelTestFailures::messages().isEmpty()) << test::ModelTestFailures::text();
        failures.reset();
        logging::remove_sink(sink);
        b.close_all_request_tabs();
        wait_for_saves();
        state.workspaces.clear();
        state.collections_arena.reset();
        state.config = Config{};
        reset_workspace_models();
        std::filesystem::remove_all(home);
    }

    CollectionTreeModel& tree() { return *collections_model(); }
    TabsModel& tabs() { return *tabs_model(); }
    std::filesystem::path file() const { return home / "tarnwick" / "collections.json"; }
    Request& tab_request(int row) { return *state.tabs[static_cast<std::size_t>(row)].request; }
    QString name(const QModelIndex& index) { return tree().data(index, role_number(T::Name)).toString(); }
    QModelIndex at(std::initializer_list<int> path)
    {
        QModelIndex index;
        for (int row : path) index = tree().index(row, 0, index);
        return index;
    }
    std::vector<QString> names_under(const QModelIndex& parent)
    {
        std::vector<QString> out;
        for (int row = 0; row < tree().rowCount(parent); ++row) out.push_back(name(tree().index(row, 0, parent)));
        return out;
    }

    // The file holds exactly what writing the state afresh gives.
    void expect_saved(const char* step)
    {
        wait_for_saves();
        for (const Workspace& workspace : state.workspaces)
            for (const Collection* root : workspace.collections) forget_written_forms(*root);
        std::string fresh;
        ASSERT_TRUE(make_workspaces_text(state.workspaces, state.active_workspace_index, fresh)) << step;
        EXPECT_EQ(read_file(file()), fresh) << step;
    }
    // Runs `step` and checks that it wrote nothing (the file is taken away first).
    void expect_no_save(const std::function<void()>& step, const char* what)
    {
        wait_for_saves();
        const std::string before = read_file(file());
        std::filesystem::remove(file());
        step();
        wait_for_saves();
        EXPECT_FALSE(std::filesystem::exists(file())) << what;
        std::ofstream(file()) << before;
    }

    // Puts the configuration folder below a regular file, where nothing can be made, or back.
    void block_config_folder(bool blocked)
    {
        std::ofstream(home / "plain") << "x";
        ::setenv("XDG_CONFIG_HOME", (blocked ? home / "plain" / "config" : home).c_str(), 1);
    }
    // Why a save fails while the folder is blocked.
    QString blocked_reason() const { return QString::fromStdString((home / "plain" / "config").string() + ": Not a directory"); }
    // Gives the collection requests enough to make the workspaces text larger than a save
    // writes at once, so the saver thread writes it.
    static void grow_past_written_at_once(Collection* node)
    {
        for (int i = 0; i < 300; ++i) {
            Request& request = node->requests.emplace_back();
            request.id = generate_id();
            request.body.type = BodyType::Text;
            request.body.text = std::string(4096, 'b');
            request.collection = node;
        }
        reset_workspace_models();
    }

    backend b;
    std::filesystem::path home;
    int sink = 0;
    std::vector<std::string> problems;
    std::unique_ptr<test::ModelTestFailures> failures;
    std::vector<std::unique_ptr<test::Watched>> watched;
};

}  // namespace

TEST_F(Collections, CreateRenameAndPlaceholders)
{
    b.create_collection(QModelIndex(), "API");
    expect_saved("create root");
    const QModelIndex api = at({0});
    EXPECT_EQ(name(api), "API");
    ASSERT_EQ(tree().rowCount(api), 1);
    EXPECT_TRUE(tree().data(at({0, 0}), role_number(T::IsEmpty)).toBool());

    // Created through the placeholder row: the placeholder goes, the child is row 0.
    QSignalSpy removed(&tree(), &QAbstractItemModel::rowsRemoved);
    b.create_collection(at({0, 0}), "Users");
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(names_under(api), std::vector<QString>{"Users"});
    expect_saved("create child");

    // A request created in the collection opens a linked tab and lands after the children.
    b.create_collection_request(api);
    ASSERT_EQ(state.tabs.size(), 1u);
    Request& open = tab_request(0);
    EXPECT_EQ(open.collection, state.workspaces[0].collections[0]);
    EXPECT_FALSE(open.is_modified);
    EXPECT_EQ(names_under(api), (std::vector<QString>{"Users", "Untitled"}));
    EXPECT_EQ(tree().data(at({0, 1}), role_number(T::RequestMethod)).toString(), "GET");
    expect_saved("create request");

    // A new child collection goes after the existing children and before the requests.
    QSignalSpy inserted(&tree(), &QAbstractItemModel::rowsInserted);
    b.create_collection(api, "Admin");
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(names_under(api), (std::vector<QString>{"Users", "Admin", "Untitled"}));

    // Renaming a collection reaches its tab; renaming the open request keeps its tab clean,
    // and an edit followed by its undo leaves it clean too.
    const int collection_tab = b.open_collection_tab(at({0, 1}));
    QSignalSpy tab_changes(&tabs(), &QAbstractItemModel::dataChanged);
    QSignalSpy tree_changes(&tree(), &QAbstractItemModel::dataChanged);
    b.rename_collection(at({0, 1}), "Administrators");
    EXPECT_EQ(tabs().data(tabs().index(collection_tab, 0), role_number(R::Name)).toString(), "Administrators");
    EXPECT_EQ(tab_changes.count(), 1);
    ASSERT_EQ(tree_changes.count(), 1);
    EXPECT_EQ(tree_changes[0][0].value<QModelIndex>(), at({0, 1}));
    b.rename_collection_request(at({0, 2}), "List users");
    EXPECT_EQ(open.name.view(), "List users");
    EXPECT_FALSE(open.is_modified);
    b.set_request_method(0, 1);
    EXPECT_TRUE(open.is_modified);
    b.set_request_method(0, 0);
    EXPECT_FALSE(open.is_modified);
    EXPECT_EQ(name(at({0, 2})), "List users");
    expect_saved("renames");

    // A name is cut to 128 bytes without splitting a character.
    b.rename_collection(api, QString(127, 'n') + QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(state.workspaces[0].collections[0]->name.size(), 127u);
    expect_saved("long name");
    EXPECT_TRUE(problems.empty());
}

TEST_F(Collections, DuplicatesAreDeepCopiesWithNewIds)
{
    b.create_collection(QModelIndex(), "Users");
    b.create_collection(at({0}), "Admin");
    b.create_collection(at({0}), "Guests");
    b.create_collection(at({0, 1}), "Visitors");
    b.create_collection(QModelIndex(), "Other");
    b.create_collection_request(at({0, 0}));
    b.rename_collection_request(at({0, 0, 0}), QString(128, 'r'));
    Request& stored = state.workspaces[0].collections[0]->first->requests[0];
    stored.auth.type = AuthType::Token;
    stored.auth.bearer_prefix.set("Token");
    stored.query_params.push_back(QueryParam{77, Text512("page"), TextValue("2"), false});
    forget_written_form(stored);

    b.duplicate_collection(at({0}));
    // The copy comes after all siblings, and every collection below it is a copy too.
    EXPECT_EQ(names_under(QModelIndex()), (std::vector<QString>{"Users", "Other", "Users (Copy)"}));
    EXPECT_EQ(names_under(at({2})), (std::vector<QString>{"Admin (Copy)", "Guests (Copy)"}));
    EXPECT_EQ(names_under(at({2, 1})), std::vector<QString>{"Visitors (Copy)"});
    const Collection* copy = state.workspaces[0].collections[2];
    const Collection* source = state.workspaces[0].collections[0];
    EXPECT_NE(copy->id, source->id);
    EXPECT_NE(copy->first->id, source->first->id);
    const Request& copied = copy->first->requests[0];
    EXPECT_NE(copied.id, stored.id);
    EXPECT_EQ(copied.collection, copy->first);
    EXPECT_EQ(copied.name, stored.name);
    EXPECT_EQ(copied.auth.bearer_prefix.view(), "Token");
    EXPECT_EQ(copied.query_params, stored.query_params);
    expect_saved("duplicate collection");

    // A request copy's 128-byte name stays those 128 bytes; it comes after the requests.
    b.duplicate_collection_request(at({0, 0, 0}));
    ASSERT_EQ(tree().rowCount(at({0, 0})), 2);
    const Request& request_copy = source->first->requests[1];
    EXPECT_EQ(request_copy.name, stored.name);
    EXPECT_NE(request_copy.id, stored.id);
    EXPECT_EQ(request_copy.auth.bearer_prefix.view(), "Token");
    EXPECT_EQ(request_copy.modification_hash, stored.modification_hash);
    expect_saved("duplicate request");
}

// A tree as deep as the workspaces file holds is copied, deleted and released on a thread whose
// stack is far smaller than one frame per level would take.
TEST_F(Collections, TreesAsDeepAsTheFileHoldsNeedNoStackPerLevel)
{
    constexpr int depth = 16384;  // the top and 16,383 levels below it
    const auto node_named = [](const std::string& name) {
        Collection* node = state.collections_arena.make();
        node->id = generate_id();
        node->name.set(name);
        return node;
    };
    Collection* top = node_named("Top");
    state.workspaces[0].collections.push_back(top);
    Collection* bottom = top;
    for (int level = 1; level < depth; ++level) {
        Collection* child = node_named("L" + std::to_string(level));
        append_child(bottom, child);
        bottom = child;
    }
    Request stored;
    stored.id = generate_id();
    stored.collection = bottom;
    bottom->requests.push_back(std::move(stored));

    const auto chain = [](const Collection* node) {
        int levels = 0;
        const Collection* last = node;
        for (; node; node = node->first, ++levels) last = node;
        return std::pair(levels, last);
    };
    Collection* copy = nullptr;
    Collection* unlinked = nullptr;
    QModelIndex deepest;  // what the tree is told about a change under the bottom level
    QThread* thread = QThread::create([&] {
        deepest = collections_model()->get_collection_model_index(bottom);
        copy = tarnwick::duplicate_collection(*top);
        unlinked = tarnwick::duplicate_collection(*copy);
        tarnwick::destroy_collection(unlinked);
        tarnwick::delete_collection(top, 0);
    });
    thread->setStackSize(256 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait());
    delete thread;

    EXPECT_TRUE(deepest.isValid());
    EXPECT_EQ(tree_node_address(deepest), bottom);
    EXPECT_TRUE(state.workspaces[0].collections.empty());
    EXPECT_EQ(top->first, nullptr);
    EXPECT_EQ(unlinked->first, nullptr);
    const auto [levels, last] = chain(copy);
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(copy->name.view(), "Top (Copy)");
    EXPECT_EQ(last->name.view(), "L16383 (Copy)");
    ASSERT_EQ(last->requests.size(), 1u);
    EXPECT_EQ(last->requests[0].collection, last);
    EXPECT_TRUE(bottom->requests.empty());
    tarnwick::destroy_collection(copy);
}

TEST_F(Collections, DeletingKeepsRequestTabsAndClosesCollectionTabs)
{
    b.create_collection(QModelIndex(), "API");
    b.create_collection(at({0}), "Users");
    b.create_collection(at({0, 0}), "Admin");
    b.create_collection_request(at({0, 0}));  // tab 0, stored in Users
    const int users_tab = b.open_collection_tab(at({0, 0}));
    const int admin_tab = b.open_collection_tab(at({0, 0, 0}));
    EXPECT_EQ(users_tab, 1);
    EXPECT_EQ(admin_tab, 2);
    b.open_request_tab();  // a free tab stays as it is

    b.delete_collection(at({0, 0}));
    // The request tab stays, modified and free; both collection tabs are gone.
    ASSERT_EQ(state.tabs.size(), 2u);
    EXPECT_EQ(state.tabs[0].kind, TabKind::Request);
    EXPECT_TRUE(tab_request(0).is_modified);
    EXPECT_EQ(tab_request(0).collection, nullptr);
    EXPECT_TRUE(tabs().data(tabs().index(0, 0), role_number(R::IsModified)).toBool());
    EXPECT_FALSE(b.save_request_tab(0));
    // The parent got its placeholder back.
    ASSERT_EQ(tree().rowCount(at({0})), 1);
    EXPECT_TRUE(tree().data(at({0, 0}), role_number(T::IsEmpty)).toBool());
    expect_saved("delete collection");

    // Deleting a stored request detaches its tab; its collection gets its placeholder back.
    b.add_request_to_collection(0, at({0}), "Saved");
    EXPECT_FALSE(tab_request(0).is_modified);
    ASSERT_EQ(names_under(at({0})), std::vector<QString>{"Saved"});
    b.delete_collection_request(at({0, 0}));
    EXPECT_TRUE(tab_request(0).is_modified);
    EXPECT_EQ(tab_request(0).collection, nullptr);
    EXPECT_TRUE(tree().data(at({0, 0}), role_number(T::IsEmpty)).toBool());
    expect_saved("delete request");

    // A top-level collection goes from the root.
    b.delete_collection(at({0}));
    EXPECT_EQ(tree().rowCount(), 0);
    expect_saved("delete root");
}

TEST_F(Collections, StoredRequestsWithRepeatedIdsAreTakenByTheirNode)
{
    b.create_collection(QModelIndex(), "C");
    Collection* node = state.workspaces[0].collections[0];
    for (const char* request_name : {"first", "second"}) {
        Request& request = node->requests.emplace_back();
        request.id = 5;  // as a file may hold them
        request.name.set(request_name);
        request.collection = node;
    }
    reset_workspace_models();
    b.delete_collection_request(at({0, 1}));
    ASSERT_EQ(node->requests.size(), 1u);
    EXPECT_EQ(node->requests[0].name.view(), "first");
    b.create_collection(QModelIndex(), "D");
    b.drop_request_into_collection(at({0, 0}), at({1}));
    EXPECT_TRUE(tree().data(at({0, 0}), role_number(T::IsEmpty)).toBool());
    EXPECT_EQ(names_under(at({1})), std::vector<QString>{"first"});
    expect_saved("repeated ids");
}

TEST_F(Collections, DropsAndMoves)
{
    b.create_collection(QModelIndex(), "A");
    b.create_collection(QModelIndex(), "B");
    b.create_collection(at({0}), "A1");
    b.create_collection(at({0, 0}), "A11");
    b.create_collection_request(at({0}));  // tab 0: request of A
    b.create_collection_request(at({1}));  // tab 1: request of B
    expect_saved("setup");

    // Moves that change nothing write nothing.
    expect_no_save([&] { b.drop_request_into_collection(at({0, 1}), at({0})); }, "request onto its own collection");
    expect_no_save([&] { b.drop_collection_into_collection(at({0}), at({0})); }, "collection onto itself");
    expect_no_save([&] { b.drop_collection_into_collection(at({0}), at({0, 0, 0})); }, "onto a descendant");
    expect_no_save([&] { b.drop_collection_into_collection(at({0, 0}), at({0})); }, "onto its own parent");
    expect_no_save([&] { b.drop_collection_into_root(at({1})); }, "a root into the root");
    expect_no_save([&] { b.move_collection_to_workspace(at({0}), 0); }, "to the active workspace");
    expect_saved("no-op moves");

    // A request dropped into a collection with children comes after them; its tab follows.
    Request& moved_tab = tab_request(1);
    b.drop_request_into_collection(at({1, 0}), at({0}));
    EXPECT_EQ(names_under(at({0})), (std::vector<QString>{"A1", "Untitled", "Untitled"}));
    EXPECT_EQ(moved_tab.collection, state.workspaces[0].collections[0]);
    EXPECT_TRUE(tree().data(at({1, 0}), role_number(T::IsEmpty)).toBool());
    EXPECT_TRUE(b.save_request_tab(1));
    expect_saved("request moved");

    // A top-level collection dropped into a later sibling: announced under the sibling's row
    // after the removal.
    QSignalSpy inserted(&tree(), &QAbstractItemModel::rowsInserted);
    b.drop_collection_into_collection(at({0}), at({1}));
    ASSERT_EQ(inserted.count(), 1);  // (B's placeholder went first)
    EXPECT_EQ(inserted[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(names_under(QModelIndex()), std::vector<QString>{"B"});
    EXPECT_EQ(names_under(at({0})), std::vector<QString>{"A"});
    expect_saved("collection moved");

    // Back to the root; then to another workspace, with its tabs left open and linked.
    b.drop_collection_into_root(at({0, 0}));
    EXPECT_EQ(names_under(QModelIndex()), (std::vector<QString>{"B", "A"}));
    EXPECT_TRUE(tree().data(at({0, 0}), role_number(T::IsEmpty)).toBool());
    b.create_workspace("Other");
    b.move_collection_to_workspace(at({1}), 1);
    EXPECT_EQ(names_under(QModelIndex()), std::vector<QString>{"B"});
    ASSERT_EQ(state.workspaces[1].collections.size(), 1u);
    EXPECT_EQ(tab_request(0).collection, state.workspaces[1].collections[0]);
    QSignalSpy tree_changes(&tree(), &QAbstractItemModel::dataChanged);
    b.rename_request_tab(0, "Edited");
    EXPECT_TRUE(b.save_request_tab(0));
    EXPECT_EQ(tree_changes.count(), 0);  // the tree does not show that collection
    EXPECT_FALSE(tab_request(0).is_modified);
    EXPECT_EQ(state.workspaces[1].collections[0]->requests[0].name.view(), "Edited");
    expect_saved("moved to another workspace");
    EXPECT_TRUE(problems.empty());
}

TEST_F(Collections, SavingTabsIntoCollections)
{
    b.create_collection(QModelIndex(), "C");
    b.create_collection(at({0}), "X");
    b.create_collection(at({0}), "Y");
    b.create_collection_request(at({0}));
    b.open_request_tab();  // tab 1: free
    EXPECT_FALSE(b.save_request_tab(1));

    // Added after two children and one request: row 3; the tab takes the name, clean.
    QSignalSpy inserted(&tree(), &QAbstractItemModel::rowsInserted);
    b.set_request_url(1, "/users?x=1&y=2");
    b.set_auth_type(1, static_cast<int>(AuthType::Token));
    b.set_auth_bearer_prefix(1, "JWT");
    b.add_request_to_collection(1, at({0}), "Users");
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(tabs().data(tabs().index(1, 0), role_number(R::Name)).toString(), "Users");
    EXPECT_FALSE(tab_request(1).is_modified);
    const Request& stored = state.workspaces[0].collections[0]->requests[1];
    EXPECT_EQ(stored.url.view(), "/users");  // the query lives in the rows
    EXPECT_EQ(stored.query_params.size(), 2u);
    EXPECT_EQ(stored.auth.bearer_prefix.view(), "JWT");
    expect_saved("added");

    // Typing and deleting a character leaves the tab clean; a saved change reaches the file.
    b.set_request_url(1, "/users?x=1&y=2z");
    EXPECT_TRUE(tab_request(1).is_modified);
    b.set_request_url(1, "/users?x=1&y=2");
    EXPECT_FALSE(tab_request(1).is_modified);
    b.set_request_url(1, "?only=query");
    b.set_auth_bearer_prefix(1, "Bearer");
    QSignalSpy tree_changes(&tree(), &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(b.save_request_tab(1));
    EXPECT_EQ(stored.url.view(), "");
    EXPECT_EQ(stored.auth.bearer_prefix.view(), "Bearer");
    ASSERT_EQ(tree_changes.count(), 1);
    EXPECT_EQ(tree_changes[0][0].value<QModelIndex>(), at({0, 3}));
    EXPECT_FALSE(tab_request(1).is_modified);
    expect_saved("saved");

    // Closed and reopened, the tab shows the stored request unmodified, its query rebuilt.
    b.close_request_tab(1);
    const int reopened = b.open_collection_request_tab(at({0, 3}));
    EXPECT_EQ(tab_request(reopened).url.view(), "?only=query");
    EXPECT_EQ(tab_request(reopened).auth.bearer_prefix.view(), "Bearer");
    EXPECT_FALSE(tab_request(reopened).is_modified);

    // Into an empty collection: its placeholder goes first, the request is row 0.
    b.open_request_tab();
    const int fresh = static_cast<int>(state.tabs.size()) - 1;
    QSignalSpy removed(&tree(), &QAbstractItemModel::rowsRemoved);
    b.add_request_to_collection(fresh, at({0, 0, 0}), "Inner");
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(names_under(at({0, 0})), std::vector<QString>{"Inner"});
    expect_saved("into empty");
}

TEST_F(Collections, SavesThatCannotBeKeptAreReported)
{
    b.create_collection(QModelIndex(), "C");
    b.create_collection_request(at({0}));

    // The stored request is gone (taken out behind the tab's back): the stale link is cleared.
    state.workspaces[0].collections[0]->requests.clear();
    reset_workspace_models();
    b.rename_request_tab(0, "Changed");
    EXPECT_FALSE(b.save_request_tab(0));
    EXPECT_EQ(tab_request(0).collection, nullptr);
    EXPECT_TRUE(tab_request(0).is_modified);

    // The file cannot be written: the tab keeps its changes and an Error is logged. The stored
    // request stays as the file has it, so no later save writes the changes behind the tab's
    // back; the next save of the tab does.
    b.add_request_to_collection(0, at({0}), "Kept");
    const Request& stored = state.workspaces[0].collections[0]->requests[0];
    std::filesystem::remove(file());
    std::filesystem::create_directories(file() / "in-the-way");
    b.rename_request_tab(0, "Changed again");
    b.set_request_method(0, static_cast<int>(HttpMethod::Post));
    problems.clear();
    EXPECT_TRUE(b.save_request_tab(0));
    EXPECT_TRUE(tab_request(0).is_modified);
    EXPECT_FALSE(problems.empty());
    EXPECT_EQ(stored.name.view(), "Kept");
    EXPECT_EQ(stored.method, HttpMethod::Get);
    EXPECT_EQ(name(at({0, 0})), "Kept");
    std::filesystem::remove_all(file());
    b.create_collection(QModelIndex(), "D");
    expect_saved("a later save");
    EXPECT_EQ(read_file(file()).find("Changed again"), std::string::npos);
    EXPECT_TRUE(b.save_request_tab(0));
    EXPECT_FALSE(tab_request(0).is_modified);
    EXPECT_EQ(stored.name.view(), "Changed again");
    expect_saved("saved again");

    // Adding a tab to a collection: the request leaves the collection again, the tab is as it was.
    b.open_request_tab();
    b.set_request_url(1, "/new");
    std::filesystem::remove(file());
    std::filesystem::create_directories(file() / "in-the-way");
    b.add_request_to_collection(1, at({1}), "Lost");
    EXPECT_TRUE(tree().data(at({1, 0}), role_number(T::IsEmpty)).toBool());
    EXPECT_EQ(tab_request(1).collection, nullptr);
    EXPECT_EQ(tab_request(1).name.view(), "Untitled");
    EXPECT_TRUE(tab_request(1).is_modified);
    EXPECT_FALSE(b.save_request_tab(1));
    std::filesystem::remove_all(file());
}

// A save that fails is shown (saveFailed, with the logged line), once for a run of failed saves
// of one file with one reason, whether the text was written at once or by the saver thread; a
// failure for another reason is shown again, and a save that succeeds starts a new run. The two
// files have runs of their own.
TEST_F(Collections, FailedSavesAreShownOncePerRun)
{
    test::TestApplication application;
    backend_object = &b;
    QSignalSpy shown(&b, &backend::saveFailed);
    const auto block = [&](bool blocked) { block_config_folder(blocked); };
    const QString reason = blocked_reason();
    const auto shown_now = [&] {
        wait_for_saves();
        QCoreApplication::processEvents();  // the saver thread's outcomes
        std::vector<QString> messages;
        for (const auto& arguments : shown) messages.push_back(arguments.at(0).toString());
        shown.clear();
        return messages;
    };

    b.create_collection(QModelIndex(), "C");
    block(true);
    for (int i = 0; i < 5; ++i) b.create_collection(QModelIndex(), QString("lost %1").arg(i));
    b.create_collection_request(at({0}));
    b.rename_request_tab(0, "Changed");
    EXPECT_TRUE(b.save_request_tab(0));
    EXPECT_TRUE(tab_request(0).is_modified);
    EXPECT_EQ(shown_now(), std::vector<QString>{"Failed to save collections: " + reason});
    // Settings fail in a run of their own.
    b.set_theme(1);
    b.set_timeout_ms(5);
    b.set_follow_redirects(true);
    EXPECT_EQ(shown_now(), std::vector<QString>{"Failed to save config: " + reason});
    // Within the run, a failure for another reason is shown again, once: here no backup of the
    // previous file can be made, and the user reads that the collections were not saved.
    block(false);
    const std::filesystem::path backup = file().string() + ".bak";
    std::filesystem::create_directories(backup / "in-the-way");
    b.create_collection(QModelIndex(), "lost to the backup");
    b.rename_collection(at({0}), "C, not saved either");
    const QString not_backed_up = QString::fromStdString(
        "Failed to save collections: the previous file could not be backed up: cannot replace " + backup.string() +
        ": Is a directory");
    EXPECT_EQ(shown_now(), std::vector<QString>{not_backed_up});
    std::filesystem::remove_all(backup);

    // A success ends each run: the next failure is shown again.
    block(false);
    b.create_collection(QModelIndex(), "D");
    b.set_theme(0);
    EXPECT_TRUE(shown_now().empty());
    block(true);
    b.rename_collection(at({0}), "E");
    b.set_theme(1);
    EXPECT_EQ(shown_now(), (std::vector<QString>{"Failed to save collections: " + reason, "Failed to save config: " + reason}));

    // Texts written by the saver thread: their failures reach the UI thread, one for the run.
    block(false);
    grow_past_written_at_once(state.workspaces[0].collections[0]);
    b.rename_collection(at({0}), "Big");
    EXPECT_TRUE(shown_now().empty());
    EXPECT_GT(read_file(file()).size(), written_at_once_limit);
    block(true);
    for (int i = 0; i < 4; ++i) {
        b.rename_collection(at({0}), QString("Big %1").arg(i));
        wait_for_saves();
    }
    EXPECT_EQ(shown_now(), std::vector<QString>{"Failed to save collections: " + reason});
    block(false);
    b.rename_collection(at({0}), "Big again");
    EXPECT_TRUE(shown_now().empty());
    // An outcome that arrives after the outcome of a later save is stale: a text of the saver
    // thread that failed, then a save written at once, shows nothing.
    block(true);
    b.rename_collection(at({0}), "Big, not written");
    wait_for_saves();
    block(false);
    b.rename_request_tab(0, "Saved at once");
    EXPECT_TRUE(b.save_request_tab(0));
    EXPECT_FALSE(tab_request(0).is_modified);
    EXPECT_TRUE(shown_now().empty());
    expect_saved("after the run");
    b.set_theme(0);
    EXPECT_TRUE(shown_now().empty());
    backend_object = nullptr;
}

// A change whose save failed is written at shut-down (finish_saves) when the cause has been
// mended since, with no other change to save it: the settings, and the workspaces written at
// once or by the saver thread, whose outcome the ended event loop never took. What does not
// fail again is not written again, and shut-down shows nothing.
TEST_F(Collections, FailedSavesAreWrittenAgainAtShutDown)
{
    test::TestApplication application;
    backend_object = &b;
    QSignalSpy shown(&b, &backend::saveFailed);
    const auto block = [&](bool blocked) { block_config_folder(blocked); };
    const std::filesystem::path settings = home / "tarnwick" / "config.json";
    b.create_collection(QModelIndex(), "C");
    b.set_theme(0);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> expect_written;
    };
    const auto workspaces_written = [&] { expect_saved("at shut-down"); };
    const Case cases[] = {
        {"settings", [&] { b.set_theme(1); },
         [&] { EXPECT_NE(read_file(settings).find("\"theme\":1"), std::string::npos); }},
        {"workspaces written at once", [&] { b.rename_collection(at({0}), "Renamed"); }, workspaces_written},
        {"workspaces written by the saver thread",
         [&] {
             grow_past_written_at_once(state.workspaces[0].collections[0]);
             b.rename_collection(at({0}), "Big, renamed");
             wait_for_saves();
         },
         workspaces_written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        block(true);
        c.change();
        block(false);
        finish_saves();
        c.expect_written();
        b.set_theme(0);
        // Saved since: shut-down writes nothing.
        expect_no_save(finish_saves, "nothing failed");
    }
    EXPECT_GT(read_file(file()).size(), written_at_once_limit);

    // The cause not mended, or another in its place: the save fails again at shut-down and
    // nothing is shown (a failure for another reason is, while the window runs).
    shown.clear();
    block(true);
    b.rename_collection(at({0}), "Never written");
    wait_for_saves();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
    block(false);
    const std::filesystem::path backup = file().string() + ".bak";
    std::filesystem::remove_all(backup);
    std::filesystem::create_directories(backup / "in-the-way");
    const std::string before = read_file(file());
    finish_saves();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(read_file(file()), before);
    std::filesystem::remove_all(backup);
    // Shut-down finishes the saves more than once (after the loop, with the backend, with the
    // state): the failed save was tried again already and is not written a second time.
    expect_no_save(finish_saves, "a failed save is written again once");
    block(false);
    backend_object = nullptr;
}

TEST_F(Collections, WorkspacesSignalsAndFile)
{
    QSignalSpy workspace_changed(&b, &backend::current_workspace_index_changed);
    QSignalSpy environment_changed(&b, &backend::current_environment_index_changed);
    b.create_workspace("Second");
    b.create_workspace("Third");
    EXPECT_EQ(workspace_changed.count(), 0);
    EXPECT_EQ(b.get_current_workspace_index(), 0);
    expect_saved("created");

    b.set_current_workspace_index(2);
    ASSERT_EQ(workspace_changed.count(), 1);
    EXPECT_EQ(workspace_changed[0][0].toInt(), 2);
    EXPECT_EQ(environment_changed.count(), 1);
    EXPECT_NE(read_file(file()).find("\"active_workspace_id\":" + std::to_string(state.workspaces[2].id)), std::string::npos);
    b.rename_workspace("Renamed");
    EXPECT_EQ(workspaces_model()->data(workspaces_model()->index(2, 0), 0).toString(), "Renamed");
    b.create_environment("Env");
    b.create_collection(QModelIndex(), "Doomed");
    b.create_collection_request(at({0}));
    b.open_collection_tab(at({0}));
    b.open_environment_tab(0);
    expect_saved("third workspace filled");

    // Deleting the last workspace makes the one before it active.
    QSignalSpy tree_reset(&tree(), &QAbstractItemModel::modelReset);
    b.delete_workspace();
    EXPECT_EQ(tree_reset.count(), 1);
    EXPECT_EQ(workspace_changed.last()[0].toInt(), 1);
    EXPECT_EQ(b.get_current_workspace_index(), 1);
    ASSERT_EQ(state.workspaces.size(), 2u);
    // Its request tab stays, modified and free; its collection and environment tabs are gone.
    ASSERT_EQ(state.tabs.size(), 1u);
    EXPECT_TRUE(tab_request(0).is_modified);
    EXPECT_EQ(tab_request(0).collection, nullptr);
    EXPECT_EQ(environments_model()->rowCount(), 0);
    expect_saved("deleted the last");

    // Deleting a middle one makes the former next one active at the same index.
    b.create_workspace("Fourth");
    b.set_current_workspace_index(1);
    b.delete_workspace();
    EXPECT_EQ(workspace_changed.last()[0].toInt(), 1);
    EXPECT_EQ(state.workspaces[1].name.view(), "Fourth");
    // Choosing the active one again still saves, signals and resets.
    const int before = workspace_changed.count();
    b.set_current_workspace_index(1);
    EXPECT_EQ(workspace_changed.count(), before + 1);
    expect_saved("deleted a middle one");
}

TEST_F(Collections, EnvironmentsTabsAndVariables)
{
    QSignalSpy environment_changed(&b, &backend::current_environment_index_changed);
    for (const char* environment : {"Dev", "Stage", "Prod"}) b.create_environment(environment);
    EXPECT_EQ(environment_changed.count(), 3);
    EXPECT_EQ(b.get_current_environment_index(), -1);
    EXPECT_EQ(b.get_current_environment_name(), "No Environment");
    b.set_current_environment_index(2);
    EXPECT_EQ(environment_changed.last()[0].toInt(), 2);
    EXPECT_EQ(b.get_current_environment_name(), "Prod");

    // Tabs and the editor follow their environment by id through every change of the list.
    const int stage_tab = b.open_environment_tab(1);
    const int prod_tab = b.open_environment_tab(2);
    EXPECT_EQ(b.open_environment_tab(1), stage_tab);
    b.set_active_environment(prod_tab);
    b.add_env_variable();
    b.update_env_variable_key(0, "host");
    b.update_env_variable_value(0, QString(1500, 'v'));
    EXPECT_EQ(environment_editor_variables_model()->rowCount(), 1);
    EXPECT_EQ(selected_environment_variables_model()->rowCount(), 1);
    EXPECT_EQ(state.workspaces[0].environments[2].variables[0].value.size(), 1500u);  // kept whole
    b.toggle_env_variable(0);
    b.toggle_env_variable(0);
    EXPECT_TRUE(state.workspaces[0].environments[2].variables[0].enabled);
    expect_saved("variables");

    // Deleting one before the selected one signals its new, lower index.
    b.delete_environment(0);
    EXPECT_EQ(environment_changed.last()[0].toInt(), 1);
    EXPECT_EQ(tabs().data(tabs().index(stage_tab, 0), role_number(R::Name)).toString(), "Stage");
    EXPECT_EQ(tabs().data(tabs().index(prod_tab, 0), role_number(R::Name)).toString(), "Prod");
    EXPECT_EQ(environment_editor_variables_model()->data(environment_editor_variables_model()->index(0, 1), 0).toString(),
              "host");

    // Renaming another environment does not signal; renaming the selected one does.
    int count = environment_changed.count();
    b.rename_environment(0, "Staging");
    EXPECT_EQ(environment_changed.count(), count);
    b.rename_environment(1, "Production");
    EXPECT_EQ(environment_changed.count(), count + 1);
    EXPECT_EQ(b.get_current_environment_name(), "Production");

    // Deleting the selected one unselects it, closes its tab and empties the editor.
    b.delete_environment(1);
    EXPECT_EQ(environment_changed.last()[0].toInt(), -1);
    EXPECT_EQ(state.tabs.size(), 1u);
    EXPECT_EQ(environment_editor_variables_model()->rowCount(), 0);
    EXPECT_EQ(selected_environment_variables_model()->rowCount(), 0);
    // With no environment in the editor the variable slots do nothing and save nothing.
    expect_no_save([&] { b.add_env_variable(); }, "variable without an editor environment");
    b.set_active_environment(-1);
    expect_no_save([&] { b.add_env_variable(); }, "variable after -1");

    // Moving: to the active workspace nothing; elsewhere it arrives unselected.
    b.create_workspace("Other");
    b.set_current_environment_index(0);
    expect_no_save([&] { b.move_environment_to_workspace(0, 0); }, "move to the active workspace");
    b.move_environment_to_workspace(0, 1);
    EXPECT_EQ(b.get_current_environment_index(), -1);
    EXPECT_TRUE(state.tabs.empty());
    ASSERT_EQ(state.workspaces[1].environments.size(), 1u);
    EXPECT_EQ(state.workspaces[1].selected_environment_id, -1);
    b.set_current_workspace_index(1);
    EXPECT_EQ(environments_model()->rowCount(), 1);
    EXPECT_EQ(environments_model()->data(environments_model()->index(0, 0), 0).toString(), "Staging");
    expect_saved("moved");
}

TEST_F(Collections, LargeWorkspacesAreWrittenByTheSaverThread)
{
    b.create_collection(QModelIndex(), "Big");
    Collection* node = state.workspaces[0].collections[0];
    for (int i = 0; i < 400; ++i) {
        Request& request = node->requests.emplace_back();
        request.id = generate_id();
        request.name.set("request " + std::to_string(i));
        request.body.type = BodyType::Text;
        request.body.text = std::string(4096, 'b');
        request.collection = node;
    }
    reset_workspace_models();
    // Several saves in a row: the file ends as the last one left it, whole.
    for (int i = 0; i < 5; ++i) b.rename_collection_request(at({0, i}), QString("renamed %1").arg(i));
    b.create_collection(at({0}), "Child");
    expect_saved("saver thread");
    EXPECT_GT(read_file(file()).size(), written_at_once_limit);
    // The backup is a whole earlier file (intermediate texts may have been skipped).
    const std::string backup = read_file(home / "tarnwick" / "collections.json.bak");
    EXPECT_EQ(backup.rfind(R"({"schema_version":2,)", 0), 0u);
    EXPECT_EQ(backup.back(), '}');
    EXPECT_TRUE(problems.empty());
}

using CollectionsDeathTest = Collections;

TEST_F(CollectionsDeathTest, BrokenPreconditionsStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    b.create_collection(QModelIndex(), "C");
    b.create_collection_request(at({0}));
    b.create_collection(QModelIndex(), "Empty");
    EXPECT_DEATH(b.rename_collection_request(at({0}), "x"), "the tree index denotes a stored request");
    EXPECT_DEATH(b.add_request_to_collection(0, at({0, 0}), "x"), "the tree index does not denote a stored request");
    EXPECT_DEATH(b.create_collection(at({0, 0}), "x"), "the tree index does not denote a stored request");
    EXPECT_DEATH(b.duplicate_collection(at({1, 0})), "neither a stored request nor an empty placeholder");
    EXPECT_DEATH(b.move_collection_to_workspace(QModelIndex(), 0), "the tree index is valid");
    EXPECT_DEATH(b.move_collection_to_workspace(at({0}), 3), "the workspace index lies within the workspaces");
    EXPECT_DEATH(b.set_current_workspace_index(1), "the workspace index lies within the workspaces");
    EXPECT_DEATH(b.delete_workspace(), "the active workspace is not the first one");
    EXPECT_DEATH(b.rename_workspace(""), "the workspace name is not empty");
    EXPECT_DEATH(b.rename_environment(0, "x"), "the environment index lies within the active workspace's environments");
    EXPECT_DEATH(b.move_environment_to_workspace(0, 4), "the target workspace exists");
    b.create_environment("E");
    b.set_active_environment(b.open_environment_tab(0));
    EXPECT_DEATH(b.remove_env_variable(0), "the variable row exists");
    EXPECT_DEATH(b.save_request_tab(1), "the tab is a request tab");
}
