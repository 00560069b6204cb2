// Opening, closing, duplicating and renaming tabs, and the request tab's method, pages and
// escaped-Unicode display; with the life of a request tab's record.
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/request_tabs.h"
#include "backend/response_display.h"
#include "backend/stored_data.h"
#include "base/build_info.h"
#include "base/check.h"
#include "base/log.h"
#include "models/collection_tree_model.h"
#include "models/collection_tree_nodes.h"
#include "net/response_text.h"
#include "store/request_hash.h"
#include "store/url_params.h"

#include <QCoreApplication>

using namespace tarnwick;

namespace tarnwick {
namespace {

using R = RequestListRoles;

// Gives the tab at `row` once `checked_row` has required it to exist.
TabItem& tab_at(int row) { return checked_row(state.tabs, row, "the tab row lies within the open tabs"); }

// `last_row` is the index of the last tab (-1 when there are none); `next_row` is the index the
// next appended tab will take.
int last_row() { return static_cast<int>(state.tabs.size()) - 1; }
int next_row() { return static_cast<int>(state.tabs.size()); }

// Closes the tabs of rows first..last (inclusive), releasing the requests of request tabs.
void remove_tabs(std::size_t first, std::size_t last)
{
    // The model is told before the rows change and again after they are gone, as Qt's row-removal
    // protocol requires. Each request is released while its tab still exists; `last` is inclusive,
    // hence the +1 in the erase.
    begin_remove_tabs(static_cast<int>(first), static_cast<int>(last));
    for (std::size_t i = first; i <= last; ++i)
        if (state.tabs[i].request) destroy_request(*state.tabs[i].request);
    state.tabs.erase(state.tabs.begin() + static_cast<std::ptrdiff_t>(first),
                     state.tabs.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    end_remove_tabs();
}

// The place kept for a response page's viewer in a request tab's response; nullptr for a row
// that is no request tab or a page that has no viewer (Headers).
ResponseViewPosition* view_position_of(int row, int page)
{
    // Out-of-range rows and pages give nullptr instead of failing the requirement, so a view
    // asking with a stale row gets nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= state.tabs.size()) return nullptr;
    TabItem& tab = state.tabs[static_cast<std::size_t>(row)];
    if (tab.kind != TabKind::Request || !tab.request) return nullptr;
    auto& positions = tab.request->response.view_positions;
    if (page < 0 || static_cast<std::size_t>(page) >= positions.size()) return nullptr;
    return &positions[static_cast<std::size_t>(page)];
}

template <class Model>
void reset_model(Model* model)
{
    // A missing model is skipped. A begin/end reset with nothing in between makes views reload the
    // whole table after its rows were replaced directly.
    if (!model) return;
    model->begin_reset();
    model->end_reset();
}

}  // namespace

// Shared helpers

Request& request_of_tab(int row)
{
    // Both the row and the tab kind are required, and so is the record.
    TabItem& tab = checked_row(state.tabs, row, "the request row lies within the open tabs");
    TW_REQUIRE_MSG(tab.kind == TabKind::Request && tab.request, "the tab is a request tab");
    return *tab.request;
}

RequestModels& models_of(Request& request)
{
    TW_REQUIRE_MSG(request.models != nullptr, "the request tab has its table models");
    return *request.models;
}

Hash128 request_digest(const Request& request)
{
    // The hash state is made on the first digest and then kept in the state for every later one.
    if (!state.request_hash_state) state.request_hash_state = std::make_unique<HashState>();
    return compute_request_hash(*state.request_hash_state, request);
}

void run_modification_step(int row, std::initializer_list<RequestListRoles> roles)
{
    Request& request = request_of_tab(row);
    // `is_modified` is recomputed from the whole request each time, not set, so it follows the
    // current content against the hash stored when the tab was opened.
    request.is_modified = request_digest(request) != request.modification_hash;
    announce_tab(row, roles);
}

void announce_tab(int row, std::initializer_list<RequestListRoles> roles)
{
    // Without a tabs model, announcements and row changes go unreported.
    if (TabsModel* model = tabs_model()) model->announce(row, roles);
}

void begin_insert_tabs(int first, int last)
{
    if (TabsModel* model = tabs_model()) model->begin_insert_rows(first, last);
}

void end_insert_tabs()
{
    if (TabsModel* model = tabs_model()) model->end_insert_rows();
}

void begin_remove_tabs(int first, int last)
{
    if (TabsModel* model = tabs_model()) model->begin_remove_rows(first, last);
}

void end_remove_tabs()
{
    if (TabsModel* model = tabs_model()) model->end_remove_rows();
}

void announce_effective_auth_below(const Collection* collection)
{
    for (std::size_t row = 0; row < state.tabs.size(); ++row) {
        const TabItem& tab = state.tabs[row];
        if (tab.kind != TabKind::Request || !tab.request || tab.request->auth.type != AuthType::InheritFromParent)
            continue;
        // The walk goes up from each inheriting tab's collection through its parents. For example,
        // with A > B > request r inheriting, a change to A's authorization is announced on r's
        // tab.
        for (const Collection* c = tab.request->collection; c; c = c->parent) {
            if (c == collection) {
                announce_tab(static_cast<int>(row), {R::EffectiveAuthType, R::EffectiveAuthApiKeyKey, R::EffectiveAuthApiKeyAddTo});
                break;
            }
        }
    }
}

// The life of a request tab

void new_request_tab()
{
    // This does not tell the tabs model about the new row; callers bracket it with
    // `begin_insert_tabs` and `end_insert_tabs`.
    auto request = std::make_unique<Request>();
    request->id = generate_id();
    request->active_options_tab = RequestOptionsTab::Parameters;
    request->name.set("Untitled");
    request->body.text.reserve(1024);
    for (const auto& [key, value] : {std::pair{"User-Agent", default_user_agent}, std::pair{"Accept", "*/*"}}) {
        RequestHeader header;
        header.id = generate_id();
        header.key.set(key);
        header.value.set(value);
        request->headers.push_back(std::move(header));
    }
    // The hash is taken from the fresh content (name, two default headers), so a new tab starts
    // unmodified.
    request->modification_hash = request_digest(*request);
    request->is_modified = false;

    // The reference is taken before the record moves into the tab. The record itself stays where
    // it is, so the models can be built for it after the push.
    Request& added = *request;
    state.tabs.push_back(TabItem{TabKind::Request, std::move(request), nullptr, 0});
    added.models = create_request_models(added);
}

void copy_request_data(Request& dst, const Request& src)
{
    dst.name = src.name;
    dst.method = src.method;
    dst.url = src.url;
    dst.query_params = src.query_params;
    dst.headers = src.headers;
    dst.path_params = src.path_params;
    dst.body = src.body;
    dst.auth = src.auth;
    dst.collection = src.collection;
    dst.modification_hash = src.modification_hash;
    dst.active_options_tab = src.active_options_tab;
    dst.active_response_tab = src.active_response_tab;
    dst.is_modified = false;
}

void destroy_request(Request& request)
{
    // A running transfer is stopped before the request goes.
    cancel_transfer(request);
    // After the transfer is cancelled, the table models are released and the content and response
    // cleared.
    request.models.reset();
    request.body = {};
    request.query_params.clear();
    request.headers.clear();
    request.path_params.clear();
    request.response = {};
}

void persist_collection_tab_changes(int tab_index)
{
    // Only a collection tab's changes are saved at once, and this saves all workspaces.
    if (tab_at(tab_index).kind == TabKind::Collection) save_workspaces();
}

int open_stored_request_tab(const Request& stored)
{
    // A stored request that is already open is not opened twice: the row of its tab is returned.
    for (std::size_t row = 0; row < state.tabs.size(); ++row) {
        const TabItem& tab = state.tabs[row];
        if (tab.kind == TabKind::Request && tab.request && tab.request->id == stored.id) return static_cast<int>(row);
    }
    begin_insert_tabs(next_row(), next_row());
    new_request_tab();
    Request& request = *state.tabs.back().request;
    copy_request_data(request, stored);
    request.id = stored.id;
    // The stored rows are the query: the URL's query is rebuilt from them. A URL that still
    // holds a query while there are no rows (imported as plain text) gives its query as rows.
    bool has_query = false;
    url_query_text(request.url.view(), &has_query);
    if (has_query && request.query_params.empty()) update_query_params_from_url(request);
    update_url_from_query_params(request);
    RequestModels& models = models_of(request);
    models.path_params->begin_reset();
    parse_path_params_from_url(request);
    models.path_params->end_reset();
    // The hash is taken after the URL and rows are rebuilt, so the rebuilt form counts as the
    // saved state and the tab opens unmodified.
    request.modification_hash = request_digest(request);
    request.is_modified = false;
    // The models were built for the blank request before its rows were copied in, so each table is
    // reset to show the copied rows.
    reset_model(models.query_params);
    reset_model(models.headers);
    reset_model(models.body_form);
    // The insertion ends only after the tab is fully filled, so views first see the complete
    // request.
    end_insert_tabs();
    return last_row();
}

int open_collection_node_tab(Collection* node)
{
    TW_REQUIRE_MSG(node != nullptr, "the collection exists");
    // A collection that already has a tab reuses that tab's row.
    for (std::size_t row = 0; row < state.tabs.size(); ++row)
        if (state.tabs[row].kind == TabKind::Collection && state.tabs[row].collection == node) return static_cast<int>(row);
    begin_insert_tabs(next_row(), next_row());
    state.tabs.push_back(TabItem{TabKind::Collection, nullptr, node, 0});
    end_insert_tabs();
    return last_row();
}

}  // namespace tarnwick

// Slots

void backend::open_request_tab()
{
    begin_insert_tabs(next_row(), next_row());
    new_request_tab();
    end_insert_tabs();
}

int backend::open_collection_request_tab(QModelIndex collection_item_index)
{
    // The index must be valid and must point at a stored request node with an address.
    TW_REQUIRE_MSG(collection_item_index.isValid() && tree_node_kind(collection_item_index) == TreeNodeKind::Request &&
                       tree_node_address(collection_item_index) != nullptr,
                   "the tree index denotes a stored request");
    return open_stored_request_tab(*static_cast<const Request*>(tree_node_address(collection_item_index)));
}

int backend::open_collection_tab(QModelIndex collection_index)
{
    return open_collection_node_tab(collection_of_collection_row(collection_index));
}

void backend::close_request_tab(int index)
{
    tab_at(index);  // the row must exist
    remove_tabs(static_cast<std::size_t>(index), static_cast<std::size_t>(index));
}

void backend::close_all_request_tabs()
{
    // The early return keeps `size() - 1` from wrapping on an empty list.
    if (state.tabs.empty()) return;
    remove_tabs(0, state.tabs.size() - 1);
}

void backend::close_other_request_tabs(int request_index)
{
    tab_at(request_index);  // the row must exist
    const auto kept = static_cast<std::size_t>(request_index);
    // The tabs after the kept one go first, so its index is still right for removing the ones
    // before it. For example, with 5 tabs and tab 2 kept, rows 3–4 go, then rows 0–1, and the kept
    // tab ends at row 0.
    if (kept + 1 < state.tabs.size()) remove_tabs(kept + 1, state.tabs.size() - 1);
    if (kept > 0) remove_tabs(0, kept - 1);
}

void backend::duplicate_request_tab(int request_index)
{
    // `source` stays valid across the push below, because the record is not stored in the tab
    // vector itself.
    const Request& source = request_of_tab(request_index);
    begin_insert_tabs(next_row(), next_row());
    new_request_tab();
    Request& copy = *state.tabs.back().request;
    copy_request_data(copy, source);
    // The copy is a new request: never linked to the source's collection, always modified.
    copy.id = generate_id();
    copy.collection = nullptr;
    // An empty stored hash plus `is_modified = true` makes the copy show as unsaved. "X" becomes
    // "X (Copy)".
    copy.modification_hash = {};
    copy.is_modified = true;
    copy.name.set(std::string(source.name.view()) + " (Copy)");
    RequestModels& models = models_of(copy);
    reset_model(models.query_params);
    reset_model(models.headers);
    // The path parameters are copied, not parsed from the URL, so only a reset of their table is
    // needed.
    reset_model(models.path_params);
    reset_model(models.body_form);
    end_insert_tabs();
}

void backend::rename_request_tab(int request_index, QString new_name)
{
    request_of_tab(request_index).name.set(new_name.toStdString());
    run_modification_step(request_index, {R::Name, R::IsModified});
}

void backend::rename_collection_tab(int tab_index, QString new_name)
{
    TabItem& tab = tab_at(tab_index);
    TW_REQUIRE_MSG(tab.kind == TabKind::Collection, "the tab is a collection tab");
    TW_REQUIRE_MSG(tab.collection != nullptr, "the collection exists");
    // The new name is shown on the tab and on the collection's node in the tree, and the
    // workspaces are saved at once.
    tab.collection->name.set(new_name.toStdString());
    announce_tab(tab_index, {R::Name});
    if (CollectionTreeModel* tree = collections_model())
        tree->announce_roles(tree->get_collection_model_index(tab.collection), {CollectionTreeRoles::Name});
    save_workspaces();
}

void backend::rename_environment_tab(int tab_index, QString new_name)
{
    TabItem& tab = tab_at(tab_index);
    TW_REQUIRE_MSG(tab.kind == TabKind::Environment, "the tab is an environment tab");
    Environment* environment = find_environment_by_id(tab.environment_id);
    TW_REQUIRE_MSG(environment != nullptr, "the environment exists");
    environment->name.set(new_name.toStdString());
    announce_tab(tab_index, {R::Name});

    Workspace& workspace = active_workspace();
    for (std::size_t row = 0; row < workspace.environments.size(); ++row) {
        if (workspace.environments[row].id != tab.environment_id) continue;
        // The environment's row in the environments list is announced with role 0, which is
        // `Qt::DisplayRole`.
        if (QAbstractItemModel* list = global_models.environments) {
            const QModelIndex index = list->index(static_cast<int>(row), 0);
            emit list->dataChanged(index, index, {0});
        }
        break;
    }
    // When the renamed environment is the selected one, the current-environment index is
    // re-emitted so the selector shows the new name.
    if (tab.environment_id == workspace.selected_environment_id)
        emit current_environment_index_changed(get_current_environment_index());
    save_workspaces();
}

void backend::set_request_method(int request_index, int method_index)
{
    Request& request = request_of_tab(request_index);
    // An unknown method is logged and ignored.
    if (method_index < 0 || method_index >= http_method_count) {
        LOG_WARN("Unknown request method:", method_index);
        return;
    }
    request.method = static_cast<HttpMethod>(method_index);
    run_modification_step(request_index, {R::Method, R::IsModified});
}

void backend::set_request_active_options_tab(int request_index, int tab_index)
{
    Request& request = request_of_tab(request_index);
    // Only `ActiveOptionsTab` is announced; the modified state is not recomputed.
    if (static_cast<int>(request.active_options_tab) == tab_index) return;
    request.active_options_tab = static_cast<RequestOptionsTab>(tab_index);
    announce_tab(request_index, {R::ActiveOptionsTab});
}

void backend::set_request_active_response_tab(int request_index, int tab_index)
{
    Request& request = request_of_tab(request_index);
    if (static_cast<int>(request.active_response_tab) == tab_index) return;
    request.active_response_tab = static_cast<RequestResponseTab>(tab_index);
    announce_tab(request_index, {R::ActiveResponseTab});
}

QPointF backend::response_view_position(int request_index, int page)
{
    const ResponseViewPosition* position = view_position_of(request_index, page);
    // A row or page with no viewer slot gives `QPointF()`, which is (0, 0).
    return position ? QPointF(position->x, position->y) : QPointF();
}

void backend::set_response_view_position(int request_index, int page, qreal x, qreal y)
{
    // A write to a row or page with no viewer slot is dropped.
    if (ResponseViewPosition* position = view_position_of(request_index, page)) *position = {x, y};
}

void backend::set_request_show_escaped_unicode(int request_index, bool show_escaped_unicode)
{
    Request& request = request_of_tab(request_index);
    Response& response = request.response;
    // The switch is ignored when the response has no escaped Unicode or when `escaped_view_ready`
    // returns false for the wanted view. Setting the same value again announces nothing.
    if (!response.has_escaped_unicode || !escaped_view_ready(request, show_escaped_unicode)) return;
    if (response.show_escaped_unicode == show_escaped_unicode) return;
    response.show_escaped_unicode = show_escaped_unicode;
    announce_tab(request_index, {R::ResponseData, R::ResponsePrettyData, R::ShowEscapedUnicode});
}
