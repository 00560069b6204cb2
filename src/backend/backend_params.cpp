// The URL of a request tab, its query-parameter rows and its path-parameter values. The URL
// and the query rows rebuild each other; path parameters are found in the URL.
#include "backend/backend.h"
#include "backend/request_tabs.h"
#include "base/check.h"
#include "net/variables.h"
#include "store/url_params.h"

#include <QUrl>

using namespace tarnwick;

namespace tarnwick {
namespace {

using R = RequestListRoles;

// Gives the query row at `query_index` once `checked_row` has required it to lie within
// `request.query_params`. Callers that only need that check call this and drop the result.
QueryParam& query_row(Request& request, int query_index)
{
    return checked_row(request.query_params, query_index, "the query-parameter row exists");
}

}  // namespace

// Makes one row per non-blank line, each with a new id. The key is the text before the first
// colon, trimmed; the value is everything after that colon, left untrimmed. A line with no colon
// gives its whole trimmed text as the key and an empty value. For example, "a: 1\n// b:2" gives an
// enabled row {a, " 1"} and a disabled row {b, "2"}.
std::vector<QueryParam> parse_bulk_edit_text(std::string_view text)
{
    std::vector<QueryParam> rows;
    // `from <= text.size()` lets a last line with no newline be read. Setting `from` past the end
    // after that line ends the loop, so empty text gives no rows.
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t newline = text.find('\n', from);
        std::string_view line = text.substr(from, newline == std::string_view::npos ? std::string_view::npos : newline - from);
        from = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        // A CR LF line end is a line end: no CR stays in a value.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trim_unicode_white_space(line).empty()) continue;

        const std::size_t colon = line.find(':');
        std::string_view key = trim_unicode_white_space(line.substr(0, colon));
        const std::string_view value = colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
        QueryParam row;
        row.id = generate_id();
        // Only a key longer than "//" counts as commented out; a key of just "//" stays an enabled
        // row with that key.
        if (key.size() >= 3 && key.starts_with("//")) {
            row.disabled = true;
            key = trim_unicode_white_space(key.substr(2));
        }
        row.key.set(key);
        row.value.set(value);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string local_path_from_dialog(const QString& text)
{
    if (text.startsWith(QLatin1String("file://"), Qt::CaseSensitive)) return QUrl(text).toLocalFile().toStdString();
    return text.toStdString();
}

}  // namespace tarnwick

// The URL is stored first; then the query rows and the path parameters are rebuilt from it. Each
// rebuild sits inside a reset of its table model, so views reload the whole table instead of
// single cells.
void backend::set_request_url(int request_index, QString url)
{
    Request& request = request_of_tab(request_index);
    RequestModels& models = models_of(request);
    request.url.set(url.toStdString());
    models.query_params->begin_reset();
    update_query_params_from_url(request);
    models.query_params->end_reset();
    models.path_params->begin_reset();
    parse_path_params_from_url(request);
    models.path_params->end_reset();
    run_modification_step(request_index, {R::Url, R::IsModified, R::PathParams});
}

void backend::add_query_param(int request_index)
{
    Request& request = request_of_tab(request_index);
    append_row(*models_of(request).query_params, request.query_params, QueryParam{});
    // After any row edit the URL is rebuilt from the rows, so the two stay in step; for that
    // reason every query slot announces `Url`.
    update_url_from_query_params(request);
    run_modification_step(request_index, {R::IsModified, R::Url});
}

void backend::remove_query_param(int request_index, int query_index)
{
    Request& request = request_of_tab(request_index);
    // The row is checked before `remove_row` is handed the index.
    query_row(request, query_index);
    remove_row(*models_of(request).query_params, request.query_params, query_index);
    update_url_from_query_params(request);
    run_modification_step(request_index, {R::IsModified, R::Url});
}

void backend::toggle_query_param(int request_index, int query_index)
{
    Request& request = request_of_tab(request_index);
    QueryParam& row = query_row(request, query_index);
    row.disabled = !row.disabled;
    update_url_from_query_params(request);
    // Columns 0 to 3 of the row are announced, because the disabled state shows across the whole
    // row and not just its checkbox.
    models_of(request).query_params->announce_cells(query_index, 0, 3, {role_number(QueryParamRoles::Disabled)});
    run_modification_step(request_index, {R::IsModified, R::Url});
}

void backend::update_query_param_key(int request_index, int query_index, QString value)
{
    Request& request = request_of_tab(request_index);
    query_row(request, query_index).key.set(value.toStdString());
    update_url_from_query_params(request);
    models_of(request).query_params->announce_cells(query_index, 1, 1, {role_number(QueryParamRoles::Key)});
    run_modification_step(request_index, {R::Url, R::IsModified});
}

void backend::update_query_param_value(int request_index, int query_index, QString value)
{
    Request& request = request_of_tab(request_index);
    query_row(request, query_index).value.set(value.toStdString());
    update_url_from_query_params(request);
    models_of(request).query_params->announce_cells(query_index, 2, 2, {role_number(QueryParamRoles::Value)});
    run_modification_step(request_index, {R::Url, R::IsModified});
}

void backend::bulk_edit_query_params(int request_index, QString url)
{
    Request& request = request_of_tab(request_index);
    auto* model = models_of(request).query_params;
    model->begin_reset();
    // All rows are replaced inside one reset. The parameter named `url` holds the bulk-edit text,
    // not a URL; the URL is then rebuilt from the new rows.
    request.query_params = parse_bulk_edit_text(url.toStdString());
    model->end_reset();
    update_url_from_query_params(request);
    run_modification_step(request_index, {R::Url, R::IsModified});
}

void backend::update_path_param_value(int request_index, int path_index, QString value)
{
    Request& request = request_of_tab(request_index);
    // The path rows are built afresh from the request. The row at `path_index` gives the name
    // whose entry in `request.path_params` is changed. The URL itself is not touched, so `Url` is
    // not announced.
    const auto rows = build_path_param_rows(request);
    const auto entry = request.path_params.find(checked_row(rows, path_index, "the path-parameter row exists").name);
    entry->second.value.set(value.toStdString());
    models_of(request).path_params->announce_cells(path_index, 1, 1, {role_number(PathParamRoles::Value)});
    run_modification_step(request_index, {R::IsModified, R::PathParams});
}
