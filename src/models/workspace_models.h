// The workspaces list, the environments list of the active workspace, and the two tables of
// environment variables: the one the environment editor edits and the one of the active
// workspace's selected environment. Each reads the state on every call.
#pragma once

#include "models/item_model.h"
#include "store/records.h"

#include <QObject>

#include <cstdint>
#include <vector>

namespace tarnwick {

// The roles of the workspaces list, named in QML as `WorkspaceRole` (import Tarnwick.Models).
namespace workspace_roles {
Q_NAMESPACE
enum class WorkspacesListRoles : int { Name };
Q_ENUM_NS(WorkspacesListRoles)
}  // namespace workspace_roles
// The roles of the environments list, named in QML as `EnvironmentRole` (import Tarnwick.Models).
namespace environment_roles {
Q_NAMESPACE
enum class EnvironmentsListRoles : int { Name };
Q_ENUM_NS(EnvironmentsListRoles)
}  // namespace environment_roles
// The roles of the two variable tables (`display` answers by column, `enabled` is the row's
// flag), named in QML as `VariableRole` (import Tarnwick.Models).
namespace variable_roles {
Q_NAMESPACE
enum class EnvironmentVariableRoles : int { Display, Enabled };
Q_ENUM_NS(EnvironmentVariableRoles)
}  // namespace variable_roles
using workspace_roles::WorkspacesListRoles;
using environment_roles::EnvironmentsListRoles;
using variable_roles::EnvironmentVariableRoles;

// The environment with this id among the environments of all workspaces, or nullptr.
const Environment* find_environment(const std::vector<Workspace>& workspaces, std::int64_t id);

// The workspace at `index`, or nullptr when the index lies outside the list.
const Workspace* workspace_at(const std::vector<Workspace>& workspaces, std::int64_t index);

class WorkspacesListModel : public ItemModel<QAbstractListModel> {
public:
    explicit WorkspacesListModel(const std::vector<Workspace>& workspaces, QObject* parent = nullptr)
        : ItemModel(parent), workspaces_(workspaces)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const std::vector<Workspace>& workspaces_;
};

class EnvironmentsListModel : public ItemModel<QAbstractListModel> {
public:
    EnvironmentsListModel(const std::vector<Workspace>& workspaces, const std::int64_t& active_workspace_index,
                          QObject* parent = nullptr)
        : ItemModel(parent), workspaces_(workspaces), active_workspace_index_(active_workspace_index)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const std::vector<Workspace>& workspaces_;
    const std::int64_t& active_workspace_index_;
};

// The variables of one environment, four columns: the enabled flag, "Variable", "Value" and
// an empty column.
class EnvironmentVariablesModel : public ItemModel<QAbstractTableModel> {
public:
    enum class Shows {
        Editor,    // the environment whose id `environment_id` names (-1: none); bad indexes are logged
        Selected,  // the active workspace's selected environment; nothing is logged
    };
    EnvironmentVariablesModel(Shows shows, const std::vector<Workspace>& workspaces,
                              const std::int64_t& active_workspace_index, const std::int64_t& environment_id,
                              QObject* parent = nullptr)
        : ItemModel(parent), shows_(shows), workspaces_(workspaces), active_workspace_index_(active_workspace_index),
          environment_id_(environment_id)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The environment shown now, or nullptr.
    const Environment* environment() const;

private:
    Shows shows_;
    const std::vector<Workspace>& workspaces_;
    const std::int64_t& active_workspace_index_;
    const std::int64_t& environment_id_;
};

}  // namespace tarnwick
