// The collections tree, the workspaces and environments lists and the variable tables, read
// over a small state of their own, with Qt's model tester watching their structure.
#include "models/collection_tree_model.h"
#include "models/workspace_models.h"
#include "base/log.h"
#include "support/log_capture.h"
#include "support/model_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarnwick;
using Roles = CollectionTreeRoles;

namespace {

// Two named workspaces, with collections taken from an arena. The models read active and editor_id
// as they change: the tests set them between begin_reset and end_reset, and the models show the
// new values. failures gathers the model tester's complaints, and each test expects it empty at
// the end.
class Models : public ::testing::Test {
protected:
    void SetUp() override
    {
        workspaces.resize(2);
        workspaces[0].name.set("First");
        workspaces[1].name.set("Second");
    }

    // A node without a parent goes to the top level of the chosen workspace; otherwise
    // append_child links it under parent.
    Collection* add(const char* name, Collection* parent = nullptr, std::size_t workspace = 0)
    {
        Collection* node = arena.make();
        node->name.set(name);
        if (parent)
            append_child(parent, node);
        else
            workspaces[workspace].collections.push_back(node);
        return node;
    }
    // The request gets its back link to the collection here; a test may clear that link
    // afterwards.
    Request& add_request(Collection* collection, const char* name, HttpMethod method = HttpMethod::Get)
    {
        Request& request = collection->requests.emplace_back();
        request.name.set(name);
        request.method = method;
        request.collection = collection;
        return request;
    }

    CollectionArena arena;
    std::vector<Workspace> workspaces;
    std::int64_t active = 0;
    // -1 leaves the editor table showing no environment.
    std::int64_t editor_id = -1;
    test::ModelTestFailures failures;
};

// role_number turns the enum into the integer role that data() takes.
QVariant role(const QAbstractItemModel& model, const QModelIndex& index, Roles r)
{
    return model.data(index, role_number(r));
}

}  // namespace

TEST_F(Models, TreeRowsFlagsAndParents)
{
    Collection* api = add("API");
    Collection* empty = add("Empty");
    Collection* users = add("Users", api);
    Collection* admin = add("Admin", api);
    Collection* deep = add("Deep", admin);
    Collection* deeper = add("Deeper", deep);
    add_request(api, "list");
    add_request(api, "create", HttpMethod::Post);
    // The test expects method 6 to read as CONNECT below, and 42, which matches no method, to read
    // as empty text.
    Request& tunnel = add_request(api, "tunnel", static_cast<HttpMethod>(6));
    add_request(users, "one");
    Request& odd = add_request(deeper, "odd", static_cast<HttpMethod>(42));
    odd.collection = nullptr;  // a file may leave a request unlinked; the tree still places it

    CollectionTreeModel tree(workspaces, active);
    // Watched runs the model tester over the tree; announced_every_row is checked at the end.
    test::Watched watch(&tree);

    ASSERT_EQ(tree.rowCount(), 2);
    EXPECT_EQ(tree.columnCount(), 1);
    EXPECT_TRUE(tree.hasChildren());
    const QModelIndex api_index = tree.index(0, 0);
    // Two child collections first, in sibling order, then three requests in list order.
    ASSERT_EQ(tree.rowCount(api_index), 5);
    const char* names[] = {"Users", "Admin", "list", "create", "tunnel"};
    for (int row = 0; row < 5; ++row) {
        const QModelIndex child = tree.index(row, 0, api_index);
        EXPECT_EQ(role(tree, child, Roles::Name).toString().toStdString(), names[row]);
        EXPECT_EQ(role(tree, child, Roles::IsRequest).toBool(), row >= 2);
        EXPECT_EQ(tree.parent(child), api_index);
        // Request rows and collection rows carry two different fixed flag sets.
        EXPECT_EQ(tree.flags(child), row >= 2 ? Qt::ItemFlags(160) : Qt::ItemFlags(32));
    }
    EXPECT_EQ(role(tree, tree.index(4, 0, api_index), Roles::RequestMethod).toString(), "CONNECT");
    EXPECT_EQ(role(tree, tree.index(3, 0, api_index), Roles::RequestMethod).toString(), "POST");
    EXPECT_EQ(role(tree, api_index, Roles::RequestMethod).toString(), "");
    EXPECT_FALSE(role(tree, api_index, Roles::IsEmpty).toBool());
    // request_index finds a request's row from its pointer alone.
    EXPECT_EQ(tree.index(4, 0, api_index), tree.request_index(&tunnel));
    EXPECT_FALSE(tree.index(5, 0, api_index).isValid());
    EXPECT_FALSE(tree.index(0, 0, tree.index(2, 0, api_index)).isValid());  // nothing below a request

    // The empty collection shows one placeholder row.
    const QModelIndex empty_index = tree.index(1, 0);
    ASSERT_EQ(tree.rowCount(empty_index), 1);
    EXPECT_TRUE(tree.hasChildren(empty_index));
    const QModelIndex placeholder = tree.index(0, 0, empty_index);
    EXPECT_TRUE(role(tree, placeholder, Roles::IsEmpty).toBool());
    EXPECT_FALSE(role(tree, placeholder, Roles::Name).isValid());
    EXPECT_EQ(tree.flags(placeholder), Qt::ItemFlags(160));
    EXPECT_EQ(tree.parent(placeholder), empty_index);
    EXPECT_EQ(tree.rowCount(placeholder), 0);
    EXPECT_FALSE(tree.hasChildren(placeholder));
    EXPECT_FALSE(tree.index(0, 0, placeholder).isValid());
    EXPECT_EQ(tree.get_collection_model_index(empty), empty_index);

    // A nested request's parent is its collection at its place among its siblings; an index made
    // for a deep collection leads up the chain to its root row.
    const QModelIndex users_request = tree.index(0, 0, tree.index(0, 0, api_index));
    EXPECT_EQ(tree.parent(users_request).row(), 0);
    const QModelIndex deeper_index = tree.get_collection_model_index(deeper);
    ASSERT_TRUE(deeper_index.isValid());
    EXPECT_EQ(role(tree, deeper_index, Roles::Name).toString(), "Deeper");
    // Deeper's parent is Deep, and Deep's parent is Admin, row 1 under API.
    const QModelIndex up = tree.parent(tree.parent(deeper_index));
    EXPECT_EQ(up, tree.index(1, 0, api_index));
    EXPECT_EQ(tree.parent(up), api_index);
    EXPECT_FALSE(tree.parent(api_index).isValid());
    const QModelIndex odd_index = tree.request_index(&odd);
    EXPECT_EQ(tree.parent(odd_index), deeper_index);
    EXPECT_EQ(role(tree, odd_index, Roles::RequestMethod).toString(), "");
    EXPECT_EQ(tree.get_collection_model_index(deep), tree.parent(deeper_index));

    // Roles outside the table and invalid indexes.
    test::LogCapture log;
    // An unknown role logs a warning and an invalid index logs an error. Role 7 on the placeholder
    // gives no value and no log, since only two lines are expected.
    EXPECT_FALSE(tree.data(api_index, 4).isValid());
    EXPECT_FALSE(tree.data(QModelIndex(), 0).isValid());
    EXPECT_FALSE(tree.data(placeholder, 7).isValid());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].first, logging::Level::Warning);
    EXPECT_EQ(log.lines()[0].second, "Unhandled role: 4");
    EXPECT_EQ(log.lines()[1].first, logging::Level::Error);
    EXPECT_EQ(log.lines()[1].second, "Index is nil or not valid");

    // Collections of another workspace are not shown by this tree.
    Collection* elsewhere = add("Elsewhere", nullptr, 1);
    EXPECT_FALSE(tree.get_collection_model_index(elsewhere).isValid());
    EXPECT_FALSE(tree.shows(add("Child", elsewhere)));

    // The tree follows the active workspace; without one it is empty.
    tree.begin_reset();
    active = 1;
    tree.end_reset();
    EXPECT_EQ(tree.rowCount(), 1);
    EXPECT_TRUE(tree.get_collection_model_index(elsewhere).isValid());
    tree.begin_reset();
    // Index 5 names no workspace, so the tree has no rows.
    active = 5;
    tree.end_reset();
    EXPECT_EQ(tree.rowCount(), 0);
    EXPECT_FALSE(tree.hasChildren());
    EXPECT_TRUE(watch.announced_every_row());
    EXPECT_TRUE(failures.messages().isEmpty()) << failures.text();
}

TEST_F(Models, WorkspacesAndEnvironmentsLists)
{
    Environment dev;
    dev.id = 11;
    dev.name.set("Dev");
    workspaces[0].environments.push_back(dev);
    Environment prod;
    prod.id = 12;
    prod.name.set("Prod");
    workspaces[1].environments.push_back(prod);
    workspaces[1].environments.push_back(dev);

    // The workspaces list spans every workspace; the environments list shows only the active
    // one's.
    WorkspacesListModel list(workspaces);
    EnvironmentsListModel environments(workspaces, active);
    test::Watched watch_list(&list), watch_environments(&environments);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.data(list.index(1, 0), 0).toString(), "Second");
    EXPECT_EQ(list.roleNames().value(0), "name");
    EXPECT_EQ(environments.rowCount(), 1);
    EXPECT_EQ(environments.data(environments.index(0, 0), 0).toString(), "Dev");

    environments.begin_reset();
    active = 1;
    environments.end_reset();
    ASSERT_EQ(environments.rowCount(), 2);
    EXPECT_EQ(environments.data(environments.index(0, 0), 0).toString(), "Prod");

    test::LogCapture log;
    EXPECT_FALSE(list.data(list.index(0, 0), 1).isValid());
    // The list is flat: a valid parent has no rows, and asking logs at info level.
    EXPECT_EQ(list.rowCount(list.index(0, 0)), 0);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].second, "Unhandled role: 1");
    EXPECT_EQ(log.lines()[1].first, logging::Level::Info);
    EXPECT_EQ(log.lines()[1].second, "Parent is not nil and valid");

    environments.begin_reset();
    active = -1;  // no workspace
    environments.end_reset();
    EXPECT_EQ(environments.rowCount(), 0);
    EXPECT_TRUE(failures.messages().isEmpty()) << failures.text();
}

TEST_F(Models, VariableTables)
{
    Environment environment;
    environment.id = 21;
    environment.name.set("Dev");
    environment.variables.push_back({Text128("host"), TextValue("example.test"), true});
    environment.variables.push_back({Text128("port"), TextValue("8080"), false});
    workspaces[1].environments.push_back(environment);

    using Shows = EnvironmentVariablesModel::Shows;
    // Both tables read the same workspaces, active and editor_id; Shows decides which environment
    // each one shows.
    EnvironmentVariablesModel editor(Shows::Editor, workspaces, active, editor_id);
    EnvironmentVariablesModel selected(Shows::Selected, workspaces, active, editor_id);
    test::Watched watch_editor(&editor), watch_selected(&selected);

    // Nothing shown: no rows.
    EXPECT_EQ(editor.rowCount(), 0);
    EXPECT_EQ(selected.rowCount(), 0);

    // The editor shows an environment of any workspace by its id.
    editor.begin_reset();
    editor_id = 21;
    editor.end_reset();
    ASSERT_EQ(editor.rowCount(), 2);
    // Four columns: enabled flag, variable name, value, and a fourth that holds an empty string.
    EXPECT_EQ(editor.columnCount(), 4);
    EXPECT_EQ(editor.data(editor.index(1, 0), 0), QVariant(false));
    EXPECT_EQ(editor.data(editor.index(0, 1), 0).toString(), "host");
    EXPECT_EQ(editor.data(editor.index(0, 2), 0).toString(), "example.test");
    EXPECT_EQ(editor.data(editor.index(0, 3), 0), QVariant(QString()));
    // Role 1 is "enabled" (see roleNames below), so any column gives port's flag, false.
    EXPECT_EQ(editor.data(editor.index(1, 2), 1), QVariant(false));
    const char* headers[] = {"", "Variable", "Value", ""};
    for (int section = 0; section < 4; ++section)
        EXPECT_EQ(editor.headerData(section, Qt::Horizontal, 0).toString().toStdString(), headers[section]);
    EXPECT_FALSE(editor.headerData(4, Qt::Horizontal, 0).isValid());
    EXPECT_EQ(editor.roleNames().value(1), "enabled");

    // Once the editor lets go, an index it handed out gives no value and logs nothing.
    const QModelIndex kept = editor.index(0, 1);
    editor.begin_reset();
    editor_id = -1;
    editor.end_reset();
    test::LogCapture log;
    // The row behind kept is gone after the reset, so data gives no value and, unlike a bad index,
    // logs nothing.
    EXPECT_FALSE(editor.data(kept, 0).isValid());
    EXPECT_TRUE(log.empty());

    // The selected table follows the active workspace's selection; an id that names no
    // environment shows nothing.
    selected.begin_reset();
    active = 1;
    // The selected table reads selected_environment_id from the active workspace; 99 below names
    // no environment.
    workspaces[1].selected_environment_id = 21;
    selected.end_reset();
    ASSERT_EQ(selected.rowCount(), 2);
    EXPECT_EQ(selected.data(selected.index(0, 1), 0).toString(), "host");
    selected.begin_reset();
    workspaces[1].selected_environment_id = 99;
    selected.end_reset();
    EXPECT_EQ(selected.rowCount(), 0);

    // Bad indexes: the editor logs them, the selected table does not.
    log.clear();
    // The selected table turns down an invalid index silently, while the editor logs one error for
    // it.
    EXPECT_FALSE(selected.data(QModelIndex(), 0).isValid());
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(editor.data(QModelIndex(), 0).isValid());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].second, "Index is nil or not valid");
    EXPECT_TRUE(failures.messages().isEmpty()) << failures.text();
}
