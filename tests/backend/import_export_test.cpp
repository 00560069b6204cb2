// The import and export slots: dialog locations, result signals, what joins the workspace, the
// saves, the files written and the log lines.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/import_export.h"
#include "base/log.h"
#include "io/importer.h"
#include "io/io_test_support.h"
#include "models/collection_tree_nodes.h"
#include "net/effective_auth.h"
#include "net/variables.h"
#include "support/backend_test_support.h"
#include "support/log_capture.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;

namespace {

// Binary mode keeps the bytes unchanged, so the test can compare files byte for byte, including
// the backup and the exported text.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file is truncated and the text written as given, with no newline conversion, so a test can
// overwrite an input file between imports.
void write_file(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// This is a one-request collection whose method is written in lower case ("get"). The importer
// logs a warning for it and sends GET instead, so every import of this text ends with
// imported_with_a_warning rather than the plain success message.
const std::string postman_file = R"({"info":{"name":"Imported","schema":")" + std::string(postman_v21_schema) +
                                 R"("},"item":[{"name":"R","request":{"method":"get","url":"http://h/x"}}]})";
// What an import of `postman_file` says: its method "get" is not one the program knows.
const std::string imported_with_a_warning =
    "Collection imported with 1 warning: some parts were left out or changed. See the log for details.";
// A collection of `count` requests, large enough that its import is still being built while
// the test goes on.
std::string large_postman_file(int count)
{
    // Items are joined with a comma before each one except the first (the `i ? "," : ""`). For
    // example, count 2 gives the requests ".../0" and ".../1" with one comma between them. Each
    // request has its own URL path, a header and a raw body, so the build takes time in proportion
    // to count.
    std::string text = R"({"info":{"name":"Large","schema":")" + std::string(postman_v21_schema) + R"("},"item":[)";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::string(R"({"name":"R","request":{"method":"POST","url":"http://h/)") +
                std::to_string(i) + R"(","header":[{"key":"a","value":"b"}],"body":{"mode":"raw","raw":"{}"}}})";
    return text + "]}";
}
// This holds one enabled variable, k = v, and is marked with the environment scope. Importing it
// succeeds with no warning, as EnvironmentImportAndExport shows.
const std::string environment_file =
    R"({"name":"Env","values":[{"key":"k","value":"v","enabled":true}],"_postman_variable_scope":"environment",)"
    R"("_postman_exported_using":"Postman/10"})";

// Hands out tree indexes the way the collections tree names its nodes.
class TreeIndexes : public QAbstractListModel {
public:
    // A single row with no data is enough. Only the index from of() matters, and nothing reads the
    // model's contents.
    int rowCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    // createIndex is protected, so this public helper exposes it. The internal pointer carries
    // tree_node_reference(node, kind), which lets a test hand export_collection an index that
    // names a node and its kind.
    QModelIndex of(const void* node, TreeNodeKind kind) const { return createIndex(0, 0, tree_node_reference(node, kind)); }
};

class ImportExport : public ::testing::Test {
protected:
    // enter_config_home gives each test a fresh configuration folder, so collections.json and its
    // .bak start out per test. "files" holds the inputs and outputs the dialogs would name. The
    // global models are made only when absent, so they are shared by every test in the process.
    // logs.clear drops anything logged during setup.
    void SetUp() override
    {
        home = test::enter_config_home("io");
        std::filesystem::create_directories(home / "files");
        if (!global_models.tabs) create_global_models();
        ensure_workspace();
        backend_object = &b;
        logs.clear();
    }
    void TearDown() override
    {
        // The global pointer to b is cleared before b itself is destroyed, because fixture members
        // outlive TearDown. The workspaces and the collections arena are global state and would
        // otherwise carry over into the next test.
        backend_object = nullptr;
        state.workspaces.clear();
        state.collections_arena.reset();
        std::filesystem::remove_all(home);
    }

    // The caller passes the name already percent-encoded, as a dialog would. For example,
    // "x%231.json" addresses the file "x#1.json" that file("x#1.json") writes.
    std::string url(const std::string& encoded_name) { return "file://" + (home / "files").string() + "/" + encoded_name; }
    std::filesystem::path file(const std::string& name) { return home / "files" / name; }
    // Saves of the workspaces land here, under the test's configuration home.
    std::filesystem::path collections_json() { return home / "tarnwick" / "collections.json"; }

    // Members are built in declaration order, so the application exists before b and is destroyed
    // after it.
    test::TestApplication application;
    backend b;
    std::filesystem::path home;
    test::LogCapture logs;
};

// Runs the event loop until `spy` has seen `count` signals (imports report once the import
// thread has built the records); whether it has.
bool wait_for(const QSignalSpy& spy, int count = 1)
{
    // This returns false if the event loop's limit passes before `count` signals have arrived.
    // Callers that must not continue then wrap it in ASSERT_TRUE.
    return test::run_events_until([&] { return spy.count() >= count; }, 120);
}

// The one result of an import or export (waited for).
std::pair<bool, std::string> result_of(const QSignalSpy& spy)
{
    // The count check also catches a slot that reports twice. The first argument is the success
    // flag and the second is the message shown to the user.
    wait_for(spy);
    EXPECT_EQ(spy.count(), 1);
    if (spy.count() < 1) return {false, "(no signal)"};
    return {spy.at(0).at(0).toBool(), spy.at(0).at(1).toString().toStdString()};
}

}  // namespace

TEST_F(ImportExport, ImportedCollectionJoinsTheWorkspaceWithOneSave)
{
    // Saving first makes collections.json exist, so `before` is its content before the import. The
    // .bak equals `before` only if no save happens between this one and the import's own save.
    ASSERT_TRUE(save_workspaces());
    const std::string before = read_file(collections_json());
    write_file(file("x#1.json"), postman_file);
    QSignalSpy spy(&b, &backend::collectionImportFinished);
    ASSERT_NE(global_models.collections, nullptr);
    QSignalSpy inserted(global_models.collections, &QAbstractItemModel::rowsInserted);
    // The sink runs on whichever thread logs, so the flag is atomic. The test's thread id is
    // captured by value, so the comparison inside the sink tells whether the warning came from a
    // different thread.
    std::atomic<bool> logged_off_ui = false;  // the build's warning comes from the import thread
    const int sink = logging::add_sink([&, ui = std::this_thread::get_id()](logging::Level, std::string_view message) {
        if (message.starts_with("Unsupported method")) logged_off_ui = std::this_thread::get_id() != ui;
    });
    // "%23" is the encoded "#". The slot decodes it back to the file "x#1.json" written above.
    b.import_collection(QString::fromStdString(url("x%231.json")));
    // The slot returns at once: the file is read and the records built on the import thread.
    EXPECT_EQ(spy.count(), 0);
    // The workspace is checked right after the call, before any events run, so the collection
    // cannot have been added yet.
    EXPECT_TRUE(active_workspace().collections.empty());
    EXPECT_EQ(result_of(spy), std::make_pair(true, imported_with_a_warning));
    // The sink captures locals by reference, so it is removed before they go out of scope and
    // before more logging can reach it.
    logging::remove_sink(sink);
    EXPECT_TRUE(logged_off_ui);
    ASSERT_EQ(inserted.count(), 1);  // the new top-level row, announced to the tree
    // An invalid parent index means a top-level row. Row 0 follows from the workspace having been
    // empty.
    EXPECT_FALSE(inserted.at(0).at(0).value<QModelIndex>().isValid());
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    ASSERT_EQ(active_workspace().collections.size(), 1u);
    const Collection& imported = *active_workspace().collections.front();
    EXPECT_EQ(imported.name.view(), "Imported");
    ASSERT_EQ(imported.requests.size(), 1u);
    // The request's back pointer names the collection that now lives in the workspace, not the
    // object the import thread built it in.
    EXPECT_EQ(imported.requests[0].collection, &imported);
    // Saved once: the backup holds the file as it was before the import.
    EXPECT_EQ(read_file(collections_json().string() + ".bak"), before);
    // The requests' written forms, made on the import thread, are what a save writes afresh.
    for (const Request& request : imported.requests) forget_written_form(request);
    // Once the cached written forms are forgotten, make_workspaces_text renders every request
    // again. The file matching this text shows that the forms cached on the import thread equal a
    // fresh rendering.
    std::string afresh;
    ASSERT_TRUE(make_workspaces_text(state.workspaces, state.active_workspace_index, afresh));
    EXPECT_EQ(read_file(collections_json()), afresh);
    // The warning was logged, the import still succeeded.
    EXPECT_TRUE(logs.contains(logging::Level::Warning, "Unsupported method \"get\" for request \"R\". Setting method to GET"));
}

// The collection's and the folders' own authorization come in, and the requests that inherit
// it send it; what the import left out is counted in its result, the log having the details.
TEST_F(ImportExport, CollectionAuthorizationReachesTheSendAndWarningsAreCounted)
{
    const std::string jwt = "eyJ" + std::string(2997, 'j');
    // The collection carries a bearer token. The folder Keyed has an API key whose value is
    // "{{k}}", and Keyed holds the folder Signed, whose kind of authorization the program lacks.
    // Top is a request with a graphql body. The result counts two warnings for this file.
    write_file(file("auth.json"),
               R"({"info":{"name":"Auth","schema":")" + std::string(postman_v21_schema) + R"("},)"
               R"("auth":{"type":"bearer","bearer":[{"key":"token","value":")" + jwt + R"("}]},"item":[)"
               R"({"name":"Keyed","auth":{"type":"apikey","apikey":[{"key":"key","value":"X-Key"},{"key":"value","value":"{{k}}"}]},)"
               R"("item":[{"name":"InKeyed","request":{"method":"GET","url":"http://h/1"}},)"
               R"({"name":"Signed","auth":{"type":"awsv4"},"item":[{"name":"InSigned","request":{"method":"GET","url":"http://h/2"}}]}]},)"
               R"({"name":"Top","request":{"method":"POST","url":"http://h/3","body":{"mode":"graphql"}}}]})");
    QSignalSpy spy(&b, &backend::collectionImportFinished);
    b.import_collection(QString::fromStdString(url("auth.json")));
    EXPECT_EQ(result_of(spy), std::make_pair(true, std::string("Collection imported with 2 warnings: some parts were left out "
                                                               "or changed. See the log for details.")));
    ASSERT_EQ(active_workspace().collections.size(), 1u);
    const Collection& root = *active_workspace().collections.front();
    // The environment sets k to the token, so the "{{k}}" in Keyed's API key resolves to jwt when
    // authorization_for_send is given this environment.
    Environment environment;
    EnvironmentVariableField key;
    key.variable.set("k");
    key.value.set(jwt);
    key.enabled = true;
    environment.variables.push_back(key);
    // A missing request is already reported by EXPECT_NE. A default Authorization is then returned
    // so the checks below fail rather than dereference null.
    const auto sent = [&](std::string_view name) -> Authorization {
        const Request* request = test::find_request(root, name);
        EXPECT_NE(request, nullptr) << name;
        return request ? authorization_for_send(*request, &environment) : Authorization{};
    };
    // Top has no authorization of its own, so it gets the collection's bearer token as
    // AuthType::Token.
    EXPECT_EQ(sent("Top").type, AuthType::Token);
    EXPECT_EQ(sent("Top").bearer_token.view(), jwt);
    // InKeyed inherits Keyed's API key, and its value is "{{k}}" resolved through the environment.
    EXPECT_EQ(sent("InKeyed").type, AuthType::ApiKey);
    EXPECT_EQ(sent("InKeyed").api_key_value.view(), jwt);
    // A folder whose kind the program lacks inherits, as a request's does.
    EXPECT_EQ(sent("InSigned").type, AuthType::ApiKey);
    // The collection's authorization is kept in the workspaces file.
    EXPECT_NE(read_file(collections_json()).find(R"("bearer_token":")" + jwt + "\""), std::string::npos);
    // With zero warnings the message carries no count.
    EXPECT_EQ(collection_imported_message(0), "Collection imported successfully");
}

TEST_F(ImportExport, FailedImportsChangeNothing)
{
    ASSERT_TRUE(save_workspaces());
    const std::string before = read_file(collections_json());
    // Each file fails at a different stage: an unknown schema, a key given twice in one object, a
    // header value that is a number, an export with no workspace, and a resource name that is a
    // number.
    write_file(file("unknown.json"), R"({"info":{"schema":"x"}})");
    write_file(file("dup.json"), R"({"a":1,"a":2})");
    write_file(file("typed.json"), R"({"info":{"name":"C","schema":")" + std::string(postman_v21_schema) +
                                        R"("},"item":[{"name":"R","request":{"header":[{"key":"a","value":5}]}}]})");
    write_file(file("noworkspace.json"),
               R"({"__export_format":4,"__export_source":"insomnia.desktop.app:v1","resources":[]})");
    write_file(file("insomnia typed.json"),
               R"({"__export_format":4,"__export_source":"insomnia.desktop.app:v1","resources":[{"name":1}]})");
    const std::string folder = (home / "files").string();
    struct Case {
        std::string location;
        std::string message;
        logging::Level level;
    };
    const Case cases[] = {
        {"File://" + folder + "/unknown.json", "Invalid URL scheme (must be file://)", logging::Level::Debug},
        {"file:/", "Invalid URL scheme (must be file://)", logging::Level::Debug},
        {"file://", "Failed to import collection: failed to read schema file: Not_Exist", logging::Level::Error},
        {url("missing.json"), "Failed to import collection: failed to read schema file: Not_Exist", logging::Level::Error},
        {url("dup.json"), "Failed to import collection: failed to parse schema file: Duplicate_Object_Key", logging::Level::Error},
        {url("unknown.json"), "Failed to import collection \"" + folder + "/unknown.json\": Unknown schema", logging::Level::Info},
        {url("typed.json"),
         "Failed to import Postman collection \"" + folder + "/typed.json\": item[0].request.header[0].value: expected text, found a number",
         logging::Level::Error},
        {std::string("file://") + TARNWICK_TESTDATA + "/io/postman_v200_newman_bom.postman_collection.json",
         std::string("Failed to import collection \"") + TARNWICK_TESTDATA +
             "/io/postman_v200_newman_bom.postman_collection.json\": Unknown schema",
         logging::Level::Info},
        {url("noworkspace.json"), "Failed to import Insomnia (v4) collection \"" + folder + "/noworkspace.json\": No workspace was found",
         logging::Level::Error},
        {"file://" + folder + "/insomnia typed.json",
         "Failed to import Insomnia (v4) collection \"" + folder + "/insomnia typed.json\": resources[0].name: expected text, found a number",
         logging::Level::Error},
    };
    // A new spy per case lets result_of expect exactly one signal. Clearing the logs lets each
    // case check only its own lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        logs.clear();
        QSignalSpy spy(&b, &backend::collectionImportFinished);
        b.import_collection(QString::fromStdString(c.location));
        EXPECT_EQ(result_of(spy), std::make_pair(false, c.message));
        if (c.level == logging::Level::Debug)
            EXPECT_TRUE(logs.empty());
        else
            EXPECT_TRUE(logs.contains(c.level, c.message));
    }
    // No .bak file means no failed import ever saved the workspaces.
    EXPECT_TRUE(active_workspace().collections.empty());
    EXPECT_EQ(read_file(collections_json()), before);
    EXPECT_FALSE(std::filesystem::exists(collections_json().string() + ".bak"));
}

TEST_F(ImportExport, ImportsJoinTheWorkspaceTheyWereAskedIn)
{
    write_file(file("c.json"), postman_file);
    write_file(file("env.json"), environment_file);
    // The new workspace is made current, so it is the one the imports below are asked in.
    b.create_workspace("Second");
    b.set_current_workspace_index(1);
    QSignalSpy collections(&b, &backend::collectionImportFinished);
    QSignalSpy environments(&b, &backend::environmentImportFinished);
    QSignalSpy inserted(global_models.collections, &QAbstractItemModel::rowsInserted);

    // Asked for in the second workspace, which the user leaves before they are built.
    b.import_collection(QString::fromStdString(url("c.json")));
    b.import_environment(QString::fromStdString(url("env.json")));
    // The switch back to workspace 0 happens before any result arrives. Both imports still join
    // workspace 1, the one they were asked in.
    b.set_current_workspace_index(0);
    EXPECT_EQ(result_of(collections), std::make_pair(true, imported_with_a_warning));
    EXPECT_EQ(result_of(environments), std::make_pair(true, std::string("Environment imported successfully")));
    EXPECT_TRUE(state.workspaces[0].collections.empty());
    EXPECT_TRUE(state.workspaces[0].environments.empty());
    EXPECT_EQ(state.workspaces[1].collections.size(), 1u);
    EXPECT_EQ(state.workspaces[1].environments.size(), 1u);
    // No row is announced because the tree shows workspace 0, not the workspace the collection
    // joined.
    EXPECT_EQ(inserted.count(), 0);  // the tree shows the first workspace
    // The import is saved even though its workspace is not the one on view.
    EXPECT_NE(read_file(collections_json()).find("\"Imported\""), std::string::npos);

    // Asked for in the second workspace, which is then deleted: nothing is added anywhere.
    b.set_current_workspace_index(1);
    collections.clear();
    environments.clear();
    b.import_collection(QString::fromStdString(url("c.json")));
    b.import_environment(QString::fromStdString(url("env.json")));
    // delete_workspace removes the current workspace, index 1, while both imports are pending.
    // Each import then reports failure, naming its file.
    b.delete_workspace();
    EXPECT_EQ(result_of(collections),
              std::make_pair(false, "Failed to import collection \"" + file("c.json").string() + "\": The workspace was deleted"));
    EXPECT_EQ(result_of(environments),
              std::make_pair(false, "Failed to import environment \"" + file("env.json").string() + "\": The workspace was deleted"));
    ASSERT_EQ(state.workspaces.size(), 1u);
    EXPECT_TRUE(state.workspaces[0].collections.empty());
    EXPECT_TRUE(state.workspaces[0].environments.empty());
}

TEST_F(ImportExport, ABackendGoingAwayStopsItsImports)
{
    // 20000 requests keep the build running while `going` is destroyed, so the destructor meets an
    // import still in progress.
    write_file(file("large.json"), large_postman_file(20000));
    write_file(file("c.json"), postman_file);
    {
        // This backend is separate from the fixture's b. Its imports target the active workspace,
        // which must stay empty.
        backend going;
        going.import_collection(QString::fromStdString(url("large.json")));  // being built
        going.import_collection(QString::fromStdString(url("c.json")));      // waiting
    }  // stopped and joined here, whatever step the import had reached
    // processEvents delivers anything the stopped imports might have queued. No collection is
    // added by it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(active_workspace().collections.empty());

    // Imports start again afterwards.
    QSignalSpy spy(&b, &backend::collectionImportFinished);
    // The fixture's b is used after another backend has stopped its imports, which shows the
    // import path still works.
    b.import_collection(QString::fromStdString(url("c.json")));
    EXPECT_EQ(result_of(spy), std::make_pair(true, imported_with_a_warning));
    EXPECT_EQ(active_workspace().collections.size(), 1u);
}

TEST_F(ImportExport, DialogLocationsAreDecoded)
{
    write_file(file("a b.json"), postman_file);
    write_file(file("50%.json"), postman_file);
    write_file(file("%41.json"), postman_file);
    QSignalSpy spy(&b, &backend::collectionImportFinished);
    // A blank in a dialog URL is accepted unencoded as well as encoded, and both name "a b.json".
    b.import_collection(QString::fromStdString(url("a b.json")));     // a raw blank
    b.import_collection(QString::fromStdString(url("a%20b.json")));   // an encoded blank
    // "50%25.json" decodes once to "50%.json".
    b.import_collection(QString::fromStdString(url("50%25.json")));
    // "%2541" decodes once to "%41.json". Decoding a second time would give "A.json", a file that
    // does not exist here.
    b.import_collection(QString::fromStdString(url("%2541.json")));
    // A name typed into Qt's own dialog comes as the absolute path with no scheme, "%" as "%25".
    const std::string folder = (home / "files").string();
    // A path with no scheme is accepted, and "%25" in it is still decoded, so "50%25.json" names
    // "50%.json".
    b.import_collection(QString::fromStdString(folder + "/a b.json"));
    b.import_collection(QString::fromStdString(folder + "/50%25.json"));
    // Six imports give six signals and six collections, since importing the same file again adds
    // another collection.
    ASSERT_TRUE(wait_for(spy, 6));
    for (const auto& signal : spy) EXPECT_TRUE(signal.at(0).toBool()) << signal.at(1).toString().toStdString();
    EXPECT_EQ(active_workspace().collections.size(), 6u);
}

// Values cut to the 64 KiB a value holds are parts left out: both imports say how many.
TEST_F(ImportExport, CutValuesAreCountedInTheMessage)
{
    // 71680 bytes is more than a value holds, so the value is cut to 65536 and the log line
    // reports both sizes.
    const std::string big(71680, 'v');
    write_file(file("big-env.json"), R"({"name":"Big","values":[{"key":"token","value":")" + big +
                                         R"(","enabled":true}],"_postman_variable_scope":"environment",)"
                                         R"("_postman_exported_using":"x"})");
    QSignalSpy environment(&b, &backend::environmentImportFinished);
    b.import_environment(QString::fromStdString(url("big-env.json")));
    EXPECT_EQ(result_of(environment), std::make_pair(true, std::string("Environment imported with 1 warning: some parts "
                                                                       "were left out or changed. See the log for details.")));
    EXPECT_TRUE(logs.contains(logging::Level::Warning,
                              "Value of variable \"token\" of environment \"Big\" cut from 71680 to 65536 bytes"));

    // The same oversized value goes into a request header to show that the collection import cuts
    // values and counts the cut too.
    write_file(file("big.json"), R"({"info":{"name":"C","schema":")" + std::string(postman_v21_schema) +
                                     R"("},"item":[{"name":"R","request":{"method":"GET","url":"http://h/",)"
                                     R"("header":[{"key":"X-Big","value":")" + big + R"("}]}}]})");
    QSignalSpy collection(&b, &backend::collectionImportFinished);
    b.import_collection(QString::fromStdString(url("big.json")));
    EXPECT_EQ(result_of(collection), std::make_pair(true, std::string("Collection imported with 1 warning: some parts "
                                                                      "were left out or changed. See the log for details.")));
    EXPECT_TRUE(logs.contains(logging::Level::Warning,
                              "Value of header \"X-Big\" of request \"R\" cut from 71680 to 65536 bytes"));
}

TEST_F(ImportExport, EnvironmentImportAndExport)
{
    write_file(file("env.json"), environment_file);
    QSignalSpy imported(&b, &backend::environmentImportFinished);
    ASSERT_NE(global_models.environments, nullptr);
    QSignalSpy inserted(global_models.environments, &QAbstractItemModel::rowsInserted);
    b.import_environment(QString::fromStdString(url("env.json")));
    EXPECT_EQ(result_of(imported), std::make_pair(true, std::string("Environment imported successfully")));
    EXPECT_EQ(inserted.count(), 1);  // the new row, announced to the environments list
    ASSERT_EQ(active_workspace().environments.size(), 1u);
    EXPECT_EQ(active_workspace().selected_environment_id, -1);  // not selected
    // The imported environment is saved to the workspaces file.
    EXPECT_NE(read_file(collections_json()).find("\"Env\""), std::string::npos);

    imported.clear();
    b.import_environment(QString::fromStdString(url("missing.json")));
    EXPECT_EQ(result_of(imported),
              std::make_pair(false, std::string("Failed to import environment: failed to read schema file: Not_Exist")));
    imported.clear();
    write_file(file("collection.json"), postman_file);
    // A collection file given to the environment import is rejected as Unknown schema.
    b.import_environment(QString::fromStdString(url("collection.json")));
    EXPECT_EQ(result_of(imported), std::make_pair(false, "Failed to import environment \"" + file("collection.json").string() +
                                                             "\": Unknown schema"));

    QSignalSpy exported(&b, &backend::environmentExportFinished);
    // With one environment, both -1 and 1 are out of range. The index is checked before the
    // location: "bad location" would otherwise fail with the scheme message.
    for (int index : {-1, 1}) {
        exported.clear();
        b.export_environment(index, "bad location");
        EXPECT_EQ(result_of(exported), std::make_pair(false, std::string("Invalid environment index")));
    }
    exported.clear();
    // Index 0 is valid, so the location is what fails here.
    b.export_environment(0, "bad location");
    EXPECT_EQ(result_of(exported), std::make_pair(false, std::string("Invalid URL scheme (must be file://)")));
    exported.clear();
    // "%23" is decoded, so the export is written to "out#1.json".
    b.export_environment(0, QString::fromStdString(url("out%231.json")));
    EXPECT_EQ(result_of(exported), std::make_pair(true, std::string("Environment exported successfully")));
    // The written form adds "type":"default" to each variable and the program's own exporter name.
    EXPECT_EQ(read_file(file("out#1.json")),
              R"({"name":"Env","values":[{"key":"k","value":"v","type":"default","enabled":true}],)"
              R"("_postman_variable_scope":"environment","_postman_exported_using":"tarnwick-v0.4.0"})");
    exported.clear();
    // The folder "no" does not exist. The export fails and does not create it.
    b.export_environment(0, QString::fromStdString(url("no/folder.json")));
    const auto [success, message] = result_of(exported);
    EXPECT_FALSE(success);
    EXPECT_TRUE(message.starts_with("Failed to export environment: ")) << message;
    EXPECT_FALSE(std::filesystem::exists(file("no")));
}

TEST_F(ImportExport, CollectionExportReadsBackWhole)
{
    write_file(file("in.json"), postman_file);
    QSignalSpy imported(&b, &backend::collectionImportFinished);
    b.import_collection(QString::fromStdString(url("in.json")));
    ASSERT_TRUE(wait_for(imported));
    ASSERT_EQ(active_workspace().collections.size(), 1u);
    const Collection* collection = active_workspace().collections.front();
    TreeIndexes tree;
    QSignalSpy exported(&b, &backend::collectionExportFinished);
    // The index names the imported collection as the tree would, and "%20" in the location decodes
    // to "out file.json".
    b.export_collection(tree.of(collection, TreeNodeKind::Collection), QString::fromStdString(url("out%20file.json")));
    EXPECT_EQ(result_of(exported), std::make_pair(true, std::string("Collection exported successfully")));
    struct stat info {};
    ASSERT_EQ(::stat(file("out file.json").c_str(), &info), 0);
    // Only the permission bits are compared: the owner can read and write, and the group and
    // others can only read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // The exported request has its URL split into raw, protocol, host and path, and the lower-case
    // method written as GET.
    EXPECT_EQ(read_file(file("out file.json")),
              R"({"info":{"name":"Imported","schema":")" + std::string(postman_v21_schema) +
                  R"("},"item":[{"name":"R","request":{"url":{"raw":"http://h/x","protocol":"http","host":"h","path":"x"},"method":"GET"}}]})");

    exported.clear();
    b.export_collection(tree.of(collection, TreeNodeKind::Collection), "ftp://x");
    EXPECT_EQ(result_of(exported), std::make_pair(false, std::string("Invalid URL scheme (must be file://)")));
}

TEST_F(ImportExport, ExportOfARequestIndexStops)
{
    TreeIndexes tree;
    Request request;
    // export_collection stops the process with this message when the index names a request. An
    // invalid index stops it as well. Each death test runs in a child process, so the parent's
    // state is untouched.
    EXPECT_DEATH(b.export_collection(tree.of(&request, TreeNodeKind::Request), "file:///tmp/x.json"),
                 "the index names a collection of the collections tree");
    EXPECT_DEATH(b.export_collection(QModelIndex(), "file:///tmp/x.json"), "the index names a collection");
}

TEST_F(ImportExport, LogLinesNameTheImportProcedures)
{
    const std::string log_path = (home / "tarnwick.log").string();
    std::string error;
    // The log file is opened so the test can read the lines as written, each with the name of the
    // function that logged it.
    ASSERT_TRUE(logging::open_file(log_path.c_str(), &error)) << error;
    write_file(file("in.json"), postman_file);
    QSignalSpy imported(&b, &backend::environmentImportFinished);
    b.import_collection(QString::fromStdString(url("in.json")));
    b.import_environment(QString::fromStdString(url("missing.json")));
    // Only the environment signal is waited for. Because imports run in the order asked, the
    // collection import has finished by then.
    ASSERT_TRUE(wait_for(imported));  // the imports run in the order asked
    logging::close_file();
    const std::string log = read_file(log_path);
    // The function name appears just before "]", ahead of the message.
    EXPECT_NE(log.find(":import_request()] Unsupported method \"get\" for request \"R\". Setting method to GET\n"),
              std::string::npos)
        << log;
    // The failed environment import is written at error level with this prefix.
    EXPECT_NE(log.find("[ERROR] --- "), std::string::npos);
    EXPECT_NE(log.find(":import_environment_from_file()] Failed to import environment: failed to read schema file: Not_Exist\n"),
              std::string::npos)
        << log;
}
