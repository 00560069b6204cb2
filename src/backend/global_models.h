// The six item models that the backend publishes. Owned by C++ (never by QML's collector).
#pragma once

#include <QAbstractItemModel>

namespace tarnwick {

struct GlobalModels {
    QAbstractItemModel* tabs = nullptr;
    QAbstractItemModel* workspaces = nullptr;
    QAbstractItemModel* collections = nullptr;
    QAbstractItemModel* environments = nullptr;
    QAbstractItemModel* environment_editor_variables = nullptr;
    QAbstractItemModel* selected_environment_variables = nullptr;
};

extern GlobalModels global_models;

// Creates the models that exist (in their fixed order) and deletes them again.
void create_global_models();
void destroy_global_models();

}  // namespace tarnwick

namespace tarnwick {
// After the active workspace changed: the collections tree, the environments list and the
// selected environment's variables are reset, in that order.
void reset_workspace_models();
void reset_selected_environment_variables_model();
}  // namespace tarnwick
