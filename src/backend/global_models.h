// The six item models that the backend publishes. Owned by C++ (never by QML's collector).
#pragma once

#include <QAbstractItemModel>

namespace tarnwick {

class CollectionTreeModel;
class WorkspacesListModel;
class EnvironmentsListModel;
class EnvironmentVariablesModel;

struct GlobalModels {
    QAbstractItemModel* tabs = nullptr;
    QAbstractItemModel* workspaces = nullptr;
    QAbstractItemModel* collections = nullptr;
    QAbstractItemModel* environments = nullptr;
    QAbstractItemModel* environment_editor_variables = nullptr;
    QAbstractItemModel* selected_environment_variables = nullptr;
};

extern GlobalModels global_models;

// Creates the six models (in their fixed order) over the global state, and deletes them again.
void create_global_models();
void destroy_global_models();

// The models by kind; nullptr before start-up created them (every announcement is then skipped).
CollectionTreeModel* collections_model();
WorkspacesListModel* workspaces_model();
EnvironmentsListModel* environments_model();
EnvironmentVariablesModel* environment_editor_variables_model();
EnvironmentVariablesModel* selected_environment_variables_model();

// Resets announced around a change of the active workspace or of the list of workspaces: the
// collections tree, the environments list and the selected environment's variables are reset,
// in that order, with `change` made between the begins and the ends.
template <class Change>
void reset_workspace_models_around(Change&& change);
// After the active workspace changed (nothing left to change): the same three resets.
void reset_workspace_models();
// The selected environment or its variables may have changed: its table is reset.
void reset_selected_environment_variables_model();
// The environment editor shows another environment (or none): its table is reset.
void reset_environment_editor_variables_model();

namespace detail {
void begin_workspace_models_reset();
void end_workspace_models_reset();
}  // namespace detail

template <class Change>
void reset_workspace_models_around(Change&& change)
{
    detail::begin_workspace_models_reset();
    change();
    detail::end_workspace_models_reset();
}

}  // namespace tarnwick
