// The list of open tabs: one row per element of state.tabs, in strip order, with everything
// the tab strip and the editors read. Owned by C++; published as the backend property "tabs".
#pragma once

#include "models/display_text.h"
#include "models/item_model.h"

#include <QObject>

#include <initializer_list>

namespace tarnwick {

// The roles of the tabs model, named in QML as `TabRole` (import Tarnwick.Models).
namespace tab_roles {
Q_NAMESPACE
enum class RequestListRoles : int {
    Name,                       // 0
    Method,                     // 1
    Url,                        // 2
    IsModified,                 // 3
    QueryParams,                // 4
    Headers,                    // 5
    PathParams,                 // 6
    ActiveOptionsTab,           // 7
    Status,                     // 8
    ResponseCode,               // 9
    ResponseTime,               // 10
    ResponseData,               // 11
    ResponseHeaders,            // 12
    ActiveResponseTab,          // 13
    ResponsePrettyData,         // 14
    ResponseSize,               // 15
    BodyType,                   // 16
    BodyForm,                   // 17
    BodyText,                   // 18
    BodyBinaryPath,             // 19
    ResponseHasEscapedUnicode,  // 20
    ShowEscapedUnicode,         // 21
    AuthType,                   // 22
    AuthBasicUsername,          // 23
    AuthBasicPassword,          // 24
    AuthBearerToken,            // 25
    AuthBearerPrefix,           // 26
    AuthApiKeyKey,              // 27
    AuthApiKeyValue,            // 28
    AuthApiKeyAddTo,            // 29
    TabTypeRole,                // 30
    EffectiveAuthType,          // 31
    EffectiveAuthApiKeyKey,     // 32
    EffectiveAuthApiKeyAddTo,   // 33
};
Q_ENUM_NS(RequestListRoles)
}  // namespace tab_roles
using tab_roles::RequestListRoles;

class TabsModel : public ItemModel<QAbstractListModel>, public DisplayTextModel {
public:
    using ItemModel::ItemModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The response texts as held (the viewers read them so); other roles through data().
    DisplayText display_text(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Values of these roles changed on one row.
    void announce(int row, std::initializer_list<RequestListRoles> roles);
};

// The global tabs model, or nullptr before start-up created it.
TabsModel* tabs_model();

}  // namespace tarnwick
