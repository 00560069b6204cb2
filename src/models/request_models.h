// The five table models of an open request tab: query parameters, request headers, path
// parameters, response headers and body form fields. Each reads its list of the Request at the
// moment of the call; the QML reaches them through the tabs model's roles.
#pragma once

#include "models/item_model.h"
#include "store/records.h"

#include <QObject>
#include <QString>

namespace tarnwick {

// The roles of the query-parameter and request-header tables, named in QML as `ParamRole` (import Tarnwick.Models).
namespace param_roles {
Q_NAMESPACE
enum class QueryParamRoles : int { Key, Value, Disabled };
Q_ENUM_NS(QueryParamRoles)
}  // namespace param_roles
// The roles of the path-parameter table, named in QML as `PathParamRole` (import Tarnwick.Models).
namespace path_param_roles {
Q_NAMESPACE
enum class PathParamRoles : int { Key, Value };
Q_ENUM_NS(PathParamRoles)
}  // namespace path_param_roles
// The roles of the response-header table, named in QML as `ResponseHeaderRole` (import Tarnwick.Models).
namespace response_header_roles {
Q_NAMESPACE
enum class ResponseHeaderRoles : int { Key, Value, Display };
Q_ENUM_NS(ResponseHeaderRoles)
}  // namespace response_header_roles
// The roles of the body form table, named in QML as `FormFieldRole` (import Tarnwick.Models).
namespace form_field_roles {
Q_NAMESPACE
enum class FormFieldRoles : int { Key, Value, FilePaths, Disabled, ContentType, IsFile, Display };
Q_ENUM_NS(FormFieldRoles)
}  // namespace form_field_roles
using param_roles::QueryParamRoles;
using path_param_roles::PathParamRoles;
using response_header_roles::ResponseHeaderRoles;
using form_field_roles::FormFieldRoles;

// A table over one list of a Request.
class RequestTableModel : public ItemModel<QAbstractTableModel> {
public:
    explicit RequestTableModel(Request* request) : request_(request) {}
    // The request is going away: from now on the model has no rows.
    void detach();
    const Request* request() const { return request_; }

protected:
    Request* request_;
};

// The query-parameter rows or the request-header rows (the same fields and roles).
class KeyValueRowsModel : public RequestTableModel {
public:
    enum class Rows { QueryParams, Headers };
    KeyValueRowsModel(Request* request, Rows rows) : RequestTableModel(request), rows_(rows) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    Rows rows_;
};

// One row per path parameter, in the order of their first occurrence in the URL.
class PathParamsModel : public RequestTableModel {
public:
    using RequestTableModel::RequestTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The headers of the last response.
class ResponseHeadersModel : public RequestTableModel {
public:
    using RequestTableModel::RequestTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

// The fields of a form body; six columns for a multipart form, four otherwise.
class BodyFormModel : public RequestTableModel {
public:
    using RequestTableModel::RequestTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

struct RequestModels {
    KeyValueRowsModel* query_params = nullptr;
    KeyValueRowsModel* headers = nullptr;
    PathParamsModel* path_params = nullptr;
    ResponseHeadersModel* response_headers = nullptr;
    BodyFormModel* body_form = nullptr;
    // The body text as last handed to the window, with the hash of the stored bytes it was
    // made from (see `shown_body_text`).
    Hash128 shown_body_source;
    QString shown_body;
};

// The body text of a request tab for the window. While the stored bytes stay the same it is
// the string handed out before, shared rather than converted again, so showing a tab with a
// body of megabytes again neither converts nor allocates it; whatever changed the bytes, the
// hash tells, and the string is made afresh. A tab keeps at most this one converted copy.
QString shown_body_text(const Request& request);
// Lets the tab's converted copy go once its body changed: the editor holds its own.
void forget_shown_body_text(const Request& request);

// Creates the five models of a request tab, in their fixed order. `request` must keep its
// address while they live. Releasing them detaches each model from the request at once; the
// objects themselves are deleted by the event loop when there is one (a view may still hold them).
RequestModelsPtr create_request_models(Request& request);

}  // namespace tarnwick
