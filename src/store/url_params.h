// The two linked views of a request URL: its query string against the query-parameter rows,
// and the ":name" path parameters of its path. Plain functions over the records (no Qt), used
// by the request tabs and by the importers.
#pragma once

#include "store/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// One path parameter found in a URL: its name and every place it occurs, in URL order.
struct PathParamOccurrences {
    std::string name;
    std::vector<PathParamIndex> indices;
};

// The ":name" segments of the URL's path: a ":" right after a "/", followed by a run of ASCII
// letters, digits, "_" and "-", all before the first "#" or "?". Names come in order of first
// occurrence; a name met twice has two positions.
std::vector<PathParamOccurrences> scan_path_params(std::string_view url);

// Rebuilds `path_params` from the URL; a name that stays keeps its value, a new one starts empty.
void parse_path_params_from_url(Request& request);

// One row of the path-parameter table: the parameter and where it first occurs.
struct PathParamRow {
    std::string_view name;  // points into the request's map
    std::int64_t start = 0;
};

// The path parameters in the order of their first occurrence in the URL.
std::vector<PathParamRow> build_path_param_rows(const Request& request);

// The text after the first "?", or nothing (`has_query` false) when the URL has no "?".
std::string_view url_query_text(std::string_view url, bool* has_query = nullptr);

// The rows of a query text: one per non-empty piece between "&", split at its first "=",
// with a fresh id, not percent-decoded and not trimmed.
std::vector<QueryParam> parse_query_text(std::string_view query);

// Rebuilds the query rows from the URL's query text. Disabled rows are not in the URL, so they
// are put back at their old row numbers, with empty rows (id 0) filling any gap.
void update_query_params_from_url(Request& request);

// Rewrites the URL as its part before the first "?", then "?" when there are rows, then the
// enabled rows with a key as "key=value" ("key" alone for an empty value) joined by "&".
void update_url_from_query_params(Request& request);

}  // namespace tarnwick
