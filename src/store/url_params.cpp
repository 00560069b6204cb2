/*
 * Keeps a request's URL, its path parameters and its query rows in step. Path parameters are
 * ":name" segments found in the path. Parsing them rebuilds the name map while keeping the values
 * of names still present. Query rows are split from the text after '?'. Going back, enabled rows
 * are joined into the URL again. Disabled rows never appear in the URL, so parsing from the URL
 * puts them back at their old positions.
 */
#include "store/url_params.h"

#include "base/check.h"

#include <algorithm>

namespace tarnwick {
namespace {

bool is_name_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::vector<PathParamOccurrences> scan_path_params(std::string_view url)
{
    std::vector<PathParamOccurrences> found;
    // Only the path is scanned. Anything from the first '#' or '?' on is ignored.
    const std::size_t end = std::min(url.find_first_of("#?"), url.size());
    // Starts at 1 because a parameter needs a '/' just before its ':'.
    for (std::size_t i = 1; i < end; ++i) {
        if (url[i] != ':' || url[i - 1] != '/') continue;
        std::size_t stop = i + 1;
        while (stop < end && is_name_byte(url[stop])) ++stop;
        // A bare "/:" with no name bytes is skipped.
        const std::size_t length = stop - (i + 1);
        if (length == 0) continue;
        const std::string_view name = url.substr(i + 1, length);
        // Positions are [':' index, end of name). For example, in "/users/:id/posts/:id", "id"
        // gets [7,10) and [17,20) in one entry.
        const PathParamIndex position{static_cast<std::int64_t>(i), static_cast<std::int64_t>(stop)};
        // Linear search keeps entries in order of first appearance and merges repeated names.
        auto entry = std::find_if(found.begin(), found.end(), [&](const auto& e) { return e.name == name; });
        if (entry == found.end())
            found.push_back({std::string(name), {position}});
        else
            entry->indices.push_back(position);
        i = stop - 1;  // go on right after the name
    }
    return found;
}

void parse_path_params_from_url(Request& request)
{
    PathParamMap params;
    for (auto& occurrence : scan_path_params(request.url.view())) {
        PathParam param;
        param.indices = std::move(occurrence.indices);
        // A name still in the URL keeps the value the user gave it. Names no longer in the URL are
        // dropped with their values.
        if (auto old = request.path_params.find(occurrence.name); old != request.path_params.end())
            param.value = old->second.value;
        params.emplace(std::move(occurrence.name), std::move(param));
    }
    request.path_params = std::move(params);
}

std::vector<PathParamRow> build_path_param_rows(const Request& request)
{
    std::vector<PathParamRow> rows;
    rows.reserve(request.path_params.size());
    for (const auto& [name, param] : request.path_params) {
        // scan_path_params never makes an entry without a position.
        TW_REQUIRE_MSG(!param.indices.empty(), "every path parameter has at least one position");
        rows.push_back({name, param.indices.front().start});
    }
    // The map is in name order, so rows are re-sorted into the order they appear in the URL.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return rows;
}

std::string_view url_query_text(std::string_view url, bool* has_query)
{
    const std::size_t mark = url.find('?');
    // has_query tells "x?" (present but empty) from "x" (none). Both return an empty view.
    if (has_query) *has_query = mark != std::string_view::npos;
    // Everything after the first '?' is returned, '#' included.
    return mark == std::string_view::npos ? std::string_view{} : url.substr(mark + 1);
}

std::vector<QueryParam> parse_query_text(std::string_view query)
{
    std::vector<QueryParam> rows;
    for (std::size_t from = 0;;) {
        const std::size_t amp = query.find('&', from);
        // npos as the length takes the rest of the text after the last '&'.
        const std::string_view piece = query.substr(from, amp == std::string_view::npos ? amp : amp - from);
        // Empty pieces are skipped. For example, "a=1&&b" gives the rows a/1 and b with an empty
        // value.
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            QueryParam row;
            row.id = generate_id();
            // The key is everything before the first '='. With no '=', it is the whole piece and
            // the value stays empty. Nothing is percent-decoded.
            row.key.set(piece.substr(0, eq));
            if (eq != std::string_view::npos) row.value.set(piece.substr(eq + 1));
            rows.push_back(std::move(row));
        }
        if (amp == std::string_view::npos) break;
        from = amp + 1;
    }
    return rows;
}

void update_query_params_from_url(Request& request)
{
    std::vector<std::pair<std::size_t, QueryParam>> disabled;
    // Disabled rows are not in the URL, so they are moved out with their positions before the rows
    // are rebuilt.
    for (std::size_t i = 0; i < request.query_params.size(); ++i)
        if (request.query_params[i].disabled) disabled.emplace_back(i, std::move(request.query_params[i]));

    // Enabled rows are rebuilt from the URL, so they get fresh ids.
    request.query_params = parse_query_text(url_query_text(request.url.view()));
    for (auto& [position, row] : disabled) {
        // With fewer parsed rows than the saved position, default rows are added to reach it. For
        // example, a disabled row at position 3 with one parsed row adds two empty rows.
        if (request.query_params.size() < position) request.query_params.resize(position);
        // Reinsertion is in ascending position order, so each row lands at its old index. For
        // example, [a, x(off), b] with "a&b" becomes [a, x, b] again.
        request.query_params.insert(request.query_params.begin() + static_cast<std::ptrdiff_t>(position), std::move(row));
    }
}

void update_url_from_query_params(Request& request)
{
    const std::string_view url = request.url.view();
    std::string text;
    text.reserve(8192);
    // The old query, and any '#' part after it, is replaced.
    text.append(url.substr(0, url.find('?')));
    // The '?' is added when any row exists, so only disabled rows still give "url?".
    if (!request.query_params.empty()) text.push_back('?');
    bool first = true;
    for (const auto& row : request.query_params) {
        // Disabled rows and rows with no key are left out of the URL.
        if (row.disabled || row.key.empty()) continue;
        if (!first) text.push_back('&');
        first = false;
        text.append(row.key.view());
        // An empty value is written as the bare key, with no '='.
        if (!row.value.empty()) {
            text.push_back('=');
            text.append(row.value.view());
        }
    }
    // set() cuts the result to the URL capacity at a character boundary.
    request.url.set(text);
}

}  // namespace tarnwick
