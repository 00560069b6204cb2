// Changes of the stored collections, workspaces and environments that more than one part of
// the backend makes (the slots, the importers, shut-down), each announced to the models that
// show it. None of them saves: the caller changes what it must, then calls save_workspaces()
// once. UI thread only.
#pragma once

#include "backend/app_state.h"

#include <QModelIndex>
#include <QString>

#include <cstdint>

class backend;

namespace tarnwick {

// Collections

// The collection an index of the collections tree denotes (a placeholder row denotes its empty
// collection). An index of a stored request, or an invalid one, stops the program.
Collection* collection_of_tree_index(const QModelIndex& index);

// The collection a collection row of the tree denotes. Any other index (a stored request, an
// empty collection's placeholder, an invalid index) stops the program with `rule`.
Collection* collection_of_collection_row(
    const QModelIndex& index,
    const char* rule = "the tree index denotes a collection, neither a stored request nor an empty placeholder");

// Appends a collection built elsewhere (its nodes taken from state.collections_arena, its
// requests linked to their collections) as the last top-level collection of the active
// workspace, announcing the new row to the collections tree.
void append_root_collection(Collection* collection);

// Releases a collection, its stored requests and everything below it. Nothing is unlinked,
// announced or closed (used when the program ends).
void destroy_collection(Collection* collection);

// Unlinks and releases a collection of the workspace at `workspace_index` with everything
// below it: the tabs of its stored requests are detached (they stay open, modified and free),
// its collection tabs and those below it are closed. The tree is not told; the caller
// announces the removal of the collection's row.
void delete_collection(Collection* collection, std::int64_t workspace_index);

// A new, unlinked deep copy: new ids throughout, " (Copy)" after every collection's name.
Collection* duplicate_collection(const Collection& source);

// Unlinks a collection of the active workspace and appends it to the top-level collections of
// the workspace at `workspace_index`. The tree is not told.
void move_collection_to_workspace(Collection* collection, std::int64_t workspace_index);

// Environments

// The environment with this id is going away: its tabs close and the editor lets go of it.
void release_environment_views(std::int64_t id);
// What taking an environment of the active workspace out (deleting or moving it) does before
// it goes: its views are released, the workspace stops selecting it, and the selected
// environment's table is reset.
void take_environment_out(std::int64_t id);

// Appends an environment to the active workspace, announcing the new row to the environments
// list. No signal.
void append_environment(Environment environment);

// The position of the active workspace's selected environment in its list, -1 for none.
int selected_environment_index();
// Its name, or "No Environment".
QString selected_environment_name();
// Emits current_environment_index_changed with selected_environment_index() (when the
// backend object exists).
void emit_current_environment_index_changed(backend* object);

}  // namespace tarnwick
