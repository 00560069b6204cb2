/*
 * Serves the active workspace's collections and requests to Qt views as a tree. It reads the
 * workspace vector and the active index through references on every call, so it never keeps a
 * copy. Each index carries a tagged node address. index() builds that address from the parent's
 * row layout. parent() gets the parent back through the node's parent or holder pointer, then
 * finds its row again by walking siblings or the root list. rowCount and index() must agree,
 * including the placeholder row that hide_placeholder turns off for one collection.
 */
#include "models/collection_tree_model.h"

#include "base/check.h"

namespace tarnwick {
namespace {

using Roles = CollectionTreeRoles;

// Clears the kind tag. For a placeholder index, the result is the empty collection that owns that
// row.
const Collection* collection_of(const QModelIndex& index) { return static_cast<const Collection*>(tree_node_address(index)); }
const Request* request_of(const QModelIndex& index) { return static_cast<const Request*>(tree_node_address(index)); }

}  // namespace

// Counts siblings from the parent's first child up to `child`, so the cost grows with the
// position. `child.parent` must be non-null.
int child_collection_position(const Collection& child)
{
    int row = 0;
    for (const Collection* sibling = child.parent->first; sibling && sibling != &child; sibling = sibling->next) ++row;
    return row;
}

// Walks the whole sibling chain on every call, and rowCount and request_index pay that cost on
// each query.
int child_collection_count(const Collection& collection)
{
    int count = 0;
    for (const Collection* child = collection.first; child; child = child->next) ++count;
    return count;
}

// Both are held by reference, so the caller's vector and index must outlive the model. Changing
// the active index changes what every later call reads.
CollectionTreeModel::CollectionTreeModel(const std::vector<Workspace>& workspaces, const std::int64_t& active_workspace_index,
                                         QObject* parent)
    : ItemModel(parent), workspaces_(workspaces), active_workspace_index_(active_workspace_index)
{
}

const Workspace* CollectionTreeModel::active() const
{
    const std::int64_t at = active_workspace_index_;
    // An index out of range, such as -1, yields null, and the tree is then empty.
    if (at < 0 || at >= static_cast<std::int64_t>(workspaces_.size())) return nullptr;
    return &workspaces_[static_cast<std::size_t>(at)];
}

int CollectionTreeModel::root_row(const Collection* collection) const
{
    const Workspace* workspace = active();
    if (!workspace) return -1;
    const auto& roots = workspace->collections;
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (roots[i] == collection) return static_cast<int>(i);
    return -1;
}

// Climbs to the top-level ancestor in a loop, then asks whether the active workspace lists that
// ancestor by address.
bool CollectionTreeModel::shows(const Collection* collection) const
{
    if (!collection) return false;
    while (collection->parent) collection = collection->parent;
    return root_row(collection) >= 0;
}

int CollectionTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        const Workspace* workspace = active();
        return workspace ? static_cast<int>(workspace->collections.size()) : 0;
    }
    if (tree_node_kind(parent) != TreeNodeKind::Collection) return 0;
    const Collection* collection = collection_of(parent);
    TW_REQUIRE_MSG(collection != nullptr, "the collection exists");
    // An empty collection has its one placeholder row, except the collection set by
    // hide_placeholder, which reports none.
    if (shows_placeholder(*collection)) return collection == hidden_placeholder_ ? 0 : 1;
    // Child collections come first, then requests: 2 children and 3 requests give 5 rows.
    return child_collection_count(*collection) + static_cast<int>(collection->requests.size());
}

int CollectionTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant CollectionTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !index.internalPointer()) {
        LOG_ERROR("Index is nil or not valid");
        return {};
    }
    const TreeNodeKind kind = tree_node_kind(index);
    // A placeholder answers only IsEmpty, so views can draw it apart from real nodes.
    if (kind == TreeNodeKind::Placeholder) {
        if (role == role_number(Roles::IsEmpty)) return true;
        return {};
    }
    const bool is_request = kind == TreeNodeKind::Request;
    // Role numbers outside the enum match no case and are logged below.
    switch (static_cast<Roles>(role)) {
    case Roles::Name: return to_qstring(is_request ? request_of(index)->name.view() : collection_of(index)->name.view());
    case Roles::IsRequest: return is_request;
    case Roles::RequestMethod:
        return is_request ? to_qstring(http_method_name(request_of(index)->method)) : QString();
    case Roles::IsEmpty: return false;
    }
    log_unhandled_role(role);
    return {};
}

QHash<int, QByteArray> CollectionTreeModel::roleNames() const
{
    return {{role_number(Roles::Name), "name"},
            {role_number(Roles::IsRequest), "isRequest"},
            {role_number(Roles::RequestMethod), "method"},
            {role_number(Roles::IsEmpty), "isEmpty"}};
}

Qt::ItemFlags CollectionTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;  // the root, as Qt's views expect
    if (tree_node_kind(index) == TreeNodeKind::Collection) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QModelIndex CollectionTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks the row against rowCount, which is 0 with no active workspace, so
    // `workspace` below is non-null.
    if (!hasIndex(row, column, parent)) return {};
    if (!parent.isValid()) {
        const Workspace* workspace = active();
        return createIndex(row, column, tree_node_reference(workspace->collections[static_cast<std::size_t>(row)], TreeNodeKind::Collection));
    }
    if (tree_node_kind(parent) != TreeNodeKind::Collection) return {};
    const Collection* collection = collection_of(parent);
    // The single row of an empty collection is tagged with that collection's own address, and its
    // row is 0.
    if (shows_placeholder(*collection)) return createIndex(row, column, tree_node_reference(collection, TreeNodeKind::Placeholder));
    // Rows below the child-collection count name children. When the walk ends, `at` equals that
    // count, so row 3 under 2 children is request 1.
    int at = 0;
    for (const Collection* child = collection->first; child; child = child->next, ++at)
        if (at == row) return createIndex(row, column, tree_node_reference(child, TreeNodeKind::Collection));
    const Request& request = collection->requests[static_cast<std::size_t>(row - at)];
    return createIndex(row, column, tree_node_reference(&request, TreeNodeKind::Request));
}

QModelIndex CollectionTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid() || !index.internalPointer()) return {};
    const Collection* parent = nullptr;
    switch (tree_node_kind(index)) {
    // A placeholder's parent is the collection its address names, not that collection's parent.
    case TreeNodeKind::Request: parent = request_of(index)->holder; break;
    case TreeNodeKind::Placeholder: parent = collection_of(index); break;
    case TreeNodeKind::Collection: parent = collection_of(index)->parent; break;
    }
    if (!parent) return {};
    // A nested parent finds its row among its siblings, and a top-level parent finds it in the
    // root list. There, -1 means the parent belongs to a workspace that is not active.
    if (parent->parent) return createIndex(child_collection_position(*parent), 0, tree_node_reference(parent, TreeNodeKind::Collection));
    const int row = root_row(parent);
    if (row < 0) return {};
    return createIndex(row, 0, tree_node_reference(parent, TreeNodeKind::Collection));
}

bool CollectionTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        const Workspace* workspace = active();
        return workspace && !workspace->collections.empty();
    }
    // Every collection reports children, even while its placeholder is hidden, so views can offer
    // to expand it without counting rows.
    return tree_node_kind(parent) == TreeNodeKind::Collection;
}

QModelIndex CollectionTreeModel::get_collection_model_index(const Collection* collection) const
{
    // Its top-level collection is looked for without recursion: a tree may be thousands of levels deep.
    if (!shows(collection)) return {};
    // shows() has already found the top-level collection in the active list, so root_row here is
    // never -1.
    const int row = collection->parent ? child_collection_position(*collection) : root_row(collection);
    return createIndex(row, 0, tree_node_reference(collection, TreeNodeKind::Collection));
}

QModelIndex CollectionTreeModel::request_index(const Request* request) const
{
    if (!request || !request->holder || !shows(request->holder)) return {};
    // A request not stored in its holder's list gives a negative position and so the invalid
    // index.
    const std::ptrdiff_t position = request->holder->requests.position_of(request);
    if (position < 0) return {};
    // Requests follow the child collections: 2 children and position 1 give row 3.
    const int row = child_collection_count(*request->holder) + static_cast<int>(position);
    return createIndex(row, 0, tree_node_reference(request, TreeNodeKind::Request));
}

void CollectionTreeModel::announce_roles(const QModelIndex& index, std::initializer_list<CollectionTreeRoles> roles)
{
    if (!index.isValid()) return;
    QList<int> numbers;
    for (CollectionTreeRoles role : roles) numbers.append(role_number(role));
    // Both ends name the same index, so only that row is refreshed, and only for the listed roles.
    emit dataChanged(index, index, numbers);
}

}  // namespace tarnwick
