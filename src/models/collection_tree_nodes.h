// How an index of the collections tree names its node. The index's internal pointer is the
// node's address with the node's kind in its two low bits (records are at least 8-byte
// aligned): a collection as is, a request inside its collection's list plus 1, and the
// placeholder row of an empty collection as that collection's address plus 2.
#pragma once

#include "store/records.h"

#include <QModelIndex>

#include <cstdint>

namespace tarnwick {

enum class TreeNodeKind : std::uintptr_t { Collection = 0, Request = 1, Placeholder = 2 };

// The internal pointer that names `node` as a node of this kind.
inline void* tree_node_reference(const void* node, TreeNodeKind kind)
{
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(node) | static_cast<std::uintptr_t>(kind));
}

inline TreeNodeKind tree_node_kind(const QModelIndex& index)
{
    return static_cast<TreeNodeKind>(reinterpret_cast<std::uintptr_t>(index.internalPointer()) & 3u);
}

// The node an index names, its tag cleared: a Collection (collection or placeholder) or a
// Request (request).
inline void* tree_node_address(const QModelIndex& index)
{
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(index.internalPointer()) & ~std::uintptr_t{3});
}

}  // namespace tarnwick
