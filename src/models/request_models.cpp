/*
 * Implements the five table models over one Request and the bundle that owns them.
 * `create_request_models` makes each model under C++ ownership and hands back a `RequestModelsPtr`
 * whose deleter is `destroy_request_models`. That deleter first detaches each model (a reset to no
 * request), then deletes it through the event loop, or at once when there is no application. Every
 * model reads its list from `request_` on each call and has no rows once detached.
 * `shown_body_text` keeps one converted copy of the body in the bundle, keyed by a 128-bit hash of
 * the stored bytes.
 */
#include "models/request_models.h"

#include "store/url_params.h"

#include <QCoreApplication>
#include <QStringList>

#include <xxhash.h>

namespace tarnwick {
namespace {

// Narrows a container size to the int row count Qt expects.
int list_size(std::size_t size) { return static_cast<int>(size); }

void release_model(RequestTableModel* model)
{
    if (!model) return;
    // Detaching comes first, so views attached to the model see a reset to zero rows before the
    // Request can go away.
    model->detach();
    // `deleteLater` needs an event loop to run. Without an application instance, the model is
    // deleted at once.
    if (QCoreApplication::instance())
        model->deleteLater();
    else
        delete model;
}

void destroy_request_models(RequestModels* models)
{
    release_model(models->query_params);
    release_model(models->headers);
    release_model(models->path_params);
    release_model(models->response_headers);
    release_model(models->body_form);
    // The bundle, including its cached body string, is freed only after all five models have been
    // released.
    delete models;
}

template <class Model, class... Args>
Model* make_model(Args&&... args)
{
    auto* model = new Model(std::forward<Args>(args)...);
    // Each model is marked C++-owned as soon as it exists, so QML's collector never deletes one
    // that the bundle still points to.
    keep_cpp_owned(model);
    return model;
}

}  // namespace

void RequestTableModel::detach()
{
    // Clearing the pointer between begin and end of a reset means views re-read the model only
    // after it already reports no rows.
    beginResetModel();
    request_ = nullptr;
    endResetModel();
}

// Query parameters and request headers

int KeyValueRowsModel::rowCount(const QModelIndex& parent) const
{
    // Unlike the other models, this one logs a parent that is not the root.
    if (!parent_is_root(parent, true) || !request_) return 0;
    return list_size(rows_ == Rows::QueryParams ? request_->query_params.size() : request_->headers.size());
}

// The column count does not depend on whether a request is attached; the cell answers are the same
// in every column, because `data` goes only by row and role.
int KeyValueRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant KeyValueRowsModel::data(const QModelIndex& index, int role) const
{
    if (!request_) return {};
    // Query parameters and headers share the key, value and disabled fields, so one generic lambda
    // answers for whichever list `rows_` selects.
    const auto answer = [&](const auto& rows) -> QVariant {
        if (!index_in_rows(index, rows.size(), true)) return {};
        const auto& row = rows[static_cast<std::size_t>(index.row())];
        switch (static_cast<QueryParamRoles>(role)) {
        case QueryParamRoles::Key: return to_qstring(row.key.view());
        case QueryParamRoles::Value: return to_qstring(row.value.view());
        case QueryParamRoles::Disabled: return row.disabled;
        }
        // An unknown role gets an empty value, and nothing is logged.
        return {};
    };
    return rows_ == Rows::QueryParams ? answer(request_->query_params) : answer(request_->headers);
}

QHash<int, QByteArray> KeyValueRowsModel::roleNames() const
{
    return {{role_number(QueryParamRoles::Key), "key"},
            {role_number(QueryParamRoles::Value), "value"},
            {role_number(QueryParamRoles::Disabled), "disabled"}};
}

// Path parameters

int PathParamsModel::rowCount(const QModelIndex& parent) const
{
    // The row count is the number of entries in `path_params`, while the order of the rows comes
    // from `build_path_param_rows`.
    if (!parent_is_root(parent, false) || !request_) return 0;
    return list_size(request_->path_params.size());
}

int PathParamsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant PathParamsModel::data(const QModelIndex& index, int role) const
{
    if (!request_ || !index_in_rows(index, request_->path_params.size(), false)) return {};
    // The row list is built again on every call.
    const auto rows = build_path_param_rows(*request_);
    // The rows built can be fewer than the entries in `path_params`, so the row is checked again
    // against them.
    if (static_cast<std::size_t>(index.row()) >= rows.size()) return {};
    const PathParamRow& row = rows[static_cast<std::size_t>(index.row())];
    switch (static_cast<PathParamRoles>(role)) {
    case PathParamRoles::Key: return to_qstring(row.name);
    case PathParamRoles::Value: {
        // The value is found by the row's name, so a name with no entry in `path_params` gives an
        // empty value.
        const auto entry = request_->path_params.find(row.name);
        if (entry == request_->path_params.end()) return {};
        return to_qstring(entry->second.value.view());
    }
    }
    // Of these models, only this one logs roles it does not handle.
    log_unhandled_role(role);
    return {};
}

QHash<int, QByteArray> PathParamsModel::roleNames() const
{
    return {{role_number(PathParamRoles::Key), "key"}, {role_number(PathParamRoles::Value), "value"}};
}

// Response headers

int ResponseHeadersModel::rowCount(const QModelIndex& parent) const
{
    if (!parent_is_root(parent, false) || !request_) return 0;
    return list_size(request_->response.headers.size());
}

int ResponseHeadersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ResponseHeadersModel::data(const QModelIndex& index, int role) const
{
    if (!request_ || !index_in_rows(index, request_->response.headers.size(), false)) return {};
    const ResponseHeader& header = request_->response.headers[static_cast<std::size_t>(index.row())];
    switch (static_cast<ResponseHeaderRoles>(role)) {
    // Header keys and values are cut at their first zero byte.
    case ResponseHeaderRoles::Key: return to_qstring_to_nul(header.key);
    case ResponseHeaderRoles::Value: return to_qstring_to_nul(header.value);
    // The display role gives no value.
    case ResponseHeaderRoles::Display: break;
    }
    return {};
}

QHash<int, QByteArray> ResponseHeadersModel::roleNames() const
{
    return {{role_number(ResponseHeaderRoles::Key), "key"},
            {role_number(ResponseHeaderRoles::Value), "value"},
            {role_number(ResponseHeaderRoles::Display), "display"}};
}

QVariant ResponseHeadersModel::headerData(int section, Qt::Orientation, int) const
{
    // Section 0 is "Header" and every other section is "Value"; orientation and role are ignored.
    return section == 0 ? QStringLiteral("Header") : QStringLiteral("Value");
}

// Body form fields

namespace {
// Only a body of type Form counts as multipart and gets the extra columns.
bool multipart(const Request* request) { return request && request->body.type == BodyType::Form; }
}  // namespace

int BodyFormModel::rowCount(const QModelIndex& parent) const
{
    if (!parent_is_root(parent, false) || !request_) return 0;
    return list_size(request_->body.structured.size());
}

int BodyFormModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return multipart(request_) ? 6 : 4;
}

QVariant BodyFormModel::data(const QModelIndex& index, int role) const
{
    if (!request_ || !index_in_rows(index, request_->body.structured.size(), false)) return {};
    const FormField& field = request_->body.structured[static_cast<std::size_t>(index.row())];
    switch (static_cast<FormFieldRoles>(role)) {
    case FormFieldRoles::Key: return to_qstring(field.key.view());
    case FormFieldRoles::Value: return to_qstring(field.value.view());
    case FormFieldRoles::FilePaths: {
        QStringList paths;
        // Each file path is cut at its first zero byte.
        for (const auto& path : field.file_paths) paths.append(to_qstring_to_nul(path));
        return paths;
    }
    case FormFieldRoles::Disabled: return field.disabled;
    case FormFieldRoles::ContentType: return to_qstring(field.content_type.view());
    case FormFieldRoles::IsFile: return field.is_file;
    case FormFieldRoles::Display: break;
    }
    return {};
}

QHash<int, QByteArray> BodyFormModel::roleNames() const
{
    return {{role_number(FormFieldRoles::Key), "key"},
            {role_number(FormFieldRoles::Value), "value"},
            {role_number(FormFieldRoles::FilePaths), "file_paths"},
            {role_number(FormFieldRoles::Disabled), "disabled"},
            {role_number(FormFieldRoles::ContentType), "content_type"},
            {role_number(FormFieldRoles::IsFile), "is_file"},
            {role_number(FormFieldRoles::Display), "display"}};
}

// Sections 1 and 2 are always named. Sections 3 and 4 are named only for a multipart form, so for
// any other body section 3 gives "". Section 0, section 5 and any others are always "".
QVariant BodyFormModel::headerData(int section, Qt::Orientation, int) const
{
    switch (section) {
    case 1: return QStringLiteral("Key");
    case 2: return QStringLiteral("Value");
    case 3: return multipart(request_) ? QStringLiteral("Content Type") : QString();
    case 4: return multipart(request_) ? QStringLiteral("Type") : QString();
    default: return QString();
    }
}

RequestModelsPtr create_request_models(Request& request)
{
    // The bundle is created raw and owned by the returned pointer from its last step on, with
    // `destroy_request_models` as its deleter.
    auto* models = new RequestModels;
    models->query_params = make_model<KeyValueRowsModel>(&request, KeyValueRowsModel::Rows::QueryParams);
    models->headers = make_model<KeyValueRowsModel>(&request, KeyValueRowsModel::Rows::Headers);
    models->path_params = make_model<PathParamsModel>(&request);
    models->response_headers = make_model<ResponseHeadersModel>(&request);
    models->body_form = make_model<BodyFormModel>(&request);
    return RequestModelsPtr(models, &destroy_request_models);
}

QString shown_body_text(const Request& request)
{
    const std::string& bytes = request.body.text;
    RequestModels* models = request.models.get();
    // A request without models has nowhere to keep the copy, so its body is converted anew on each
    // call.
    if (!models) return to_qstring(bytes);
    // The whole body is hashed on each call. Hashing is cheaper than converting, and a matching
    // hash hands back the existing string, which QString shares implicitly.
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
    const Hash128 source{hash.low64, hash.high64};
    // The string is rebuilt when none was made yet (a null string) or when the bytes' hash differs
    // from the one it was made from.
    if (models->shown_body.isNull() || !(models->shown_body_source == source)) {
        models->shown_body = QString();  // the old copy goes before the new one is made
        models->shown_body = to_qstring(bytes);
        models->shown_body_source = source;
    }
    return models->shown_body;
}

void forget_shown_body_text(const Request& request)
{
    // The cleared string is null, so the next `shown_body_text` call converts the body again,
    // whatever the stored hash.
    if (RequestModels* models = request.models.get()) models->shown_body = QString();
}

}  // namespace tarnwick
