// Environments of the active workspace, their tabs, and the environment editor's variables.
// Tabs and the editor name their environment by id, so they keep showing it however the
// lists around it change.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/request_tabs.h"
#include "backend/stored_data.h"
#include "base/check.h"
#include "models/workspace_models.h"

using namespace tarnwick;

namespace tarnwick {
namespace {

using R = RequestListRoles;

// The index is checked against the active workspace's list. The returned reference points into
// that vector, so it holds only until an environment is added to it or erased from it.
Environment& environment_at(int index)
{
    return checked_row(active_workspace().environments, index,
                       "the environment index lies within the active workspace's environments");
}

// The environment the editor shows, or nullptr.
Environment* editor_environment()
{
    // A negative id means the editor shows nothing. Otherwise the environment is looked up by id,
    // so the editor keeps its environment when rows around it are added, moved or deleted.
    return state.editor_environment_id < 0 ? nullptr : find_environment_by_id(state.editor_environment_id);
}

EnvironmentVariableField& variable_at(Environment& environment, int row)
{
    return checked_row(environment.variables, row, "the variable row exists");
}

// After each change of the editor's variables: the selected table follows, and it is saved.
void variables_changed()
{
    // The variables table of the workspace's selected environment is rebuilt whole. This covers
    // the case where the editor is editing that same environment.
    reset_selected_environment_variables_model();
    // Every edit of a variable saves all workspaces at once. There is no later batching step.
    save_workspaces();
}

void announce_variable(int row, int first_column, int last_column, const QList<int>& roles)
{
    // When no editor table exists, the change is stored without any cell notices.
    if (EnvironmentVariablesModel* table = environment_editor_variables_model())
        table->announce_cells(row, first_column, last_column, roles);
}

}  // namespace

void release_environment_views(std::int64_t id)
{
    // The loop walks backwards so that erasing a row leaves the rows still to be visited where
    // they were. For example, three tabs are visited as rows 2, 1 and 0. With no tabs, the loop
    // body never runs.
    for (std::size_t row = state.tabs.size(); row-- > 0;) {
        const TabItem& tab = state.tabs[row];
        if (tab.kind != TabKind::Environment || tab.environment_id != id) continue;
        // Each removed row is bracketed on its own, so views see every matching tab leave one at a
        // time.
        begin_remove_tabs(static_cast<int>(row), static_cast<int>(row));
        state.tabs.erase(state.tabs.begin() + static_cast<std::ptrdiff_t>(row));
        end_remove_tabs();
    }
    if (state.editor_environment_id == id) {
        EnvironmentVariablesModel* table = environment_editor_variables_model();
        // The table is reset around the id change, so it rereads with no environment rather than
        // with a stale one.
        if (table) table->begin_reset();
        state.editor_environment_id = -1;
        if (table) table->end_reset();
    }
}

void take_environment_out(std::int64_t id)
{
    // Tabs and the editor are released first. The selection is cleared next, and the selected
    // table is rebuilt last, so it reflects the cleared selection.
    release_environment_views(id);
    Workspace& workspace = active_workspace();
    if (workspace.selected_environment_id == id) workspace.selected_environment_id = -1;
    reset_selected_environment_variables_model();
}

void append_environment(Environment environment)
{
    auto& environments = active_workspace().environments;
    // The new row is the current size: with three environments, the new one becomes row 3. The
    // insert notice must come before push_back.
    const int row = static_cast<int>(environments.size());
    EnvironmentsListModel* list = environments_model();
    if (list) list->begin_insert_rows(row, row);
    environments.push_back(std::move(environment));
    if (list) list->end_insert_rows();
}

}  // namespace tarnwick

void backend::create_environment(QString name)
{
    Environment environment;
    // Tabs and the editor refer to this id, not to the row.
    environment.id = generate_id();
    environment.name.set(name.toStdString());
    append_environment(std::move(environment));
    emit_current_environment_index_changed(this);
    save_workspaces();
}

void backend::rename_environment(int environment_index, QString name)
{
    Environment& environment = environment_at(environment_index);
    environment.name.set(name.toStdString());
    if (EnvironmentsListModel* list = environments_model())
        list->announce_row(environment_index, {role_number(EnvironmentsListRoles::Name)});
    // Environment tabs store only the id. Every tab showing this environment therefore has its
    // Name role announced again.
    for (std::size_t row = 0; row < state.tabs.size(); ++row)
        if (state.tabs[row].kind == TabKind::Environment && state.tabs[row].environment_id == environment.id)
            announce_tab(static_cast<int>(row), {R::Name});
    // The current-environment signal is sent only when the renamed environment is the selected
    // one.
    if (environment.id == active_workspace().selected_environment_id) emit_current_environment_index_changed(this);
    save_workspaces();
}

void backend::delete_environment(int environment_index)
{
    // The index is checked and the id taken before anything changes. Tabs, the editor and the
    // selection are then let go before the row is erased.
    const std::int64_t id = environment_at(environment_index).id;
    take_environment_out(id);
    auto& environments = active_workspace().environments;
    EnvironmentsListModel* list = environments_model();
    if (list) list->begin_remove_rows(environment_index, environment_index);
    environments.erase(environments.begin() + environment_index);
    if (list) list->end_remove_rows();
    // Rows after the erased one shift down. For example, if row 3 was selected and row 1 is
    // deleted, the selection moves to row 2, so the index is announced again.
    emit_current_environment_index_changed(this);
    save_workspaces();
}

void backend::move_environment_to_workspace(int environment_index, int target_workspace_index)
{
    TW_REQUIRE_MSG(target_workspace_index >= 0 && target_workspace_index < static_cast<int>(state.workspaces.size()),
                   "the target workspace exists");
    // Moving to the workspace that is already active does nothing.
    if (target_workspace_index == state.active_workspace_index) return;
    take_environment_out(environment_at(environment_index).id);
    auto& environments = active_workspace().environments;
    // The environment is moved out before its row is erased. Erasing then drops only the empty,
    // moved-from element.
    Environment moved = std::move(environments[static_cast<std::size_t>(environment_index)]);
    EnvironmentsListModel* list = environments_model();
    if (list) list->begin_remove_rows(environment_index, environment_index);
    environments.erase(environments.begin() + environment_index);
    if (list) list->end_remove_rows();
    // The target is never the active workspace, so its list is not shown and needs no row notices.
    state.workspaces[static_cast<std::size_t>(target_workspace_index)].environments.push_back(std::move(moved));
    emit_current_environment_index_changed(this);
    save_workspaces();
}

int backend::open_environment_tab(int environment_index)
{
    const std::int64_t id = environment_at(environment_index).id;
    // At most one tab exists per environment. If a tab is already open, its row is returned
    // instead of adding a second one.
    for (std::size_t row = 0; row < state.tabs.size(); ++row)
        if (state.tabs[row].kind == TabKind::Environment && state.tabs[row].environment_id == id) return static_cast<int>(row);
    const int row = static_cast<int>(state.tabs.size());
    begin_insert_tabs(row, row);
    state.tabs.push_back(TabItem{TabKind::Environment, nullptr, nullptr, id});
    end_insert_tabs();
    return row;
}

void backend::set_active_environment(int tab_index)
{
    // An index out of range, such as -1, or a tab of another kind, closes the editor by setting
    // its id to -1.
    const bool environment_tab = tab_index >= 0 && tab_index < static_cast<int>(state.tabs.size()) &&
                                 state.tabs[static_cast<std::size_t>(tab_index)].kind == TabKind::Environment;
    EnvironmentVariablesModel* table = environment_editor_variables_model();
    if (table) table->begin_reset();
    state.editor_environment_id = environment_tab ? state.tabs[static_cast<std::size_t>(tab_index)].environment_id : -1;
    if (table) table->end_reset();
    reset_selected_environment_variables_model();
}

void backend::add_env_variable()
{
    Environment* environment = editor_environment();
    if (!environment) return;
    EnvironmentVariablesModel* table = environment_editor_variables_model();
    // The new variable goes at the end, with an empty key and value, and starts enabled.
    const int row = static_cast<int>(environment->variables.size());
    if (table) table->begin_insert_rows(row, row);
    environment->variables.push_back(EnvironmentVariableField{Text128(), TextValue(), true});
    if (table) table->end_insert_rows();
    variables_changed();
}

void backend::remove_env_variable(int row)
{
    Environment* environment = editor_environment();
    if (!environment) return;
    // This call is made only for its check: the row must exist before the removal notice is sent.
    variable_at(*environment, row);  // must exist
    EnvironmentVariablesModel* table = environment_editor_variables_model();
    if (table) table->begin_remove_rows(row, row);
    environment->variables.erase(environment->variables.begin() + row);
    if (table) table->end_remove_rows();
    variables_changed();
}

void backend::toggle_env_variable(int row)
{
    Environment* environment = editor_environment();
    if (!environment) return;
    EnvironmentVariableField& variable = variable_at(*environment, row);
    variable.enabled = !variable.enabled;
    // All four columns, 0 to 3, are announced with both roles, since the flag changes what the
    // whole row shows.
    announce_variable(row, 0, 3, {role_number(EnvironmentVariableRoles::Display), role_number(EnvironmentVariableRoles::Enabled)});
    variables_changed();
}

void backend::update_env_variable_key(int row, QString key)
{
    Environment* environment = editor_environment();
    if (!environment) return;
    variable_at(*environment, row).variable.set(key.toStdString());
    // The key lives in column 1. The value, updated below, lives in column 2.
    announce_variable(row, 1, 1, {role_number(EnvironmentVariableRoles::Display)});
    variables_changed();
}

void backend::update_env_variable_value(int row, QString value)
{
    Environment* environment = editor_environment();
    if (!environment) return;
    variable_at(*environment, row).value.set(value.toStdString());
    announce_variable(row, 2, 2, {role_number(EnvironmentVariableRoles::Display)});
    variables_changed();
}
