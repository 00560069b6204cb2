/*
 * Provides lookups over a vector of workspaces and three Qt models that read that vector on every
 * call. find_environment searches all workspaces for an environment id, and workspace_at turns an
 * index into a pointer only when it is in range. The workspace list shows names. The environment
 * list shows the environments of the workspace at the active index. The variable table shows four
 * columns for one environment: in editor mode the one chosen by id, otherwise the active
 * workspace's selected one.
 */
#include "models/workspace_models.h"

#include "base/check.h"

namespace tarnwick {

// Scans workspaces in order and each one's environments in order, so the first environment with
// that id wins; nullptr when none has it.
const Environment* find_environment(const std::vector<Workspace>& workspaces, std::int64_t id)
{
    for (const auto& workspace : workspaces)
        for (const auto& environment : workspace.environments)
            if (environment.id == id) return &environment;
    return nullptr;
}

const Workspace* workspace_at(const std::vector<Workspace>& workspaces, std::int64_t index)
{
    // Out-of-range indices on either side give nullptr rather than failing; with three workspaces,
    // index 3 or -1 returns nullptr.
    if (index < 0 || index >= static_cast<std::int64_t>(workspaces.size())) return nullptr;
    return &workspaces[static_cast<std::size_t>(index)];
}

// Workspaces

int WorkspacesListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent_is_root(parent, true)) return 0;
    return static_cast<int>(workspaces_.size());
}

QVariant WorkspacesListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        LOG_ERROR("Index is nil or not valid");
        return {};
    }
    const Workspace& workspace = checked_row(workspaces_, index.row(), "the row lies within the workspaces");
    if (role == role_number(WorkspacesListRoles::Name)) return to_qstring(workspace.name.view());
    log_unhandled_role(role);
    return {};
}

QHash<int, QByteArray> WorkspacesListModel::roleNames() const { return {{role_number(WorkspacesListRoles::Name), "name"}}; }

// Environments of the active workspace

int EnvironmentsListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent_is_root(parent, true)) return 0;
    // Without an active workspace in range, the list is empty instead of an error.
    const Workspace* workspace = workspace_at(workspaces_, active_workspace_index_);
    return workspace ? static_cast<int>(workspace->environments.size()) : 0;
}

QVariant EnvironmentsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        LOG_ERROR("Index is nil or not valid");
        return {};
    }
    const Workspace* workspace = workspace_at(workspaces_, active_workspace_index_);
    // rowCount reports no rows when the workspace is missing, so a valid index here must come with
    // one.
    TW_REQUIRE_MSG(workspace != nullptr, "the row lies within the environments");
    const Environment& environment = checked_row(workspace->environments, index.row(), "the row lies within the environments");
    if (role == role_number(EnvironmentsListRoles::Name)) return to_qstring(environment.name.view());
    log_unhandled_role(role);
    return {};
}

QHash<int, QByteArray> EnvironmentsListModel::roleNames() const
{
    return {{role_number(EnvironmentsListRoles::Name), "name"}};
}

// Variable tables

const Environment* EnvironmentVariablesModel::environment() const
{
    // Editor mode looks the environment up by id, and a negative id means none is chosen, which
    // skips the search.
    if (shows_ == Shows::Editor) return environment_id_ < 0 ? nullptr : find_environment(workspaces_, environment_id_);
    const Workspace* workspace = workspace_at(workspaces_, active_workspace_index_);
    return workspace ? selected_environment(*workspace) : nullptr;
}

int EnvironmentVariablesModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    const Environment* shown = environment();
    return shown ? static_cast<int>(shown->variables.size()) : 0;
}

int EnvironmentVariablesModel::columnCount(const QModelIndex&) const { return 4; }

QVariant EnvironmentVariablesModel::data(const QModelIndex& index, int role) const
{
    // Only editor mode logs bad indices; the other mode returns empty values quietly.
    const bool log = shows_ == Shows::Editor;
    if (!index.isValid()) {
        if (log) LOG_ERROR("Index is nil or not valid");
        return {};
    }
    const Environment* shown = environment();
    if (!shown) return {};
    if (!index_in_rows(index, shown->variables.size(), log)) return {};
    const EnvironmentVariableField& field = shown->variables[static_cast<std::size_t>(index.row())];
    // The enabled role answers for any column, while the display role depends on the column.
    if (role == role_number(EnvironmentVariableRoles::Enabled)) return field.enabled;
    if (role != role_number(EnvironmentVariableRoles::Display)) return {};
    // Column 0 repeats the enabled flag, 1 is the variable name, 2 its value, and 3 is an empty
    // string, giving the four columns columnCount reports.
    switch (index.column()) {
    case 0: return field.enabled;
    case 1: return to_qstring(field.variable.view());
    case 2: return to_qstring(field.value.view());
    case 3: return QString();
    default: return {};
    }
}

QHash<int, QByteArray> EnvironmentVariablesModel::roleNames() const
{
    return {{role_number(EnvironmentVariableRoles::Display), "display"}, {role_number(EnvironmentVariableRoles::Enabled), "enabled"}};
}

// Orientation and role are ignored, so every role gets the same label; only sections 1 and 2 carry
// text.
QVariant EnvironmentVariablesModel::headerData(int section, Qt::Orientation, int) const
{
    switch (section) {
    case 0: return QString();
    case 1: return QStringLiteral("Variable");
    case 2: return QStringLiteral("Value");
    case 3: return QString();
    default: return {};
    }
}

}  // namespace tarnwick
