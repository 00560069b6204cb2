/*
 * Answers the tab strip's and editors' questions about each open tab: a row is an element of
 * state.tabs, and data() answers a role first for every kind of tab (name, modified flag, kind,
 * own and effective authorization), then only for request tabs (request fields, response fields
 * and the per-request models as QObject pointers). Response body texts come from the request's
 * ResponseDisplay when one exists, choosing escaped or decoded texts by the response's two escape
 * flags, and otherwise from the response's own strings. display_text() hands those body texts over
 * as held, while data() turns them into a QString inside a QVariant. announce() maps role
 * enumerators to their numbers for announce_row.
 */
#include "backend/tabs_model.h"

#include "backend/app_state.h"
#include "backend/global_models.h"
#include "backend/response_display.h"
#include "models/request_models.h"
#include "net/effective_auth.h"

#include <QObject>

namespace tarnwick {
namespace {

using R = RequestListRoles;

// What a send of this tab would use as authorization, shown so the editor can warn about a
// header or query parameter that the authorization overrides.
Authorization effective_authorization(const TabItem& tab)
{
    // A tab whose request or collection pointer is null, and every environment tab, gives a
    // default Authorization.
    switch (tab.kind) {
    case TabKind::Request:
        if (tab.request) return get_effective_authorization(*tab.request);
        break;
    case TabKind::Collection:
        if (tab.collection) return get_effective_authorization(*tab.collection);
        break;
    case TabKind::Environment: break;
    }
    return {};
}

// The tab's own stored authorization; an environment tab has none (the all-zero record).
const Authorization& own_authorization(const TabItem& tab)
{
    static const Authorization& none = *new Authorization;  // outlives an exit() from the window's loop
    // The result refers into the stored request or collection, so each role reads the current
    // value.
    if (tab.kind == TabKind::Request && tab.request) return tab.request->auth;
    if (tab.kind == TabKind::Collection && tab.collection) return tab.collection->auth;
    return none;
}

QString tab_name(const TabItem& tab)
{
    // An environment tab is looked up by id each time: an environment that no longer exists gives
    // an empty name.
    switch (tab.kind) {
    case TabKind::Request: return tab.request ? to_qstring(tab.request->name.view()) : QString();
    case TabKind::Collection: return tab.collection ? to_qstring(tab.collection->name.view()) : QString();
    case TabKind::Environment: {
        const Environment* environment = find_environment_by_id(tab.environment_id);
        return environment ? to_qstring(environment->name.view()) : QString();
    }
    }
    return {};
}

QVariant object(QObject* model) { return QVariant::fromValue<QObject*>(model); }

// The request of a request tab at `index`, or nullptr.
const Request* request_at(const QModelIndex& index)
{
    // An index outside the rows gives nullptr, as does a collection or environment tab.
    if (!index_in_rows(index, state.tabs.size(), false)) return nullptr;
    const TabItem& tab = state.tabs[static_cast<std::size_t>(index.row())];
    return tab.kind == TabKind::Request ? tab.request.get() : nullptr;
}

// The text shown for the response body (`pretty` for its pretty form) in the view chosen.
DisplayText response_text(const Response& response, bool pretty)
{
    // The escaped texts are used only when the body has escapes and the user chose to show them;
    // otherwise the decoded ones.
    const bool escaped_view = response.has_escaped_unicode && response.show_escaped_unicode;
    if (const ResponseDisplay* display = response.display.get()) {
        if (!pretty) return escaped_view ? display->raw_data : display->data;
        // An empty escaped pretty form (as when the escaped body could not be pretty-printed)
        // falls back to the decoded pretty form.
        return escaped_view && !display->raw_pretty_data.isEmpty() ? display->raw_pretty_data : display->pretty_data;
    }
    // Without a display, the response's own stored strings are converted on each call.
    if (!pretty) return to_qstring_to_nul(escaped_view ? response.raw_data : response.data);
    return to_qstring_to_nul(escaped_view && !response.raw_pretty_data.empty() ? response.raw_pretty_data
                                                                               : response.pretty_data);
}

}  // namespace

int TabsModel::rowCount(const QModelIndex& parent) const
{
    // Only the root has rows: any valid parent gives zero.
    if (!parent_is_root(parent, true)) return 0;
    return static_cast<int>(state.tabs.size());
}

QVariant TabsModel::data(const QModelIndex& index, int role) const
{
    if (!index_in_rows(index, state.tabs.size(), true)) return {};
    const TabItem& tab = state.tabs[static_cast<std::size_t>(index.row())];
    const auto wanted = static_cast<R>(role);

    // Answered for every kind of tab.
    switch (wanted) {
    case R::Name: return tab_name(tab);
    case R::IsModified: return tab.kind == TabKind::Request && tab.request && tab.request->is_modified;
    case R::TabTypeRole: return static_cast<int>(tab.kind);
    // These roles read the tab's own record, so an environment tab answers with the fields of the
    // shared default record.
    case R::AuthType: return static_cast<int>(own_authorization(tab).type);
    case R::AuthBasicUsername: return to_qstring(own_authorization(tab).basic_username.view());
    case R::AuthBasicPassword: return to_qstring(own_authorization(tab).basic_password.view());
    case R::AuthBearerToken: return to_qstring(own_authorization(tab).bearer_token.view());
    case R::AuthBearerPrefix: return to_qstring(own_authorization(tab).bearer_prefix.view());
    case R::AuthApiKeyKey: return to_qstring(own_authorization(tab).api_key_key.view());
    case R::AuthApiKeyValue: return to_qstring(own_authorization(tab).api_key_value.view());
    case R::AuthApiKeyAddTo: return static_cast<int>(own_authorization(tab).api_key_add_to);
    // The effective authorization is worked out again for each of these three roles.
    case R::EffectiveAuthType: return static_cast<int>(effective_authorization(tab).type);
    case R::EffectiveAuthApiKeyKey: return to_qstring(effective_authorization(tab).api_key_key.view());
    case R::EffectiveAuthApiKeyAddTo: return static_cast<int>(effective_authorization(tab).api_key_add_to);
    default: break;
    }

    // The rest only for request tabs; other kinds give nothing and log nothing.
    if (tab.kind != TabKind::Request || !tab.request) return {};
    const Request& request = *tab.request;
    const Response& response = request.response;
    const RequestModels* models = request.models.get();
    switch (wanted) {
    case R::Method: return to_qstring(http_method_name(request.method));
    case R::Url: return to_qstring(request.url.view());
    case R::QueryParams: return object(models ? models->query_params : nullptr);
    case R::Headers: return object(models ? models->headers : nullptr);
    case R::PathParams: return object(models ? models->path_params : nullptr);
    case R::ActiveOptionsTab: return static_cast<int>(request.active_options_tab);
    case R::Status: return static_cast<int>(request.status);
    case R::ResponseCode: return static_cast<int>(response.status_code);
    // The low 32 bits of the microsecond count, read as a signed number.
    case R::ResponseTime: return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(response.time.total)));
    // toString() makes a QString of the held text; the viewers read the same text through
    // display_text() instead.
    case R::ResponseData: return response_text(response, false).toString();
    case R::ResponseHeaders: return object(models ? models->response_headers : nullptr);
    case R::ActiveResponseTab: return static_cast<int>(request.active_response_tab);
    case R::ResponsePrettyData: return response_text(response, true).toString();
    case R::ResponseSize: return static_cast<qlonglong>(response.size);
    case R::BodyType: return static_cast<int>(request.body.type);
    case R::BodyForm: return object(models ? models->body_form : nullptr);
    case R::BodyText: return shown_body_text(request);
    case R::BodyBinaryPath: return to_qstring_to_nul(request.body.binary_path);
    case R::ResponseHasEscapedUnicode: return response.has_escaped_unicode;
    case R::ShowEscapedUnicode: return response.show_escaped_unicode;
    default: break;
    }
    // Reached only for a request tab and a role neither switch answers.
    log_unhandled_role(role);
    return {};
}

DisplayText TabsModel::display_text(const QModelIndex& index, int role) const
{
    const auto wanted = static_cast<R>(role);
    // Only the two body roles are returned as held; every other role goes through data() and its
    // QVariant.
    if (wanted != R::ResponseData && wanted != R::ResponsePrettyData) return data(index, role).toString();
    const Request* request = request_at(index);
    // A row that is not a request tab, or lies outside the rows, gives an empty DisplayText.
    return request ? response_text(request->response, wanted == R::ResponsePrettyData) : DisplayText();
}

QHash<int, QByteArray> TabsModel::roleNames() const
{
    static const char* const names[] = {
        "name", "method", "url", "isModified", "query_params", "headers", "path_params",
        "activeOptionsTab", "status", "response_code", "response_time", "response_data",
        "response_headers", "activeResponseTab", "response_pretty_data", "response_size",
        "body_type", "body_form", "body_text", "body_binary_path", "response_has_escaped_unicode",
        "show_escaped_unicode", "auth_type", "auth_basic_username", "auth_basic_password",
        "auth_bearer_token", "auth_bearer_prefix", "auth_api_key_key", "auth_api_key_value",
        "auth_api_key_add_to", "tabType", "effective_auth_type", "effective_auth_api_key_key",
        "effective_auth_api_key_add_to"};
    // Role number i gets names[i], so the names must follow the enum's order; a role added without
    // its name fails to compile here.
    static_assert(std::size(names) == role_number(R::EffectiveAuthApiKeyAddTo) + 1);
    QHash<int, QByteArray> roles;
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) roles.insert(i, names[i]);
    return roles;
}

void TabsModel::announce(int row, std::initializer_list<RequestListRoles> roles)
{
    // Each enumerator becomes its role number so announce_row can announce them for the row.
    QList<int> numbers;
    for (const auto role : roles) numbers.append(role_number(role));
    announce_row(row, numbers);
}

// global_models.tabs is read as a TabsModel; the header says it is nullptr before start-up creates
// it.
TabsModel* tabs_model() { return static_cast<TabsModel*>(global_models.tabs); }

}  // namespace tarnwick
