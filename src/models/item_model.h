// What every item model of the application shares: the stubbed editing and lazy-loading
// hooks, the checks of incoming indexes with their log lines, and public announcements that
// the backend calls around each change of the state a model reads.
//
// The models own no data and cache nothing: each answer is read from the state when asked.
// Role numbers start at 0 (no offset above Qt's user roles), so role 0 is Qt's display role.
#pragma once

#include "base/log.h"

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <initializer_list>
#include <string_view>

class QObject;

namespace tarnwick {

// The number of a role enumeration member.
template <class Role>
constexpr int role_number(Role role)
{
    return static_cast<int>(role);
}

// Whether `index` names a row below `rows`. With `log` set, a null or invalid index logs Error
// "Index is nil or not valid" and a row outside the list Error "Row is out of bounds".
bool index_in_rows(const QModelIndex& index, std::size_t rows, bool log);

// Whether `parent` is the root (the only parent list and table rows have). With `log` set, a
// valid parent logs Info "Parent is not nil and valid".
bool parent_is_root(const QModelIndex& parent, bool log);

// Logs Warning "Unhandled role:" and the role number.
void log_unhandled_role(int role);

// A record text as a QString (UTF-8).
QString to_qstring(std::string_view text);
// A growable text as the QML receives it: up to its first zero byte.
QString to_qstring_to_nul(std::string_view text);

// Keeps a model out of QML's garbage collector: C++ decides when it goes.
void keep_cpp_owned(QObject* object);

template <class Base>
class ItemModel : public Base {
public:
    using Base::Base;

    bool setData(const QModelIndex&, const QVariant&, int) override
    {
        LOG_WARN("STUBBED: setData");
        return false;
    }
    QVariant headerData(int, Qt::Orientation, int) const override
    {
        LOG_WARN("STUBBED: headerData");
        return {};
    }
    bool canFetchMore(const QModelIndex&) const override { return false; }
    void fetchMore(const QModelIndex&) override { LOG_WARN("STUBBED: fetchMore"); }

    // Announcements. Rows are inserted or removed between begin and end; a reset replaces all.
    void begin_insert_rows(int first, int last, const QModelIndex& parent = {}) { this->beginInsertRows(parent, first, last); }
    void end_insert_rows() { this->endInsertRows(); }
    void begin_remove_rows(int first, int last, const QModelIndex& parent = {}) { this->beginRemoveRows(parent, first, last); }
    void end_remove_rows() { this->endRemoveRows(); }
    void begin_reset() { this->beginResetModel(); }
    void end_reset() { this->endResetModel(); }

    // Values of cells (row, first_column) to (row, last_column) changed, for these roles.
    void announce_cells(int row, int first_column, int last_column, const QList<int>& roles,
                        const QModelIndex& parent = {})
    {
        emit this->dataChanged(this->index(row, first_column, parent), this->index(row, last_column, parent), roles);
    }
    void announce_row(int row, const QList<int>& roles) { announce_cells(row, 0, 0, roles); }
};

}  // namespace tarnwick
