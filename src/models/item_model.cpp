/*
 * Gives the item models their shared checks of indexes and parents (with optional log lines), a
 * warning for unhandled roles, UTF-8 conversion of string views, and C++ ownership of model
 * objects under QML.
 */
#include "models/item_model.h"

#include <QQmlEngine>

namespace tarnwick {

bool index_in_rows(const QModelIndex& index, std::size_t rows, bool log)
{
    if (!index.isValid()) {
        if (log) LOG_ERROR("Index is nil or not valid");
        return false;
    }
    // The row is checked for being negative before the cast, which would otherwise turn it into a
    // huge size.
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows) {
        if (log) LOG_ERROR("Row is out of bounds");
        return false;
    }
    return true;
}

bool parent_is_root(const QModelIndex& parent, bool log)
{
    if (!parent.isValid()) return true;
    if (log) LOG_INFO("Parent is not nil and valid");
    return false;
}

void log_unhandled_role(int role) { LOG_WARN("Unhandled role:", role); }

QString to_qstring(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// When the text holds no zero byte, `find` returns npos and `substr` keeps the whole text.
QString to_qstring_to_nul(std::string_view text) { return to_qstring(text.substr(0, text.find('\0'))); }

void keep_cpp_owned(QObject* object) { QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership); }

}  // namespace tarnwick
