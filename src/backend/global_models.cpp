/*
 * Holds the one set of backend item models. create_global_models builds all six over the shared
 * state and keeps each owned by C++. destroy_global_models deletes them and puts every pointer
 * back to null. The typed getters cast the stored base pointers back to their concrete classes.
 * The reset helpers pair a begin and an end reset through those getters and skip any model that is
 * null. The workspace reset covers the collections, environments and selected-variables models;
 * the editor's variable table has a reset call of its own, and the tabs and workspaces models have
 * none here.
 */
#include "backend/global_models.h"

#include "backend/app_state.h"
#include "backend/tabs_model.h"
#include "models/collection_tree_model.h"
#include "models/workspace_models.h"

namespace tarnwick {

GlobalModels global_models;

namespace {

template <class Model>
Model* owned(Model* model)
{
    // Marks the model as kept by C++ before its pointer is stored and handed to QML.
    keep_cpp_owned(model);
    return model;
}

template <class Model>
void begin_reset(Model* model)
{
    if (model) model->begin_reset();
}

template <class Model>
void end_reset(Model* model)
{
    if (model) model->end_reset();
}

}  // namespace

void create_global_models()
{
    using Shows = EnvironmentVariablesModel::Shows;
    global_models.tabs = owned(new TabsModel);
    global_models.workspaces = owned(new WorkspacesListModel(state.workspaces));
    global_models.collections = owned(new CollectionTreeModel(state.workspaces, state.active_workspace_index));
    global_models.environments = owned(new EnvironmentsListModel(state.workspaces, state.active_workspace_index));
    global_models.environment_editor_variables = owned(new EnvironmentVariablesModel(
        Shows::Editor, state.workspaces, state.active_workspace_index, state.editor_environment_id));
    global_models.selected_environment_variables = owned(new EnvironmentVariablesModel(
        Shows::Selected, state.workspaces, state.active_workspace_index, state.editor_environment_id));
}

void destroy_global_models()
{
    delete global_models.workspaces;
    delete global_models.tabs;
    delete global_models.collections;
    delete global_models.environments;
    delete global_models.environment_editor_variables;
    delete global_models.selected_environment_variables;
    // Clearing every pointer makes the getters return null again, so any reset call made after
    // teardown does nothing.
    global_models = {};
}

CollectionTreeModel* collections_model() { return static_cast<CollectionTreeModel*>(global_models.collections); }
WorkspacesListModel* workspaces_model() { return static_cast<WorkspacesListModel*>(global_models.workspaces); }
EnvironmentsListModel* environments_model() { return static_cast<EnvironmentsListModel*>(global_models.environments); }
EnvironmentVariablesModel* environment_editor_variables_model()
{
    return static_cast<EnvironmentVariablesModel*>(global_models.environment_editor_variables);
}
EnvironmentVariablesModel* selected_environment_variables_model()
{
    return static_cast<EnvironmentVariablesModel*>(global_models.selected_environment_variables);
}

namespace detail {

void begin_workspace_models_reset()
{
    begin_reset(collections_model());
    begin_reset(environments_model());
    begin_reset(selected_environment_variables_model());
}

void end_workspace_models_reset()
{
    end_reset(collections_model());
    end_reset(environments_model());
    end_reset(selected_environment_variables_model());
}

}  // namespace detail

void reset_workspace_models()
{
    // An empty change: the three begins are followed straight away by the three ends.
    reset_workspace_models_around([] {});
}

void reset_selected_environment_variables_model()
{
    // The change has already been made, so the begin and the end are announced back to back.
    begin_reset(selected_environment_variables_model());
    end_reset(selected_environment_variables_model());
}

void reset_environment_editor_variables_model()
{
    begin_reset(environment_editor_variables_model());
    end_reset(environment_editor_variables_model());
}

}  // namespace tarnwick
