// Request tabs, their URL, parameters, headers, body and authorization, driven through the
// backend's slots against the global state, with the tabs model and the request table models
// watched by Qt's model tester.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/request_tabs.h"
#include "backend/tabs_model.h"
#include "base/log.h"
#include "models/collection_tree_nodes.h"
#include "models/request_models.h"
#include "support/backend_test_support.h"
#include "support/log_capture.h"
#include "support/model_watch.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPointer>
#include <QIdentityProxyModel>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace tarnwick;
using R = RequestListRoles;

namespace {

// Indexes as the collections tree hands them to the backend: the node's address tagged with
// its kind.
class TreeIndexes : public QAbstractItemModel {
public:
    // Builds the index the tree would give: row and column 0, with the node's address and kind
    // packed into the internal id; the overrides below make the model otherwise empty, as it
    // exists only to make such indexes.
    QModelIndex of(const void* node, TreeNodeKind kind) const { return createIndex(0, 0, tree_node_reference(node, kind)); }
    QModelIndex index(int, int, const QModelIndex&) const override { return {}; }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex&) const override { return 0; }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
};

// Each test starts with no tabs, an active workspace, cleared logs and a fresh collector of Qt
// model tester failures in its own configuration directory, and fails in TearDown if any model
// tester failure was recorded.
class RequestTabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = test::enter_config_home("tabs");
        // The global models are made once and reused by every later test in the process.
        if (!global_models.tabs) create_global_models();
        ensure_workspace();
        // Closes any tab an earlier test left open, so rows start at 0.
        b.close_all_request_tabs();
        logs.clear();
        // Made after the tabs are closed, so only this test's model tester failures are collected.
        failures = std::make_unique<test::ModelTestFailures>();
    }
    void TearDown() override
    {
        // Checked before the collector is reset, which would drop its messages.
        EXPECT_TRUE(test::ModelTestFailures::messages().isEmpty()) << test::ModelTestFailures::text();
        failures.reset();
        b.close_all_request_tabs();
        // Workspaces point at arena collections, so they are cleared before the arena is reset.
        state.workspaces.clear();
        state.collections_arena.reset();
        std::filesystem::remove_all(home);
    }

    TabsModel& tabs() { return *tabs_model(); }
    // The request of a request tab; tabs of other kinds carry a null request.
    Request& request(int row) { return *state.tabs[static_cast<std::size_t>(row)].request; }
    RequestModels& models(int row) { return *request(row).models; }
    // Reads a role of the tab row at column 0, through the model as a view would.
    QVariant role(int row, R r) { return tabs().data(tabs().index(row, 0), static_cast<int>(r)); }
    // Reads the saved collections file; a missing file reads as an empty string, which tests use
    // to see that nothing was saved.
    std::string collections_file()
    {
        std::ifstream in(home / "tarnwick" / "collections.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // With a parent the new node becomes its last child; without one it joins the active
    // workspace's top level.
    Collection* add_collection(const char* name, Collection* parent = nullptr)
    {
        Collection* node = state.collections_arena.make();
        node->id = generate_id();
        node->name.set(name);
        if (parent)
            append_child(parent, node);
        else
            active_workspace().collections.push_back(node);
        return node;
    }

    // The backend under test; its slots take a tab row as their first argument.
    backend b;
    TreeIndexes tree;
    std::filesystem::path home;
    test::LogCapture logs;
    // Replaced in each SetUp so each test gets its own collector of model tester failures.
    std::unique_ptr<test::ModelTestFailures> failures;
};

}  // namespace

TEST_F(RequestTabs, ModelsKeepTheirStructureThroughEverySlot)
{
    // The tabs model and every table model of the first tab are watched through each step.
    test::Watched tabs_watch(&tabs());
    b.open_request_tab();
    b.open_request_tab();
    RequestModels& m = models(0);
    test::Watched query(m.query_params), headers(m.headers), path(m.path_params), response(m.response_headers), form(m.body_form);
    const std::vector<test::Watched*> all = {&tabs_watch, &query, &headers, &path, &response, &form};
    int step = 0;
    // Runs one slot, then checks every watched model; the step number tells which slot broke the
    // check.
    const auto after = [&](auto&& call) {
        call();
        ++step;
        for (const test::Watched* w : all) EXPECT_TRUE(w->announced_every_row()) << "step " << step;
    };

    // Two path parameters and two query rows from one URL.
    after([&] { b.set_request_url(0, "http://h/:id/x/:other?a=1&b=2"); });
    after([&] { b.add_query_param(0); });
    after([&] { b.toggle_query_param(0, 1); });
    after([&] { b.update_query_param_key(0, 2, "c"); });
    after([&] { b.set_request_url(0, "http://h/:id?z=1"); });
    after([&] { b.remove_query_param(0, 0); });
    // Mixed line ends and a "//" line, which becomes a disabled row.
    after([&] { b.bulk_edit_query_params(0, "k:v\r\n//off:1\n"); });
    after([&] { b.update_path_param_value(0, 0, "7"); });
    after([&] { b.add_header(0); });
    after([&] { b.remove_header(0, 0); });
    after([&] { b.bulk_edit_headers(0, "A: 1\nB: 2"); });
    after([&] { b.toggle_header(0, 1); });
    after([&] { b.add_form_field(0); });
    after([&] { b.add_form_field(0); });
    // The form rows exist before the body type changes, so the switch must keep them.
    after([&] { b.set_request_body_type(0, static_cast<int>(BodyType::Form)); });
    after([&] { b.update_form_field_is_file(0, 0, true); });
    // A file URL turned into a local path and added to the file field.
    after([&] { b.append_form_field_file(0, 0, "file:///tmp/a.bin"); });
    after([&] { b.remove_form_field_file(0, 0, 0); });
    after([&] { b.set_request_body_type(0, static_cast<int>(BodyType::Text)); });
    after([&] { b.remove_form_field(0, 1); });

    // From two tabs: the copy goes in at row 1, making three, and the next duplicate makes four.
    after([&] { b.duplicate_request_tab(0); });
    after([&] { b.duplicate_request_tab(1); });
    // Keeps only row 2, so rows on both sides are removed.
    after([&] { b.close_other_request_tabs(2); });
    after([&] { b.open_request_tab(); });
    after([&] { b.close_request_tab(0); });
    after([&] { b.close_all_request_tabs(); });
    // Every step added and removed rows through the model, ending with none.
    EXPECT_EQ(tabs().rowCount(), 0);
}

TEST_F(RequestTabs, ANewTabHoldsTheDefaultRequest)
{
    b.open_request_tab();
    const Request& r = request(0);
    // A new request gets an id of zero or more.
    EXPECT_GE(r.id, 0);
    EXPECT_EQ(r.name.str(), "Untitled");
    EXPECT_EQ(r.method, HttpMethod::Get);
    // A new request carries exactly these two header rows.
    ASSERT_EQ(r.headers.size(), 2u);
    EXPECT_EQ(r.headers[0].key.str(), "User-Agent");
    EXPECT_EQ(r.headers[0].value.str(), "tarnwick/v0.4.0");
    EXPECT_EQ(r.headers[1].key.str(), "Accept");
    EXPECT_EQ(r.headers[1].value.str(), "*/*");
    // Each default header row gets its own id.
    EXPECT_NE(r.headers[0].id, r.headers[1].id);
    // At least 1024 bytes are reserved for the body text.
    EXPECT_GE(r.body.text.capacity(), 1024u);
    // The baseline is the digest of the request as made, so it starts unmodified.
    EXPECT_EQ(r.modification_hash, request_digest(r));
    EXPECT_FALSE(r.is_modified);
    EXPECT_EQ(role(0, R::Method).toString(), "GET");
    // Type 0 marks a request tab; the collection tab reads 1 and the environment tab 2 further on.
    EXPECT_EQ(role(0, R::TabTypeRole).toInt(), 0);
}

TEST_F(RequestTabs, TabsModelRoles)
{
    // Role numbers run from 0 to 33, in the order of the expected names.
    const QHash<int, QByteArray> names = tabs().roleNames();
    const char* expected[] = {"name", "method", "url", "isModified", "query_params", "headers", "path_params",
                              "activeOptionsTab", "status", "response_code", "response_time", "response_data",
                              "response_headers", "activeResponseTab", "response_pretty_data", "response_size",
                              "body_type", "body_form", "body_text", "body_binary_path",
                              "response_has_escaped_unicode", "show_escaped_unicode", "auth_type",
                              "auth_basic_username", "auth_basic_password", "auth_bearer_token",
                              "auth_bearer_prefix", "auth_api_key_key", "auth_api_key_value",
                              "auth_api_key_add_to", "tabType", "effective_auth_type",
                              "effective_auth_api_key_key", "effective_auth_api_key_add_to"};
    ASSERT_EQ(names.size(), 34);
    for (int i = 0; i < 34; ++i) EXPECT_EQ(names.value(i).toStdString(), expected[i]) << i;

    b.open_request_tab();
    Request& r = request(0);
    // Nine lies outside the method enumeration, so the role gives an empty string.
    r.method = static_cast<HttpMethod>(9);
    EXPECT_EQ(role(0, R::Method).toString(), "");
    r.response.time.total = 2'147'483'648LL + 5;  // past the 32-bit range: wraps
    // 2147483653 minus 2^32 gives -2147483643.
    EXPECT_EQ(role(0, R::ResponseTime).toInt(), -2'147'483'643);
    r.response.size = 5'000'000'000LL;
    // The size role keeps 64 bits.
    EXPECT_EQ(role(0, R::ResponseSize).toLongLong(), 5'000'000'000LL);
    r.response.data = "decoded";
    r.response.pretty_data = "pretty";
    r.response.has_escaped_unicode = r.response.show_escaped_unicode = true;
    EXPECT_EQ(role(0, R::ResponseData).toString(), "");  // the raw text, even empty
    EXPECT_EQ(role(0, R::ResponsePrettyData).toString(), "pretty");
    r.body.text = std::string("ab\0cd", 5);  // the QML receives the whole text, a zero byte included
    EXPECT_EQ(role(0, R::BodyText).toString(), QString::fromUtf8("ab\0cd", 5));
    EXPECT_EQ(role(0, R::QueryParams).value<QObject*>(), r.models->query_params);
    // The roles hand out the tab's own table models, not copies.
    EXPECT_EQ(role(0, R::BodyForm).value<QObject*>(), r.models->body_form);

    logs.clear();
    // Thirty-four is one past the last role number.
    EXPECT_FALSE(role(0, static_cast<R>(34)).isValid());
    EXPECT_TRUE(logs.contains(logging::Level::Warning, "Unhandled role: 34"));
    // A valid parent has no children in this flat model; the call logs at Info level.
    EXPECT_EQ(tabs().rowCount(tabs().index(0, 0)), 0);
    EXPECT_TRUE(logs.contains(logging::Level::Info, "Parent is not nil and valid"));
    // An invalid index logs an error and gives no data.
    EXPECT_FALSE(tabs().data(QModelIndex(), 0).isValid());
    EXPECT_TRUE(logs.contains(logging::Level::Error, "Index is nil or not valid"));
    EXPECT_FALSE(tabs().setData(tabs().index(0, 0), "x", 0));
    EXPECT_TRUE(logs.contains(logging::Level::Warning, "STUBBED: setData"));
    tabs().fetchMore({});
    EXPECT_TRUE(logs.contains(logging::Level::Warning, "STUBBED: fetchMore"));
    // The tabs model never has more to fetch.
    EXPECT_FALSE(tabs().canFetchMore({}));
}

// Collection and environment tabs answer name, type and authorization roles from their own kind,
// and request-only roles return nothing without logging.
TEST_F(RequestTabs, CollectionAndEnvironmentTabsAnswerTheirOwnRoles)
{
    Collection* parent = add_collection("Parent");
    parent->auth.type = AuthType::ApiKey;
    parent->auth.api_key_key.set("X-Parent");
    Collection* child = add_collection("Child", parent);
    child->auth.bearer_token.set("  tok ");
    child->auth.api_key_key.set(" K ");
    Environment environment;
    environment.id = 99;
    environment.name.set("Staging");
    active_workspace().environments.push_back(environment);

    // A tab holds its kind, a request, a collection and an environment id; only the one its kind
    // needs is set.
    state.tabs.push_back(TabItem{TabKind::Collection, nullptr, child, 0});
    state.tabs.push_back(TabItem{TabKind::Environment, nullptr, nullptr, 99});
    logs.clear();
    EXPECT_EQ(role(0, R::Name).toString(), "Child");
    EXPECT_EQ(role(0, R::TabTypeRole).toInt(), 1);
    EXPECT_EQ(role(0, R::IsModified).toBool(), false);
    EXPECT_EQ(role(0, R::AuthBearerToken).toString(), "  tok ");  // as stored
    EXPECT_EQ(role(0, R::EffectiveAuthType).toInt(), 0);         // no walk to the parent
    // The effective key is trimmed, unlike the stored bearer token above.
    EXPECT_EQ(role(0, R::EffectiveAuthApiKeyKey).toString(), "K");
    // URL and status belong to request tabs only.
    EXPECT_FALSE(role(0, R::Url).isValid());
    EXPECT_FALSE(role(0, R::Status).isValid());
    EXPECT_FALSE(role(0, static_cast<R>(34)).isValid());

    EXPECT_EQ(role(1, R::Name).toString(), "Staging");
    EXPECT_EQ(role(1, R::TabTypeRole).toInt(), 2);
    EXPECT_EQ(role(1, R::AuthType).toInt(), 0);
    EXPECT_EQ(role(1, R::AuthBearerToken).toString(), "");
    EXPECT_EQ(role(1, R::EffectiveAuthType).toInt(), 0);
    EXPECT_EQ(role(1, R::EffectiveAuthApiKeyAddTo).toInt(), 0);
    EXPECT_TRUE(logs.empty());  // request-only roles of other kinds log nothing

    // A request of the child collection inherits the parent's API key.
    Request stored;
    stored.id = 5;
    stored.collection = child;
    b.open_request_tab();
    // The request's own authorization is left at its default, so it inherits through Child, whose
    // own type is also at its default, to Parent's API key.
    request(2).collection = child;
    EXPECT_EQ(role(2, R::EffectiveAuthType).toInt(), static_cast<int>(AuthType::ApiKey));
    EXPECT_EQ(role(2, R::EffectiveAuthApiKeyKey).toString(), "X-Parent");
}

TEST_F(RequestTabs, RequestTableModels)
{
    b.open_request_tab();
    b.set_request_url(0, "http://h/:id/posts/:post?q=1");
    RequestModels& m = models(0);
    Request& r = request(0);
    // QML's collector never takes a model: C++ decides when each goes.
    for (QObject* model : std::initializer_list<QObject*>{&tabs(), m.query_params, m.headers, m.path_params,
                                                          m.response_headers, m.body_form})
        EXPECT_EQ(QQmlEngine::objectOwnership(model), QQmlEngine::CppOwnership);

    logs.clear();
    // The query model gives nothing for role 5 and logs nothing, unlike the path model below,
    // which logs.
    EXPECT_FALSE(m.query_params->data(m.query_params->index(0, 0), 5).isValid());
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(m.query_params->data(m.query_params->index(0, 3), 0).toString(), "q");  // every column alike
    EXPECT_FALSE(m.path_params->data(m.path_params->index(0, 0), 5).isValid());
    EXPECT_TRUE(logs.contains(logging::Level::Warning, "Unhandled role: 5"));
    // Path parameters come in the order they appear in the URL, ":id" then ":post".
    EXPECT_EQ(m.path_params->data(m.path_params->index(0, 0), 0).toString(), "id");
    EXPECT_EQ(m.path_params->data(m.path_params->index(1, 0), 0).toString(), "post");

    logs.clear();
    // A valid parent has no rows; the path model logs nothing, the header model logs at Info
    // level.
    EXPECT_EQ(m.path_params->rowCount(m.path_params->index(0, 0)), 0);
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(m.headers->rowCount(m.headers->index(0, 0)), 0);
    EXPECT_TRUE(logs.contains(logging::Level::Info, "Parent is not nil and valid"));
    // A row past the two default headers gives nothing.
    EXPECT_FALSE(m.headers->data(m.headers->index(0, 0).siblingAtRow(7), 0).isValid());
    EXPECT_FALSE(m.headers->headerData(0, Qt::Horizontal, 0).isValid());
    EXPECT_TRUE(logs.contains(logging::Level::Warning, "STUBBED: headerData"));

    EXPECT_EQ(m.query_params->columnCount(), 4);
    EXPECT_EQ(m.path_params->columnCount(), 2);
    EXPECT_EQ(m.response_headers->columnCount(), 2);
    EXPECT_EQ(m.response_headers->headerData(0, Qt::Horizontal, 0).toString(), "Header");
    EXPECT_EQ(m.response_headers->headerData(1, Qt::Horizontal, 0).toString(), "Value");
    // Section 9 in the vertical orientation also reads "Value".
    EXPECT_EQ(m.response_headers->headerData(9, Qt::Vertical, 0).toString(), "Value");
    // The model reads the response's headers as they are, so a new list shows without a reset.
    r.response.headers = {{"content-type", "text/plain"}};
    EXPECT_EQ(m.response_headers->data(m.response_headers->index(0, 0), 1).toString(), "text/plain");
    // Role 2 lies past the two roles a response header row answers.
    EXPECT_FALSE(m.response_headers->data(m.response_headers->index(0, 0), 2).isValid());

    b.set_request_body_type(0, static_cast<int>(BodyType::X_WWW_Form_Urlencoded));
    // Four columns for urlencoded bodies and six for form bodies; the fourth urlencoded column has
    // no title.
    EXPECT_EQ(m.body_form->columnCount(), 4);
    EXPECT_EQ(m.body_form->headerData(3, Qt::Horizontal, 0).toString(), "");
    b.set_request_body_type(0, static_cast<int>(BodyType::Form));
    EXPECT_EQ(m.body_form->columnCount(), 6);
    EXPECT_EQ(m.body_form->headerData(1, Qt::Horizontal, 0).toString(), "Key");
    EXPECT_EQ(m.body_form->headerData(3, Qt::Horizontal, 0).toString(), "Content Type");
    EXPECT_EQ(m.body_form->headerData(4, Qt::Horizontal, 0).toString(), "Type");
    b.add_form_field(0);
    b.add_form_field(0);
    b.update_form_field_is_file(0, 0, true);
    // A file URL is turned into a local path; the plain path below is taken as it is.
    b.append_form_field_file(0, 0, "file:///tmp/a.bin");
    b.append_form_field_file(0, 0, "/tmp/b.bin");
    // Role 2 lists a field's files in the order they were added.
    EXPECT_EQ(m.body_form->data(m.body_form->index(0, 0), 2).toStringList(), QStringList({"/tmp/a.bin", "/tmp/b.bin"}));
    EXPECT_EQ(m.body_form->data(m.body_form->index(1, 0), 2).toStringList(), QStringList());
    // Form rows get ids of zero or more.
    EXPECT_GE(r.body.structured[0].id, 0);
}

TEST_F(RequestTabs, RolesAreAnnouncedWithEachEdit)
{
    b.open_request_tab();
    QSignalSpy changed(&tabs(), &QAbstractItemModel::dataChanged);
    const auto last_roles = [&] {
        // The third argument of dataChanged is the list of roles; sorting lets the list be
        // compared as a set.
        QList<int> roles = changed.last().at(2).value<QList<int>>();
        std::sort(roles.begin(), roles.end());
        return roles;
    };
    const auto numbers = [](std::initializer_list<R> roles) {
        QList<int> list;
        for (R r : roles) list.append(static_cast<int>(r));
        std::sort(list.begin(), list.end());
        return list;
    };
    b.set_request_url(0, "http://h");
    // A URL change also announces the path parameters, which are parsed from the URL.
    EXPECT_EQ(last_roles(), numbers({R::Url, R::IsModified, R::PathParams}));
    b.set_request_method(0, 1);
    EXPECT_EQ(last_roles(), numbers({R::Method, R::IsModified}));
    b.set_request_body_file(0, "file:///tmp/x");
    EXPECT_EQ(last_roles(), numbers({R::IsModified, R::BodyBinaryPath}));
    b.set_auth_api_key_key(0, "k");
    // An API key edit also announces the effective authorization roles.
    EXPECT_EQ(last_roles(), numbers({R::AuthApiKeyKey, R::IsModified, R::EffectiveAuthType, R::EffectiveAuthApiKeyKey,
                                     R::EffectiveAuthApiKeyAddTo}));
    b.set_auth_bearer_token(0, "t");
    EXPECT_EQ(last_roles(), numbers({R::AuthBearerToken, R::IsModified}));

    // Page selection is no content: announced, never a change of the modified flag.
    const int before = changed.count();
    b.set_request_active_options_tab(0, 0);
    // Selecting the page already shown announces nothing at all.
    EXPECT_EQ(changed.count(), before);
    b.set_request_active_options_tab(0, 2);
    EXPECT_EQ(last_roles(), numbers({R::ActiveOptionsTab}));
    b.set_request_active_response_tab(0, 1);
    EXPECT_EQ(last_roles(), numbers({R::ActiveResponseTab}));
    b.set_request_show_escaped_unicode(0, true);  // nothing was decoded: nothing happens
    // The two page changes were announced; the escaped-unicode switch was refused and its flag
    // stays false.
    EXPECT_EQ(changed.count(), before + 2);
    EXPECT_FALSE(request(0).response.show_escaped_unicode);

    Response& response = request(0).response;
    response.has_escaped_unicode = true;
    response.raw_data = "{\"a\":\"\\u00e9\"}";
    response.headers = {{"content-type", "application/json"}};
    b.set_request_show_escaped_unicode(0, true);
    // With something decoded, switching reformats the raw data and announces both data roles and
    // the flag.
    EXPECT_EQ(last_roles(), numbers({R::ResponseData, R::ResponsePrettyData, R::ShowEscapedUnicode}));
    // The pretty form keeps the escape and indents by two spaces.
    EXPECT_EQ(response.raw_pretty_data, "{\n  \"a\": \"\\u00e9\"\n}");
    EXPECT_EQ(role(0, R::ResponsePrettyData).toString(), QString::fromStdString(response.raw_pretty_data));
}

// A response viewer's place is kept per tab and page, with the response; rows and pages without
// a viewer have none, and keeping a place announces nothing.
TEST_F(RequestTabs, ResponseViewPlacesStayWithTheirTab)
{
    b.open_request_tab();
    b.open_request_tab();
    QSignalSpy changed(&tabs(), &QAbstractItemModel::dataChanged);
    const int pretty = static_cast<int>(RequestResponseTab::Pretty);
    const int raw = static_cast<int>(RequestResponseTab::Body);
    const int headers = static_cast<int>(RequestResponseTab::Headers);

    // A place never set reads as (0, 0).
    EXPECT_EQ(b.response_view_position(0, raw), QPointF(0, 0));
    // The position is kept as a double, fractions and large values included.
    b.set_response_view_position(0, raw, 12, 3456789.5);
    b.set_response_view_position(1, pretty, 0, 40);
    EXPECT_EQ(b.response_view_position(0, raw), QPointF(12, 3456789.5));
    EXPECT_EQ(b.response_view_position(0, pretty), QPointF(0, 0));
    EXPECT_EQ(b.response_view_position(1, pretty), QPointF(0, 40));
    EXPECT_EQ(b.response_view_position(1, raw), QPointF(0, 0));
    // Keeping a place announced nothing.
    EXPECT_EQ(changed.count(), 0);

    // A tab closed to its left: the place moves with the tab.
    b.close_request_tab(0);
    // The former row 1 is now row 0 and keeps its place.
    EXPECT_EQ(b.response_view_position(0, pretty), QPointF(0, 40));

    // No place on a page without a viewer, a row out of range or a tab of another kind.
    state.tabs.push_back(TabItem{TabKind::Collection, nullptr, add_collection("C"), 0});
    // A page without a viewer, a negative page, the collection tab, a row past the end and a
    // negative row: setting does nothing and reading gives (0, 0).
    for (const auto& [row, page] : {std::pair{0, headers}, {0, -1}, {1, raw}, {2, raw}, {-1, raw}}) {
        b.set_response_view_position(row, page, 5, 5);
        EXPECT_EQ(b.response_view_position(row, page), QPointF(0, 0)) << row << " " << page;
    }
    // Removed again so later tabs start from request tabs only.
    state.tabs.pop_back();
}

// An edit of the body text hands over only the change, counted in UTF-16 code units as the
// editor counts them; the stored UTF-8 text and the modified flag follow.
TEST_F(RequestTabs, BodyTextSplicesCountUtf16Units)
{
    b.open_request_tab();
    // Unit 6 ('c') lies at byte 11: a and b take a byte each, the é two, the euro sign three and
    // the emoji four bytes for its two units.
    const QString start = QStringLiteral("ab\u00e9\u20ac\U0001F600cd") + QString(40, u'x') + QStringLiteral("\u00e9z");
    b.set_request_body_text(0, start);
    const Hash128 stored = request_digest(request(0));
    // The baseline is the digest of this text, so the same text again leaves the tab unmodified.
    request(0).modification_hash = stored;
    b.set_request_body_text(0, start);
    EXPECT_FALSE(request(0).is_modified);

    // Where the edit starts and how many units it removes, counted in UTF-16 units, and the text
    // put in their place.
    struct Case { int position, removed; QString added; };
    const std::vector<Case> cases = {
        {0, 0, "<"},                        // at the start
        {3, 1, "E"},                        // a two-byte character replaced
        {5, 2, QStringLiteral("\U0001F44D")},  // a pair of surrogates for another
        {7, 0, "\n"},                       // after it
        {9, 38, "y"},                       // a long ASCII run, eight at a time
        {9, 1, "\u00e9"},                   // a one-byte character for a two-byte one
        {0, 0, QString()},                  // nothing
    };
    QString expected = start;
    for (const Case& c : cases) {
        // QString::replace gives the expected text, which the stored UTF-8 must match after each
        // splice.
        expected.replace(c.position, c.removed, c.added);
        EXPECT_TRUE(b.splice_request_body_text(0, c.position, c.removed, c.added));
        EXPECT_EQ(request(0).body.text, expected.toStdString()) << c.position;
    }
    // Inserting at the length adds to the end.
    b.splice_request_body_text(0, static_cast<int>(expected.size()), 0, "!");  // at the end
    expected += u'!';
    EXPECT_EQ(role(0, R::BodyText).toString(), expected);
    EXPECT_TRUE(request(0).is_modified);

    // A span outside the text changes nothing and says so, with an error logged.
    const int size = static_cast<int>(expected.size());
    // A negative position, a negative count, a start past the end, and a span starting at 1 of the
    // full length, which ends one past the end.
    const std::vector<std::pair<int, int>> outside = {{-1, 0}, {0, -1}, {size + 1, 0}, {1, size}};
    for (const auto& [position, removed] : outside)
        EXPECT_FALSE(b.splice_request_body_text(0, position, removed, "z")) << position << " " << removed;
    EXPECT_EQ(role(0, R::BodyText).toString(), expected);
    // Only the last span's message is checked.
    EXPECT_TRUE(logs.contains(logging::Level::Error, "Body text edit at 1 removing " + std::to_string(size) +
                                                      " lies outside the body text"));

    // Back to the saved text by edits alone: no longer modified.
    b.splice_request_body_text(0, 0, static_cast<int>(expected.size()), start);
    EXPECT_EQ(request(0).body.text, start.toStdString());
    EXPECT_FALSE(request(0).is_modified);
}

// Showing a tab again hands the window the body string it had before, not a new conversion of
// megabytes; any change of the stored bytes, through the editor or around it, gives the new text.
TEST_F(RequestTabs, BodyTextIsConvertedOnceWhileUnchanged)
{
    b.open_request_tab();
    // Reads the body role as the window would.
    const auto body = [&] { return role(0, R::BodyText).toString(); };
    const QString start = QString(1000, u'a') + QStringLiteral("\u00e9\U0001F600");
    b.set_request_body_text(0, start);
    const QString first = body();
    const QString again = body();
    EXPECT_EQ(again, start);
    // Equal data pointers mean the second read returned the same string.
    EXPECT_EQ(again.constData(), first.constData());  // shared, not converted again

    // The editor's edit: the new text, and the tab lets its converted copy go meanwhile.
    b.splice_request_body_text(0, 1, 1, "b");
    // After an edit the tab holds no converted copy until the next read.
    EXPECT_TRUE(request(0).models->shown_body.isNull());
    QString expected = start;
    expected[1] = u'b';
    EXPECT_EQ(body(), expected);

    // Bytes changed behind the editor's back (a discard, a load): the same size, or none.
    request(0).body.text[2] = 'c';
    expected[2] = u'c';
    EXPECT_EQ(body(), expected);
    request(0).body.text.clear();
    EXPECT_EQ(body(), QString());
    request(0).body.text = std::string("x\0\xff", 3);
    // A NUL and a byte that is not UTF-8 are converted as QString::fromUtf8 converts them.
    EXPECT_EQ(body(), QString::fromUtf8("x\0\xff", 3));
}

// A stored body that is not all valid UTF-8 (an import's raw bytes) shows each byte of a broken
// sequence as one replacement character, and a NUL as it is: an edit lands where it is shown,
// and the bytes around it stay as stored.
TEST_F(RequestTabs, BodyTextSplicesLandWhereShownInBrokenUtf8)
{
    b.open_request_tab();
    // Twenty bytes with cut-off and invalid sequences, a NUL and a valid two-byte character; the
    // explicit size keeps the NUL in.
    const std::string stored("a\xE2\x82" "b\xFF" "c\xF0\x9F\x98" "d\xED\xA0\x80" "e\0f\xC3\xA9\xE2\x82", 20);
    // Every place an insertion can go, from 0 to the length of the shown text.
    for (int position = 0; position <= static_cast<int>(QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size())).size()); ++position) {
        // Each round starts from the same stored bytes, since each splice changes them.
        request(0).body.text = stored;
        // The expected text is the shown text with Z at the same place.
        QString expected = role(0, R::BodyText).toString();
        expected.insert(position, u'Z');
        EXPECT_TRUE(b.splice_request_body_text(0, position, 0, "Z"));
        EXPECT_EQ(role(0, R::BodyText).toString(), expected) << position;
    }
    request(0).body.text = stored;
    // Removing everything shown removes every stored byte, the broken ones included.
    EXPECT_TRUE(b.splice_request_body_text(0, 0, static_cast<int>(role(0, R::BodyText).toString().size()), QString()));
    EXPECT_EQ(request(0).body.text, "");
}

TEST_F(RequestTabs, HeaderRowIds)
{
    b.open_request_tab();
    b.add_header(0);
    b.update_header_key(0, 2, "X-Trace");
    // A new tab has two default headers, so the added row is row 2; added empty, it keeps id 0
    // even after its key is set.
    EXPECT_EQ(request(0).headers[2].id, 0);  // a row added empty
    b.bulk_edit_headers(0, "A:1\nB:2");
    const auto& headers = request(0).headers;
    ASSERT_EQ(headers.size(), 2u);
    // Rows from a bulk edit get ids above zero, each its own.
    EXPECT_GT(headers[0].id, 0);
    EXPECT_GT(headers[1].id, 0);
    EXPECT_NE(headers[0].id, headers[1].id);
}

TEST_F(RequestTabs, DuplicateIsAnUnlinkedModifiedCopy)
{
    Collection* node = add_collection("C");
    b.open_request_tab();
    Request& source = request(0);
    source.collection = node;
    // A 125-character name, three short of the 128-byte limit.
    b.rename_request_tab(0, QString(125, 'n'));
    b.set_request_url(0, "http://h/:id?a=1");
    b.update_path_param_value(0, 0, "7");
    b.duplicate_request_tab(0);
    const Request& copy = request(1);
    EXPECT_EQ(copy.name.size(), 128u);
    // The suffix given to the copy's name is cut where the 128-byte limit falls.
    EXPECT_EQ(copy.name.str(), std::string(125, 'n') + " (C");
    EXPECT_NE(copy.id, source.id);
    // The copy belongs to no collection, so saving it cannot overwrite the source.
    EXPECT_EQ(copy.collection, nullptr);
    EXPECT_TRUE(copy.is_modified);
    // An empty baseline, so the copy reads as modified.
    EXPECT_EQ(copy.modification_hash, Hash128{});
    EXPECT_EQ(copy.url.str(), "http://h/:id?a=1");
    // Path parameter values and query rows are copied with the URL.
    EXPECT_EQ(copy.path_params.at("id").value.str(), "7");
    EXPECT_EQ(copy.query_params.size(), 1u);
    EXPECT_EQ(models(1).query_params->rowCount(), 1);
    // A later edit still compares with the empty baseline.
    b.set_request_method(1, 0);
    // Method 0 matches the source, yet the copy stays modified against its empty baseline.
    EXPECT_TRUE(request(1).is_modified);
}

TEST_F(RequestTabs, CloseOthersAtEitherEnd)
{
    QSignalSpy removed(&tabs(), &QAbstractItemModel::rowsRemoved);
    b.open_request_tab();
    // A single tab leaves nothing to remove.
    b.close_other_request_tabs(0);  // one tab: nothing to announce
    EXPECT_EQ(removed.count(), 0);

    struct Case {
        int rows;
        int kept;
        // Each removal is the first and last row of one rowsRemoved signal.
        std::vector<std::pair<int, int>> removals;
    };
    // Keeping row 2 of five removes the rows after it first and then those before it, so the
    // earlier rows keep their numbers while the later ones go.
    for (const Case& c : {Case{4, 0, {{1, 3}}}, Case{4, 3, {{0, 2}}}, Case{5, 2, {{3, 4}, {0, 1}}}}) {
        b.close_all_request_tabs();
        for (int i = 0; i < c.rows; ++i) b.open_request_tab();
        const std::int64_t kept_id = request(c.kept).id;
        removed.clear();
        b.close_other_request_tabs(c.kept);
        ASSERT_EQ(removed.count(), static_cast<int>(c.removals.size()));
        for (std::size_t i = 0; i < c.removals.size(); ++i) {
            // rowsRemoved carries the parent, the first row and the last row.
            EXPECT_EQ(removed.at(static_cast<int>(i)).at(1).toInt(), c.removals[i].first);
            EXPECT_EQ(removed.at(static_cast<int>(i)).at(2).toInt(), c.removals[i].second);
        }
        ASSERT_EQ(state.tabs.size(), 1u);
        EXPECT_EQ(request(0).id, kept_id);
    }
    removed.clear();
    b.close_all_request_tabs();
    b.close_all_request_tabs();
    // The second call finds no tabs and announces nothing.
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(RequestTabs, ClosedRequestModelsLetGoOfTheirRequest)
{
    // The application lets posted deferred deletes run.
    test::TestApplication application;
    b.open_request_tab();
    b.set_request_url(0, "http://h/:id?a=1");
    QPointer<QAbstractItemModel> query = models(0).query_params;
    QSignalSpy reset(query.data(), &QAbstractItemModel::modelReset);
    b.close_request_tab(0);
    // A view may still hold the model until the event loop runs: it shows no rows meanwhile.
    ASSERT_FALSE(query.isNull());
    // Closing resets the model once, so a view still holding it drops its rows.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(query->rowCount(), 0);
    EXPECT_FALSE(query->data(query->index(0, 0), 0).isValid());
    // Runs the pending deletes; the model was scheduled for deletion rather than deleted at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(query.isNull());
}

TEST_F(RequestTabs, MethodOutsideTheEnumerationIsRefused)
{
    b.open_request_tab();
    b.set_request_method(0, 4);
    b.set_request_method(0, 9);
    b.set_request_method(0, -1);
    // Method 4 stays; 9 and -1 lie outside the enumeration and are refused.
    EXPECT_EQ(request(0).method, HttpMethod::Put);
    // Only the warning for 9 is checked.
    EXPECT_TRUE(logs.contains(logging::Level::Warning, "Unknown request method: 9"));
    b.set_request_method(0, 0);
    // Back to method 0, the default, the request matches its baseline again.
    EXPECT_FALSE(request(0).is_modified);
}

TEST_F(RequestTabs, StoredRequestOpensOnceWithItsQuery)
{
    Collection* node = add_collection("C");
    Request stored;
    stored.id = 1234;
    stored.name.set("Stored");
    stored.url.set("http://h/:id");
    QueryParam q;
    q.key.set("q");
    q.value.set("1");
    stored.query_params.push_back(q);
    stored.collection = node;
    // Not this request's digest, yet the opened tab must read as unmodified.
    stored.modification_hash = Hash128{1, 2};
    // A request imported with its query in the URL and no rows gets its rows from the URL.
    Request imported;
    imported.id = 77;
    imported.url.set("http://h/p?a=1&b=2");
    imported.collection = node;
    // One with rows keeps them, ids and all, whatever its URL holds: the URL's query is
    // rebuilt from them.
    Request with_rows;
    with_rows.id = 78;
    with_rows.url.set("http://h/p?a=1");
    // Builds a query row with the given id, key, value and disabled flag.
    const auto row = [](std::int64_t id, const char* key, const char* value, bool disabled) {
        QueryParam param;
        param.id = id;
        param.key.set(key);
        param.value.set(value);
        param.disabled = disabled;
        return param;
    };
    with_rows.query_params = {row(11, "a", "1", false), row(12, "x", "2", false), row(13, "c", "3", true)};
    with_rows.collection = node;
    // Indexes into the vector are taken only after all three are in, so no later growth moves
    // them.
    node->requests.push_back(std::move(stored));
    node->requests.push_back(std::move(imported));
    node->requests.push_back(std::move(with_rows));
    const QModelIndex stored_index = tree.of(&node->requests[0], TreeNodeKind::Request);

    QSignalSpy inserted(&tabs(), &QAbstractItemModel::rowsInserted);
    b.open_request_tab();
    // Row 1, since an empty tab is already open at row 0.
    EXPECT_EQ(b.open_collection_request_tab(stored_index), 1);
    // The query row is written into the URL.
    EXPECT_EQ(request(1).url.str(), "http://h/:id?q=1");
    EXPECT_EQ(request(1).id, 1234);
    EXPECT_EQ(request(1).collection, node);
    EXPECT_FALSE(request(1).is_modified);
    EXPECT_EQ(request(1).path_params.count("id"), 1u);
    EXPECT_EQ(role(1, R::Name).toString(), "Stored");
    EXPECT_EQ(models(1).query_params->rowCount(), 1);
    EXPECT_EQ(models(1).path_params->rowCount(), 1);
    // The second time finds the tab and announces nothing.
    EXPECT_EQ(b.open_collection_request_tab(stored_index), 1);
    // Two insertions: the empty tab and the stored request; the second open added none.
    EXPECT_EQ(inserted.count(), 2);

    const int second = b.open_collection_request_tab(tree.of(&node->requests[1], TreeNodeKind::Request));
    const Request& opened = request(second);
    EXPECT_EQ(opened.url.str(), "http://h/p?a=1&b=2");
    ASSERT_EQ(opened.query_params.size(), 2u);
    EXPECT_EQ(opened.query_params[0].key.str(), "a");
    EXPECT_EQ(opened.query_params[1].value.str(), "2");
    EXPECT_FALSE(opened.is_modified);

    const int third = b.open_collection_request_tab(tree.of(&node->requests[2], TreeNodeKind::Request));
    const Request& kept = request(third);
    // The URL's query is rebuilt from the enabled rows, a and x; the disabled c is left out.
    EXPECT_EQ(kept.url.str(), "http://h/p?a=1&x=2");
    ASSERT_EQ(kept.query_params.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kept.query_params[i].id, node->requests[2].query_params[i].id);
        EXPECT_EQ(kept.query_params[i].key.str(), node->requests[2].query_params[i].key.str());
        EXPECT_EQ(kept.query_params[i].disabled, node->requests[2].query_params[i].disabled);
    }
    EXPECT_FALSE(kept.is_modified);
    EXPECT_EQ(models(third).query_params->rowCount(), 3);

    // A collection tab matches its node, not its id.
    Collection* twin = add_collection("C");
    // Same id, other node.
    twin->id = node->id;
    EXPECT_EQ(b.open_collection_tab(tree.of(node, TreeNodeKind::Collection)), 4);
    EXPECT_EQ(b.open_collection_tab(tree.of(node, TreeNodeKind::Collection)), 4);
    EXPECT_EQ(b.open_collection_tab(tree.of(twin, TreeNodeKind::Collection)), 5);
    EXPECT_EQ(role(4, R::TabTypeRole).toInt(), 1);
    // Six insertions in all: the empty tab, three request tabs and two collection tabs.
    EXPECT_EQ(inserted.count(), 6);
}

TEST_F(RequestTabs, CollectionTabAuthorizationIsSavedAtOnce)
{
    Collection* parent = add_collection("Parent");
    b.open_request_tab();
    request(0).collection = parent;
    // The collection tab's row, used like a request row by the authorization slots.
    const int tab = open_collection_node_tab(parent);
    QSignalSpy changed(&tabs(), &QAbstractItemModel::dataChanged);

    b.set_auth_basic_username(tab, "alice");
    // A collection tab's authorization is written to collections.json at once.
    EXPECT_NE(collections_file().find("\"basic_username\":\"alice\""), std::string::npos);
    EXPECT_EQ(parent->auth.basic_username.str(), "alice");
    // The request tab that belongs to the collection is not marked modified.
    EXPECT_FALSE(request(0).is_modified);

    // The same type again: nothing announced, nothing saved.
    std::filesystem::remove(home / "tarnwick" / "collections.json");
    changed.clear();
    // Type 0 is the current type, so nothing changes.
    b.set_auth_type(tab, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(collections_file(), "");
    b.set_auth_basic_username(tab, "alice");  // the same text: still announced and saved
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(collections_file(), "");

    // A type change reaches the request tab that inherits from the collection.
    changed.clear();
    b.set_auth_type(tab, static_cast<int>(AuthType::ApiKey));
    bool request_row_told = false;
    // The first argument of dataChanged is the top-left index; row 0 is the request tab.
    for (const auto& call : changed)
        if (call.at(0).value<QModelIndex>().row() == 0) request_row_told = true;
    EXPECT_TRUE(request_row_told);
    EXPECT_EQ(role(0, R::EffectiveAuthType).toInt(), static_cast<int>(AuthType::ApiKey));
    EXPECT_FALSE(request(0).is_modified);

    // Four lies outside the enumeration; the add-to value 2 is refused too, as the checks below
    // show.
    b.set_auth_type(tab, 4);  // outside the enumeration: refused
    b.set_auth_api_key_add_to(tab, 2);
    EXPECT_EQ(parent->auth.type, AuthType::ApiKey);
    EXPECT_EQ(parent->auth.api_key_add_to, ApiKeyAddTo::Header);
    EXPECT_TRUE(logs.contains(logging::Level::Warning, "Unknown authorization type: 4"));

    // A request tab's own authorization waits for the tab to be saved.
    std::filesystem::remove(home / "tarnwick" / "collections.json");
    b.set_auth_bearer_token(0, "tok");
    EXPECT_TRUE(request(0).is_modified);
    EXPECT_EQ(collections_file(), "");
    b.set_auth_bearer_token(0, "");
    // Clearing the token restores the baseline, so the tab is no longer modified.
    EXPECT_FALSE(request(0).is_modified);
}

TEST_F(RequestTabs, EnvironmentTabIgnoresAuthorizationAndRenames)
{
    Environment environment;
    environment.id = 41;
    environment.name.set("Dev");
    active_workspace().environments.push_back(environment);
    active_workspace().selected_environment_id = 41;
    state.tabs.push_back(TabItem{TabKind::Environment, nullptr, nullptr, 41});
    QSignalSpy changed(&tabs(), &QAbstractItemModel::dataChanged);
    // Watches the backend's signal for a change of the selected environment.
    QSignalSpy environment_changed(&b, &backend::current_environment_index_changed);

    b.set_auth_type(0, 1);
    b.set_auth_basic_username(0, "x");
    b.set_auth_bearer_prefix(0, "x");
    b.set_auth_api_key_add_to(0, 1);
    // An environment tab has no authorization: nothing is announced or saved.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(collections_file(), "");

    b.rename_environment_tab(0, "Production");
    EXPECT_EQ(active_workspace().environments[0].name.str(), "Production");
    EXPECT_EQ(role(0, R::Name).toString(), "Production");
    // Renaming the selected environment also signals that the current environment changed.
    EXPECT_EQ(environment_changed.count(), 1);
    EXPECT_NE(collections_file().find("Production"), std::string::npos);

    // An environment that is not the selected one only has its name announced.
    Environment other;
    other.id = 42;
    other.name.set("Test");
    active_workspace().environments.push_back(other);
    state.tabs.push_back(TabItem{TabKind::Environment, nullptr, nullptr, 42});
    changed.clear();
    b.rename_environment_tab(1, "QA");
    EXPECT_EQ(role(1, R::Name).toString(), "QA");
    // One announcement, carrying only the Name role.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{static_cast<int>(R::Name)});
    // Still one: renaming an environment that is not selected does not signal.
    EXPECT_EQ(environment_changed.count(), 1);
}

TEST(BulkEdit, LinesBecomeRows)
{
    struct Row {
        std::string key;
        std::string value;
        bool disabled;
        bool operator==(const Row&) const = default;
    };
    struct Case {
        std::string text;
        std::vector<Row> rows;
    };
    // Blank lines are skipped; a line without ':' gets an empty value; the key is trimmed,
    // including Unicode spaces, but the value keeps its spaces; a leading "//" disables a row only
    // when a key follows it; the first ':' splits, so a URL value keeps its own colons.
    const std::vector<Case> cases = {
        {"a:1\nb: 2 \n\n   \nc", {{"a", "1", false}, {"b", " 2 ", false}, {"c", "", false}}},
        {"  // key :  v", {{"key", "  v", true}}},
        {"//:x\n// :y\n//k:z", {{"//", "x", false}, {"//", "y", false}, {"k", "z", true}}},
        {"a:1\r\nb:2\r\n\r\n", {{"a", "1", false}, {"b", "2", false}}},
        {"url:http://h:80/x", {{"url", "http://h:80/x", false}}},
        {"\xe2\x80\x83k\xc2\xa0:v", {{"k", "v", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Row> rows;
        for (const auto& row : parse_bulk_edit_text(c.text)) {
            rows.push_back({row.key.str(), row.value.str(), row.disabled});
            // Each parsed row gets an id of zero or more.
            EXPECT_GE(row.id, 0);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(DialogPaths, FileUrlsBecomeLocalPaths)
{
    const std::pair<const char*, const char*> cases[] = {
        {"file:///tmp/a.bin", "/tmp/a.bin"},
        {"/tmp/a.bin", "/tmp/a.bin"},
        {"File:///x", "File:///x"},
        {"file:///tmp/a%231.bin", "/tmp/a#1.bin"},
        {"file:///tmp/50%25.txt", "/tmp/50%.txt"},
        {"file:///tmp/%C3%A9t%C3%A9%20x.txt", "/tmp/\xc3\xa9t\xc3\xa9 x.txt"},
        {"", ""},
    };
    for (const auto& [text, path] : cases) EXPECT_EQ(local_path_from_dialog(QString::fromUtf8(text)), path) << text;
}

using RequestTabsDeathTest = RequestTabs;

TEST_F(RequestTabsDeathTest, BrokenPreconditionsStop)
{
    // The threadsafe style runs the test binary again for each death test instead of forking this
    // process, which already runs Qt threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    b.open_request_tab();
    Collection* collection = add_collection("C");
    state.tabs.push_back(TabItem{TabKind::Collection, nullptr, collection, 0});
    // Two tabs are open, so row 2 is outside.
    EXPECT_DEATH(b.close_request_tab(2), "the tab row lies within the open tabs");
    EXPECT_DEATH(b.open_collection_request_tab(QModelIndex()), "the tree index denotes a stored request");
    EXPECT_DEATH(b.open_collection_request_tab(tree.of(collection, TreeNodeKind::Collection)),
                 "the tree index denotes a stored request");
    EXPECT_DEATH(b.open_collection_tab(tree.of(collection, TreeNodeKind::Placeholder)),
                 "neither a stored request nor an empty placeholder");
    EXPECT_DEATH(b.open_collection_tab(tree.of(&request(0), TreeNodeKind::Request)),
                 "neither a stored request nor an empty placeholder");
    EXPECT_DEATH(b.set_request_method(5, 0), "the request row lies within the open tabs");
    // Row 1 is the collection tab pushed above, not a request tab.
    EXPECT_DEATH(b.set_request_url(1, "x"), "the tab is a request tab");
    // A new tab has no query rows.
    EXPECT_DEATH(b.remove_query_param(0, 0), "the query-parameter row exists");
    EXPECT_DEATH(b.update_path_param_value(0, 0, "v"), "the path-parameter row exists");
    // Only the two default headers exist, rows 0 and 1.
    EXPECT_DEATH(b.toggle_header(0, 2), "the header row exists");
    // Eight lies past the last body type.
    EXPECT_DEATH(b.set_request_body_type(0, 8), "the body type lies between 0 and File");
    b.add_form_field(0);
    // The body type is still the default, not Form.
    EXPECT_DEATH(b.append_form_field_file(0, 0, "/a"), "the body type is Form");
    b.set_request_body_type(0, static_cast<int>(BodyType::Form));
    EXPECT_DEATH(b.append_form_field_file(0, 0, "/a"), "the form field is a file field");
    b.update_form_field_is_file(0, 0, true);
    // The file field has no files yet.
    EXPECT_DEATH(b.remove_form_field_file(0, 0, 0), "the file row exists");
    EXPECT_DEATH(b.rename_collection_tab(0, "x"), "the tab is a collection tab");
    EXPECT_DEATH(b.duplicate_request_tab(1), "the tab is a request tab");
}
