// Collections and their stored requests: creating, renaming, duplicating, deleting and moving
// them, and saving request tabs into them. Each change is announced to the collections tree
// (only when it shows the collection concerned) and to the tabs it touches, then saved once.
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/request_tabs.h"
#include "backend/stored_data.h"
#include "base/check.h"
#include "base/log.h"
#include "models/collection_tree_model.h"

#include <algorithm>

using namespace tarnwick;

namespace tarnwick {
namespace {

using R = RequestListRoles;
using T = CollectionTreeRoles;

Request* request_of_index(const QModelIndex& index)
{
    TW_REQUIRE_MSG(index.isValid() && tree_node_kind(index) == TreeNodeKind::Request && tree_node_address(index),
                   "the tree index denotes a stored request");
    auto* request = static_cast<Request*>(tree_node_address(index));
    TW_REQUIRE_MSG(request->holder != nullptr, "the request is found in its collection");
    return request;
}

Workspace& workspace_at_index(std::int64_t index)
{
    return checked_row(state.workspaces, index, "the workspace index lies within the workspaces");
}

// The row of a collection of the active workspace: among its parent's child collections, or
// among the top-level collections.
int collection_row(const Collection* collection)
{
    if (collection->parent) return child_collection_position(*collection);
    const auto& roots = active_workspace().collections;
    const auto at = std::find(roots.begin(), roots.end(), collection);
    TW_REQUIRE_MSG(at != roots.end(), "the collection belongs to the active workspace");
    return static_cast<int>(at - roots.begin());
}

// The row a request appended to `collection` gets: after its child collections and requests.
int next_request_row(const Collection& collection)
{
    return child_collection_count(collection) + static_cast<int>(collection.requests.size());
}

// Announces a one-row change under one collection (nullptr: the top-level rows of the active
// workspace) to the tree, when the tree shows that collection. The parent's index is taken
// when the object is made, so make it after any earlier change that moves the parent.
class TreeRows {
public:
    explicit TreeRows(const Collection* parent) : model_(collections_model()), parent_(parent)
    {
        if (!model_) return;
        index_ = parent ? model_->get_collection_model_index(parent) : QModelIndex();
        shown_ = !parent || index_.isValid();
    }

    // `change` adds the row at `row`. An empty collection's placeholder goes first.
    template <class Change>
    void insert(int row, Change&& change)
    {
        if (parent_ && shows_placeholder(*parent_)) {
            begin_remove(0);
            hide_placeholder();
            end_remove();
        }
        begin_insert(row);
        change();
        show_placeholder();
        end_insert();
    }

    // `change` takes the row at `row` away. A collection left empty gets its placeholder back.
    template <class Change>
    void remove(int row, Change&& change)
    {
        begin_remove(row);
        hide_placeholder();
        change();
        end_remove();
        const bool placeholder_back = parent_ && shows_placeholder(*parent_);
        if (placeholder_back) begin_insert(0);
        show_placeholder();
        if (placeholder_back) end_insert();
    }

    const QModelIndex& parent_index() const { return index_; }

private:
    bool announced() const { return model_ && shown_; }
    void begin_insert(int row) { if (announced()) model_->begin_insert_rows(row, row, index_); }
    void end_insert() { if (announced()) model_->end_insert_rows(); }
    void begin_remove(int row) { if (announced()) model_->begin_remove_rows(row, row, index_); }
    void end_remove() { if (announced()) model_->end_remove_rows(); }
    void hide_placeholder() { if (model_ && parent_) model_->hide_placeholder(parent_); }
    void show_placeholder() { if (model_) model_->show_placeholder(); }

    CollectionTreeModel* model_;
    const Collection* parent_;
    QModelIndex index_;
    bool shown_ = false;
};

void announce_tree(const QModelIndex& index, std::initializer_list<CollectionTreeRoles> roles)
{
    if (CollectionTreeModel* model = collections_model()) model->announce_roles(index, roles);
}

QModelIndex tree_index_of(const Collection* collection)
{
    CollectionTreeModel* model = collections_model();
    return model ? model->get_collection_model_index(collection) : QModelIndex();
}

QModelIndex tree_index_of(const Request* request)
{
    CollectionTreeModel* model = collections_model();
    return model ? model->request_index(request) : QModelIndex();
}

// The row of the first request tab linked to the stored request `id` of `holder`, or -1.
int linked_tab_row(const Collection* holder, std::int64_t id)
{
    for (std::size_t row = 0; row < state.tabs.size(); ++row) {
        const TabItem& tab = state.tabs[row];
        if (tab.kind == TabKind::Request && tab.request && tab.request->collection == holder && tab.request->id == id)
            return static_cast<int>(row);
    }
    return -1;
}

// The tab of a stored request that goes away stays open, free and modified.
void detach_tab_of(const Collection* holder, const Request& stored)
{
    const int row = linked_tab_row(holder, stored.id);
    if (row < 0) return;
    Request& request = *state.tabs[static_cast<std::size_t>(row)].request;
    request.collection = nullptr;
    request.modification_hash = {};
    request.is_modified = true;
    announce_tab(row, {R::IsModified, R::EffectiveAuthType, R::EffectiveAuthApiKeyKey, R::EffectiveAuthApiKeyAddTo});
}

void close_collection_tabs(const Collection* collection)
{
    for (std::size_t row = state.tabs.size(); row-- > 0;) {
        if (state.tabs[row].kind != TabKind::Collection || state.tabs[row].collection != collection) continue;
        begin_remove_tabs(static_cast<int>(row), static_cast<int>(row));
        state.tabs.erase(state.tabs.begin() + static_cast<std::ptrdiff_t>(row));
        end_remove_tabs();
    }
}

// Takes a collection out of where it stands: its parent's children, or the top-level list of
// `workspace`.
void unlink(Collection* collection, Workspace& workspace)
{
    if (collection->parent) {
        unlink_child(collection);
        return;
    }
    auto& roots = workspace.collections;
    roots.erase(std::remove(roots.begin(), roots.end(), collection), roots.end());
    collection->next = collection->prev = nullptr;
}

// A node given back: emptied and unlinked. Its memory stays in the arena (an index that still
// names it reads an empty collection) until the arena is released as a whole.
void release_node(Collection* collection)
{
    collection->requests.clear();
    collection->auth = {};
    collection->parent = collection->first = collection->last = collection->next = collection->prev = nullptr;
}

// The stored copy of a request under a new id (the content and baseline as they are).
Request copy_of_stored(const Request& source, Collection* collection)
{
    Request copy = copy_request_content(source);
    copy.id = generate_id();
    copy.collection = collection;
    copy.modification_hash = source.modification_hash;
    return copy;
}

// The saved content of a tab's request written into a stored request: everything stored but
// the id, the collection link and the baseline, the URL without its query part.
void write_saved_content(Request& stored, const Request& tab)
{
    stored.name = tab.name;
    stored.method = tab.method;
    const std::string_view url = tab.url.view();
    stored.url.set(url.substr(0, std::min(url.find('?'), url.size())));
    stored.body = tab.body;
    stored.query_params = tab.query_params;
    stored.headers = tab.headers;
    stored.path_params = tab.path_params;
    stored.auth = tab.auth;
    forget_written_form(stored);
}

// Gives a stored request back the stored part a failed save had replaced (`previous`, taken
// with copy_request_content before it).
void put_back_saved_content(Request& stored, Request&& previous)
{
    stored.name = previous.name;
    stored.method = previous.method;
    stored.url = std::move(previous.url);
    stored.body = std::move(previous.body);
    stored.query_params = std::move(previous.query_params);
    stored.headers = std::move(previous.headers);
    stored.path_params = std::move(previous.path_params);
    stored.auth = std::move(previous.auth);
    forget_written_form(stored);
}

// The rest of a move of a request tab's stored request into `collection`: every tab linked to
// it follows; what it inherits may have changed.
void relink_tabs(const Collection* from, std::int64_t id, Collection* to)
{
    for (std::size_t row = 0; row < state.tabs.size(); ++row) {
        TabItem& tab = state.tabs[row];
        if (tab.kind != TabKind::Request || !tab.request || tab.request->collection != from || tab.request->id != id) continue;
        tab.request->collection = to;
        announce_tab(static_cast<int>(row), {R::EffectiveAuthType, R::EffectiveAuthApiKeyKey, R::EffectiveAuthApiKeyAddTo});
    }
}

}  // namespace

// Procedures

Collection* collection_of_tree_index(const QModelIndex& index)
{
    TW_REQUIRE_MSG(index.isValid() && tree_node_kind(index) != TreeNodeKind::Request,
                   "the tree index does not denote a stored request");
    auto* node = static_cast<Collection*>(tree_node_address(index));
    TW_REQUIRE_MSG(node != nullptr, "the collection exists");
    return node;
}

Collection* collection_of_collection_row(const QModelIndex& index, const char* rule)
{
    TW_REQUIRE_MSG(index.isValid() && tree_node_kind(index) == TreeNodeKind::Collection && tree_node_address(index), rule);
    return static_cast<Collection*>(tree_node_address(index));
}

void append_root_collection(Collection* collection)
{
    auto& roots = active_workspace().collections;
    TreeRows(nullptr).insert(static_cast<int>(roots.size()), [&] { roots.push_back(collection); });
}

// Calls `visit` on every collection of the tree under `root`, each after its children and
// `root` last, without recursion (a tree may be thousands of levels deep). `visit` may unlink
// and empty the node it is given: the links needed next are read before.
template <class Visit>
void each_collection_children_first(Collection* root, Visit visit)
{
    const auto deepest_first = [](Collection* node) {
        while (node->first) node = node->first;
        return node;
    };
    for (Collection* node = deepest_first(root);;) {
        if (node == root) {
            visit(node);
            return;
        }
        Collection* const next = node->next;
        Collection* const parent = node->parent;
        visit(node);
        node = next ? deepest_first(next) : parent;
    }
}

void destroy_collection(Collection* collection)
{
    each_collection_children_first(collection, [](Collection* node) {
        for (Request& request : node->requests) destroy_request(request);
        release_node(node);
    });
}

void delete_collection(Collection* collection, std::int64_t workspace_index)
{
    Workspace& workspace = workspace_at_index(workspace_index);
    unlink(collection, workspace);
    each_collection_children_first(collection, [&](Collection* node) {
        if (node != collection) unlink(node, workspace);
        for (Request& request : node->requests) {
            detach_tab_of(node, request);
            destroy_request(request);
        }
        close_collection_tabs(node);
        release_node(node);
    });
}

Collection* duplicate_collection(const Collection& source)
{
    const auto copy_of = [](const Collection& from) {
        Collection* copy = state.collections_arena.make();
        copy->id = generate_id();
        copy->name.set(std::string(from.name.view()) + " (Copy)");
        copy->auth = from.auth;
        copy->requests.reserve(from.requests.size());
        for (const Request& request : from.requests) copy->requests.push_back(copy_of_stored(request, copy));
        return copy;
    };
    Collection* const top = copy_of(source);
    // The subtree in order, parents before children, without recursion; `into` is the copy of
    // the parent of `node`.
    Collection* into = top;
    for (const Collection* node = source.first; node;) {
        Collection* copy = copy_of(*node);
        append_child(into, copy);
        if (node->first) {
            into = copy;
            node = node->first;
            continue;
        }
        while (!node->next && node->parent != &source) {
            node = node->parent;
            into = into->parent;
        }
        node = node->next;
    }
    return top;
}

void move_collection_to_workspace(Collection* collection, std::int64_t workspace_index)
{
    Workspace& target = workspace_at_index(workspace_index);
    unlink(collection, active_workspace());
    target.collections.push_back(collection);
}

}  // namespace tarnwick

// Slots

void backend::create_collection(QModelIndex parent, QString name)
{
    Collection* node = state.collections_arena.make();
    node->id = generate_id();
    node->name.set(name.toStdString());
    if (parent.isValid()) {
        Collection* holder = collection_of_tree_index(parent);
        TreeRows(holder).insert(child_collection_count(*holder), [&] { append_child(holder, node); });
    } else {
        append_root_collection(node);
    }
    save_workspaces();
}

void backend::delete_collection(QModelIndex collection)
{
    Collection* node = collection_of_tree_index(collection);
    const int row = collection_row(node);
    TreeRows(node->parent).remove(row, [&] { tarnwick::delete_collection(node, state.active_workspace_index); });
    save_workspaces();
}

void backend::duplicate_collection(QModelIndex collection)
{
    const Collection* source = collection_of_collection_row(collection);
    Collection* parent = source->parent;
    Collection* copy = tarnwick::duplicate_collection(*source);
    if (parent) {
        TreeRows(parent).insert(child_collection_count(*parent), [&] { append_child(parent, copy); });
    } else {
        append_root_collection(copy);
    }
    save_workspaces();
}

void backend::create_collection_request(QModelIndex collection)
{
    Collection* holder = collection_of_tree_index(collection);
    const int row = static_cast<int>(state.tabs.size());
    begin_insert_tabs(row, row);
    new_request_tab();
    end_insert_tabs();
    Request& request = *state.tabs.back().request;
    request.collection = holder;
    announce_tab(row, {R::EffectiveAuthType, R::EffectiveAuthApiKeyKey, R::EffectiveAuthApiKeyAddTo});

    Request stored = copy_request_content(request);
    stored.modification_hash = request.modification_hash;
    TreeRows(holder).insert(next_request_row(*holder), [&] { holder->requests.push_back(std::move(stored)); });
    save_workspaces();
}

void backend::rename_collection(QModelIndex index, QString name)
{
    Collection* node = collection_of_tree_index(index);
    node->name.set(name.toStdString());
    announce_tree(tree_index_of(node), {T::Name});
    for (std::size_t row = 0; row < state.tabs.size(); ++row)
        if (state.tabs[row].kind == TabKind::Collection && state.tabs[row].collection == node)
            announce_tab(static_cast<int>(row), {R::Name});
    save_workspaces();
}

void backend::rename_collection_request(QModelIndex index, QString name)
{
    Request* stored = request_of_index(index);
    stored->name.set(name.toStdString());
    forget_written_form(*stored);
    announce_tree(tree_index_of(stored), {T::Name});
    const int row = linked_tab_row(stored->holder, stored->id);
    if (row >= 0) {
        Request& open = *state.tabs[static_cast<std::size_t>(row)].request;
        open.name = stored->name;
        // A tab without changes stays without them: its baseline now has the new name.
        if (!open.is_modified) open.modification_hash = request_digest(open);
        announce_tab(row, {R::Name, R::IsModified});
    }
    save_workspaces();
}

void backend::delete_collection_request(QModelIndex request_qindex)
{
    Request* stored = request_of_index(request_qindex);
    Collection* holder = stored->holder;
    const std::ptrdiff_t position = holder->requests.position_of(stored);
    TW_REQUIRE_MSG(position >= 0, "the request is found in its collection");
    detach_tab_of(holder, *stored);
    const int row = child_collection_count(*holder) + static_cast<int>(position);
    TreeRows(holder).remove(row, [&] {
        std::unique_ptr<Request> taken = holder->requests.take(static_cast<std::size_t>(position));
        destroy_request(*taken);
    });
    save_workspaces();
}

void backend::duplicate_collection_request(QModelIndex collection)
{
    const Request* source = request_of_index(collection);
    Collection* holder = source->holder;
    Request copy = copy_of_stored(*source, source->collection);
    copy.name.set(std::string(source->name.view()) + " (Copy)");
    TreeRows(holder).insert(next_request_row(*holder), [&] { holder->requests.push_back(std::move(copy)); });
    save_workspaces();
}

bool backend::save_request_tab(int request_index)
{
    Request& request = request_of_tab(request_index);
    Collection* holder = request.collection;
    if (!holder) return false;
    Request* stored = nullptr;
    for (Request& candidate : holder->requests)
        if (candidate.id == request.id) {
            stored = &candidate;
            break;
        }
    if (!stored) {
        // The stored request is gone: the tab is free again, and saving asks for a collection.
        request.collection = nullptr;
        announce_tab(request_index, {R::EffectiveAuthType, R::EffectiveAuthApiKeyKey, R::EffectiveAuthApiKeyAddTo});
        return false;
    }
    // The tab shows no changes only once they are on disk. A write that fails leaves the stored
    // request as the file has it, so a later save does not write the tab's changes behind its
    // back and discarding them really discards them; the tab keeps them until a save succeeds.
    Request previous = copy_request_content(*stored);
    write_saved_content(*stored, request);
    if (save_workspaces_now()) {
        request.modification_hash = request_digest(request);
        request.is_modified = false;
    } else {
        put_back_saved_content(*stored, std::move(previous));
    }
    announce_tree(tree_index_of(stored), {T::Name, T::RequestMethod});
    announce_tab(request_index, {R::IsModified});
    return true;
}

void backend::add_request_to_collection(int request_index, QModelIndex collection_item_index, QString name)
{
    Request& request = request_of_tab(request_index);
    Collection* holder = collection_of_tree_index(collection_item_index);
    // What the tab was, for a write that fails.
    Collection* const earlier_collection = request.collection;
    const Text128 earlier_name = request.name;
    const Hash128 earlier_baseline = request.modification_hash;
    const bool earlier_modified = request.is_modified;

    request.collection = holder;
    request.name.set(name.toStdString());
    request.modification_hash = request_digest(request);
    request.is_modified = false;

    Request stored;
    stored.id = request.id;
    write_saved_content(stored, request);
    stored.collection = holder;
    stored.modification_hash = request.modification_hash;
    TreeRows(holder).insert(next_request_row(*holder), [&] { holder->requests.push_back(std::move(stored)); });
    if (!save_workspaces_now()) {
        // Not on disk: the collection loses the request again and the tab is as it was, so the
        // next save asks for a collection again.
        TreeRows(holder).remove(next_request_row(*holder) - 1, [&] {
            std::unique_ptr<Request> taken = holder->requests.take(holder->requests.size() - 1);
            destroy_request(*taken);
        });
        request.collection = earlier_collection;
        request.name = earlier_name;
        request.modification_hash = earlier_baseline;
        request.is_modified = earlier_modified;
    }
    announce_tab(request_index,
                 {R::IsModified, R::Name, R::EffectiveAuthType, R::EffectiveAuthApiKeyKey, R::EffectiveAuthApiKeyAddTo});
}

void backend::drop_collection_into_root(QModelIndex collection_qindex)
{
    Collection* node = collection_of_tree_index(collection_qindex);
    Collection* parent = node->parent;
    if (!parent) return;
    TreeRows(parent).remove(child_collection_position(*node), [&] { unlink_child(node); });
    append_root_collection(node);
    announce_effective_auth_below(node);
    save_workspaces();
}

void backend::drop_request_into_collection(QModelIndex source_qindex, QModelIndex dest_qindex)
{
    Request* moved = request_of_index(source_qindex);
    Collection* destination = collection_of_tree_index(dest_qindex);
    Collection* source = moved->holder;
    if (destination == source) return;
    const std::ptrdiff_t position = source->requests.position_of(moved);
    TW_REQUIRE_MSG(position >= 0, "the source request is found in its collection");

    // The record itself moves (its address, id and content stay).
    const Collection* linked_to = moved->collection;
    std::unique_ptr<Request> taken;
    TreeRows(source).remove(child_collection_count(*source) + static_cast<int>(position),
                            [&] { taken = source->requests.take(static_cast<std::size_t>(position)); });
    taken->collection = destination;
    forget_written_form(*taken);
    const std::int64_t id = taken->id;
    TreeRows(destination).insert(next_request_row(*destination), [&] {
        destination->requests.insert(destination->requests.size(), std::move(taken));
    });
    if (linked_to) relink_tabs(linked_to, id, destination);
    save_workspaces();
}

void backend::drop_collection_into_collection(QModelIndex source_qindex, QModelIndex dest_qindex)
{
    Collection* moved = collection_of_tree_index(source_qindex);
    Collection* destination = collection_of_tree_index(dest_qindex);
    if (destination == moved || moved->parent == destination) return;
    for (const Collection* above = destination->parent; above; above = above->parent)
        if (above == moved) return;  // not into its own subtree

    Collection* parent = moved->parent;
    TreeRows(parent).remove(collection_row(moved), [&] { unlink(moved, active_workspace()); });
    // The destination's index after the removal (it may have moved up a row).
    TreeRows(destination).insert(child_collection_count(*destination), [&] { append_child(destination, moved); });
    announce_effective_auth_below(moved);
    save_workspaces();
}

void backend::move_collection_to_workspace(QModelIndex collection_qindex, int workspace_index)
{
    TW_REQUIRE_MSG(collection_qindex.isValid(), "the tree index is valid");
    workspace_at_index(workspace_index);  // must exist
    if (workspace_index == state.active_workspace_index) return;
    Collection* node = collection_of_collection_row(collection_qindex);
    TreeRows(node->parent).remove(collection_row(node), [&] { tarnwick::move_collection_to_workspace(node, workspace_index); });
    save_workspaces();
}
