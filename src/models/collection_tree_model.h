// The collections and requests of the active workspace as one tree: its top-level collections
// at the root; under a collection its child collections, then its requests, or one placeholder
// row when it has neither. Published as the backend property "collections".
#pragma once

#include "models/collection_tree_nodes.h"
#include "models/item_model.h"
#include "store/records.h"

#include <QObject>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tarnwick {

// The roles of the collections tree, named in QML as `TreeRole` (import Tarnwick.Models).
namespace tree_roles {
Q_NAMESPACE
enum class CollectionTreeRoles : int {
    Name,           // 0 `name`
    IsRequest,      // 1 `isRequest`
    RequestMethod,  // 2 `method`
    IsEmpty,        // 3 `isEmpty`
};
Q_ENUM_NS(CollectionTreeRoles)
}  // namespace tree_roles
using tree_roles::CollectionTreeRoles;

// The number of child collections of `collection` (its chain from `first`).
int child_collection_count(const Collection& collection);
// The position of a nested collection among its parent's child collections.
int child_collection_position(const Collection& child);
// Whether the collection shows its placeholder row: no child collections and no requests.
inline bool shows_placeholder(const Collection& collection)
{
    return !collection.first && collection.requests.empty();
}

class CollectionTreeModel : public ItemModel<QAbstractItemModel> {
public:
    // Reads the workspace at `active_workspace_index` of `workspaces` on every call; no
    // workspace at that index shows an empty tree.
    CollectionTreeModel(const std::vector<Workspace>& workspaces, const std::int64_t& active_workspace_index,
                        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

    // The index of a collection when this tree shows it (it belongs to the active workspace);
    // otherwise the invalid index.
    QModelIndex get_collection_model_index(const Collection* collection) const;
    // The index of a stored request in a collection that this tree shows; invalid otherwise.
    QModelIndex request_index(const Request* request) const;

    // Whether `collection` belongs to the active workspace (its top-level ancestor is one of
    // the active workspace's top-level collections).
    bool shows(const Collection* collection) const;

    // Announcements of the tree's own kinds of change, each a no-op for a collection the tree
    // does not show (announcements on the invalid index are about the root).
    void announce_roles(const QModelIndex& index, std::initializer_list<CollectionTreeRoles> roles);

    // While the last row of a collection goes, or before its first row arrives, the collection
    // shows no placeholder row, so the row counts agree with every announcement on the way.
    void hide_placeholder(const Collection* collection) { hidden_placeholder_ = collection; }
    void show_placeholder() { hidden_placeholder_ = nullptr; }

private:
    const Workspace* active() const;
    int root_row(const Collection* collection) const;  // -1 when not a top-level collection of the active workspace

    const std::vector<Workspace>& workspaces_;
    const std::int64_t& active_workspace_index_;
    const Collection* hidden_placeholder_ = nullptr;
};

}  // namespace tarnwick
