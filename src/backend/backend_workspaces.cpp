// Workspaces: creating, renaming, deleting and choosing the active one; and the selection of
// the active workspace's environment.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/request_tabs.h"
#include "backend/stored_data.h"
#include "base/check.h"
#include "models/workspace_models.h"

using namespace tarnwick;

namespace tarnwick {

// Keeps the list of workspaces, which one is active, and which environment of the active workspace
// is selected. The selection is held as an environment id in the workspace and turned back into a
// row by searching the environments. Every change is saved with save_workspaces and then announced
// through the list model or the backend's signals. Changes to the active index happen inside
// reset_workspace_models_around, so the views let go of the old rows first.
int selected_environment_index()
{
    const Workspace* workspace = workspace_at(state.workspaces, state.active_workspace_index);
    // -1 means no environment: either no workspace sits at the active index, or none is selected.
    if (!workspace || workspace->selected_environment_id < 0) return -1;
    for (std::size_t i = 0; i < workspace->environments.size(); ++i)
        if (workspace->environments[i].id == workspace->selected_environment_id) return static_cast<int>(i);
    // A selected id that no environment carries any more also reads as no environment.
    return -1;
}

QString selected_environment_name()
{
    const int index = selected_environment_index();
    if (index < 0) return QStringLiteral("No Environment");
    return to_qstring(active_workspace().environments[static_cast<std::size_t>(index)].name.view());
}

void emit_current_environment_index_changed(backend* object)
{
    if (object) emit object->current_environment_index_changed(selected_environment_index());
}

}  // namespace tarnwick

void backend::create_workspace(QString name)
{
    Workspace workspace;
    workspace.id = generate_id();
    workspace.name.set(name.toStdString());
    workspace.selected_environment_id = -1;
    const int row = static_cast<int>(state.workspaces.size());
    WorkspacesListModel* list = workspaces_model();
    // The model is told before and after the push, so its rows match state.workspaces at each
    // step. Without a model, the list still grows and is saved.
    if (list) list->begin_insert_rows(row, row);
    state.workspaces.push_back(std::move(workspace));
    if (list) list->end_insert_rows();
    save_workspaces();
}

void backend::set_current_workspace_index(int workspace_index)
{
    TW_REQUIRE_MSG(workspace_index >= 0 && workspace_index < static_cast<int>(state.workspaces.size()),
                   "the workspace index lies within the workspaces");
    // The views let go of the old workspace's rows before they are replaced.
    reset_workspace_models_around([&] { state.active_workspace_index = workspace_index; });
    save_workspaces();
    emit current_workspace_index_changed(static_cast<int>(state.active_workspace_index));
    // Each workspace keeps its own selection, so a change of workspace can also change the
    // environment index.
    emit_current_environment_index_changed(this);
}

int backend::get_current_workspace_index() { return static_cast<int>(state.active_workspace_index); }

void backend::set_current_environment_index(int environment_index)
{
    Workspace& workspace = active_workspace();
    // A negative index clears the selection. Any other index must name a row; the row's id is
    // stored, not the index.
    if (environment_index < 0) {
        workspace.selected_environment_id = -1;
    } else {
        workspace.selected_environment_id =
            checked_row(workspace.environments, environment_index,
                        "the environment index lies within the active workspace's environments")
                .id;
    }
    save_workspaces();
    emit_current_environment_index_changed(this);
    // The selected variables model is rebuilt for the new environment after the signal.
    reset_selected_environment_variables_model();
}

int backend::get_current_environment_index() { return selected_environment_index(); }

QString backend::get_current_environment_name() { return selected_environment_name(); }

void backend::rename_workspace(QString name)
{
    const std::string text = name.toStdString();
    // An empty name is rejected rather than stored.
    TW_REQUIRE_MSG(!text.empty(), "the workspace name is not empty");
    active_workspace().name.set(text);
    save_workspaces();
    if (WorkspacesListModel* list = workspaces_model())
        list->announce_row(static_cast<int>(state.active_workspace_index), {role_number(WorkspacesListRoles::Name)});
}

void backend::delete_workspace()
{
    const std::int64_t deleted = state.active_workspace_index;
    // Index 0 is refused, so the first workspace is never deleted and there is always one to fall
    // back on.
    TW_REQUIRE_MSG(deleted > 0 && deleted < static_cast<std::int64_t>(state.workspaces.size()),
                   "the active workspace is not the first one and lies within the workspaces");
    // The tree, the environments and the selected variables show the deleted workspace until
    // the end of the change: they are reset around it, so no view keeps an index into it.
    reset_workspace_models_around([&] {
        Workspace& workspace = state.workspaces[static_cast<std::size_t>(deleted)];
        while (!workspace.collections.empty()) tarnwick::delete_collection(workspace.collections.front(), deleted);
        // The views of each environment are released before the environments themselves are
        // cleared.
        for (const Environment& environment : workspace.environments) release_environment_views(environment.id);
        workspace.environments.clear();

        WorkspacesListModel* list = workspaces_model();
        if (list) list->begin_remove_rows(static_cast<int>(deleted), static_cast<int>(deleted));
        state.workspaces.erase(state.workspaces.begin() + static_cast<std::ptrdiff_t>(deleted));
        // The workspace that followed takes the place; after the last one, the one before it.
        if (deleted == static_cast<std::int64_t>(state.workspaces.size())) state.active_workspace_index = deleted - 1;
        if (list) list->end_remove_rows();
    });
    save_workspaces();
    // The index may be unchanged in value yet name another workspace, so it is always emitted.
    emit current_workspace_index_changed(static_cast<int>(state.active_workspace_index));
    emit_current_environment_index_changed(this);
}
