#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "base/check.h"

using namespace tarnwick;

namespace tarnwick {

int selected_environment_index()
{
    if (state.active_workspace_index < 0 || state.active_workspace_index >= static_cast<std::int64_t>(state.workspaces.size()))
        return -1;
    const Workspace& workspace = state.workspaces[static_cast<std::size_t>(state.active_workspace_index)];
    if (workspace.selected_environment_id < 0) return -1;
    for (std::size_t i = 0; i < workspace.environments.size(); ++i)
        if (workspace.environments[i].id == workspace.selected_environment_id) return static_cast<int>(i);
    return -1;
}

QString selected_environment_name()
{
    const int index = selected_environment_index();
    if (index < 0) return QStringLiteral("No Environment");
    const auto& name = active_workspace().environments[static_cast<std::size_t>(index)].name;
    return QString::fromUtf8(name.view().data(), static_cast<qsizetype>(name.size()));
}

void emit_current_environment_index_changed(backend* object)
{
    if (object) emit object->current_environment_index_changed(selected_environment_index());
}

}  // namespace tarnwick

void backend::set_current_workspace_index(int workspace_index)
{
    TW_REQUIRE_MSG(workspace_index >= 0 && workspace_index < static_cast<int>(state.workspaces.size()),
                   "the workspace index lies within the workspaces");
    state.active_workspace_index = workspace_index;
    save_workspaces();
    emit current_workspace_index_changed(static_cast<int>(state.active_workspace_index));
    emit_current_environment_index_changed(this);
    reset_workspace_models();
}

int backend::get_current_workspace_index() { return static_cast<int>(state.active_workspace_index); }

void backend::set_current_environment_index(int environment_index)
{
    Workspace& workspace = active_workspace();
    if (environment_index < 0) {
        workspace.selected_environment_id = -1;
    } else {
        TW_REQUIRE_MSG(environment_index < static_cast<int>(workspace.environments.size()),
                       "the environment index lies within the active workspace's environments");
        workspace.selected_environment_id = workspace.environments[static_cast<std::size_t>(environment_index)].id;
    }
    save_workspaces();
    emit_current_environment_index_changed(this);
    reset_selected_environment_variables_model();
}

int backend::get_current_environment_index() { return selected_environment_index(); }

QString backend::get_current_environment_name() { return selected_environment_name(); }
