#include "backend/global_models.h"

#include "backend/tabs_model.h"

namespace tarnwick {

GlobalModels global_models;

void create_global_models()
{
    global_models.tabs = new TabsModel;
    keep_cpp_owned(global_models.tabs);
}

void destroy_global_models()
{
    delete global_models.workspaces;
    delete global_models.tabs;
    delete global_models.collections;
    delete global_models.environments;
    delete global_models.environment_editor_variables;
    delete global_models.selected_environment_variables;
    global_models = {};
}

void reset_workspace_models() { reset_selected_environment_variables_model(); }

void reset_selected_environment_variables_model() {}

}  // namespace tarnwick
