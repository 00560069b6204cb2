// The URL's query string against the query rows, and the path-parameter scan.
#include "store/url_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarnwick;

namespace {

// Equality covers key, value and the disabled flag only, so row ids never affect these
// comparisons.
struct Row {
    std::string key;
    std::string value;
    bool disabled = false;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rows_of(const std::vector<QueryParam>& params)
{
    std::vector<Row> rows;
    for (const auto& p : params) rows.push_back({p.key.str(), p.value.str(), p.disabled});
    return rows;
}

// Builds a query row; the id defaults to 0, the same id the filler rows get.
QueryParam param(std::string_view key, std::string_view value, bool disabled = false, std::int64_t id = 0)
{
    QueryParam p;
    p.id = id;
    p.key.set(key);
    p.value.set(value);
    p.disabled = disabled;
    return p;
}

struct Scan {
    std::string name;
    std::vector<std::pair<std::int64_t, std::int64_t>> positions;
    bool operator==(const Scan&) const = default;
};

// Flattens scan_path_params results into a name and start/end pairs so whole scans can be compared
// with ==.
std::vector<Scan> scan(std::string_view url)
{
    std::vector<Scan> out;
    for (const auto& found : scan_path_params(url)) {
        Scan s{found.name, {}};
        for (const auto& i : found.indices) s.positions.emplace_back(i.start, i.end);
        out.push_back(s);
    }
    return out;
}

}  // namespace

TEST(QueryText, PiecesSplitAtAmpersandAndFirstEquals)
{
    // Empty pieces between "&&" are dropped. A piece without "=" gets an empty value, and a piece
    // that begins with "=" gets an empty key.
    const auto rows = parse_query_text("a=1&&b=&=3&c");
    EXPECT_EQ(rows_of(rows), (std::vector<Row>{{"a", "1"}, {"b", ""}, {"", "3"}, {"c", ""}}));
    for (const auto& row : rows) EXPECT_GE(row.id, 0);
    // No decoding, no trimming; "#" and a second "=" are ordinary bytes.
    EXPECT_EQ(rows_of(parse_query_text(" k%20=a=b#f&")), (std::vector<Row>{{" k%20", "a=b#f"}}));
    EXPECT_TRUE(parse_query_text("").empty());
    EXPECT_TRUE(parse_query_text("&&").empty());
}

TEST(QueryText, UrlRebuildKeepsDisabledRowsInPlace)
{
    struct Case {
        const char* what;
        std::vector<QueryParam> rows;
        std::string url;
        std::vector<Row> expected;
    };
    // Query pieces fill the rows in order, and a disabled row keeps its index among them. In the
    // first case, "b" at index 1 stays there while a=1 and c=4 take indices 0 and 2. In the
    // second, "x" takes index 0 and "y" was at index 3, so empty filler rows fill indices 1 and 2.
    // With no "?" there are no pieces, yet "d" at index 1 still needs index 0 filled.
    const std::vector<Case> cases = {
        {"middle disabled row keeps its place",
         {param("a", "1"), param("b", "2", true, 42), param("c", "3")},
         "http://h/p?a=1&c=4",
         {{"a", "1"}, {"b", "2", true}, {"c", "4"}}},
        {"filler rows close the gap before a late disabled row",
         {param("p", "1"), param("q", "2"), param("r", "3"), param("y", "9", true)},
         "http://h?x",
         {{"x", ""}, {"", ""}, {"", ""}, {"y", "9", true}}},
        {"no question mark: only the disabled rows stay",
         {param("a", "1"), param("d", "", true)},
         "http://h",
         {{"", ""}, {"d", "", true}}},
        {"query text as typed", {}, "http://h?a=1&&b=&=3&c", {{"a", "1"}, {"b", ""}, {"", "3"}, {"c", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Request request;
        request.query_params = c.rows;
        request.url.set(c.url);
        update_query_params_from_url(request);
        EXPECT_EQ(rows_of(request.query_params), c.expected);
        EXPECT_EQ(request.url.str(), c.url);  // the URL stays as typed
    }

    // Set-aside rows keep their ids, filler rows have id 0.
    Request request;
    request.query_params = {param("p", "1"), param("q", "2"), param("r", "3"), param("y", "9", true, 77)};
    request.url.set("http://h?x");
    update_query_params_from_url(request);
    EXPECT_EQ(request.query_params[1].id, 0);
    EXPECT_EQ(request.query_params[2].id, 0);
    EXPECT_EQ(request.query_params[3].id, 77);
}

TEST(QueryText, UrlFromRows)
{
    struct Case {
        std::string url;
        std::vector<QueryParam> rows;
        std::string expected;
    };
    // Everything from the first "?" onward is replaced, even when it sits after "#", as the last
    // case shows. Enabled rows with a key are written as key=value, or as the key alone when the
    // value is empty. No encoding is applied. A "?" is written whenever there is at least one row,
    // even if none of the rows is written, and no "?" is written when there are no rows at all.
    const std::vector<Case> cases = {
        {"http://h/p?old=1#frag", {param("a", "1"), param("k", ""), param("", "x"), param("b", "2", true)}, "http://h/p?a=1&k"},
        {"http://h/p", {param("a b", "c d")}, "http://h/p?a b=c d"},
        {"http://h/p?q=1", {param("q", "1", true)}, "http://h/p?"},
        {"http://h/p", {QueryParam{}}, "http://h/p?"},
        {"http://h/p?x", {}, "http://h/p"},
        {"http://h/#a?b", {param("c", "")}, "http://h/#a?c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Request request;
        request.url.set(c.url);
        request.query_params = c.rows;
        update_url_from_query_params(request);
        EXPECT_EQ(request.url.str(), c.expected);
    }
    // Long rows make a long URL, kept whole up to the 64 KiB a value holds and cut there.
    Request request;
    request.url.set("http://h/");
    request.query_params = {param("k", std::string(1000, 'v')), param(std::string(500, 'k'), std::string(1000, 'w')),
                            param("z", std::string(1000, 'x')), param("y", std::string(1000, 'y'))};
    update_url_from_query_params(request);
    EXPECT_EQ(request.url.size(), 4520u);
    request.query_params.push_back(param("big", std::string(max_value_bytes, 'b')));
    update_url_from_query_params(request);
    // The added row pushes past max_value_bytes, so the URL is cut to exactly that size.
    EXPECT_EQ(request.url.size(), max_value_bytes);
}

TEST(PathParams, Scan)
{
    struct Case {
        const char* url;
        std::vector<Scan> expected;
    };
    const std::vector<Case> cases = {
        {"http://h/users/:id/posts/:id", {{"id", {{15, 18}, {25, 28}}}}},
        {"http://h/a:b", {}},
        {"http://h/x/:", {}},
        {"http://h/x/:/y", {}},
        {"/items/:item-id.json", {{"item-id", {{7, 15}}}}},
        {"http://h/:a?x=/:b", {{"a", {{9, 11}}}}},
        {"http://h/:a#/:b", {{"a", {{9, 11}}}}},
        {"http://h/:post_id/:id/:Post_Id", {{"post_id", {{9, 17}}}, {"id", {{18, 21}}}, {"Post_Id", {{22, 30}}}}},
        {":a/:b", {{"b", {{3, 5}}}}},
        {"//:x::y", {{"x", {{2, 4}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(scan(c.url), c.expected);
    }
}

TEST(PathParams, ValuesFollowTheNamesInTheUrl)
{
    Request request;
    request.url.set("http://h/users/:id/posts/:post");
    // Values are kept by name across URL edits that keep the name, and positions are recomputed:
    // "v2/" shifts ":id" to 18. A name that leaves the URL is dropped along with its value, so
    // when it comes back its value starts empty.
    parse_path_params_from_url(request);
    request.path_params.at("id").value.set("7");

    request.url.set("http://h/v2/users/:id/posts/:post?x=1");
    parse_path_params_from_url(request);
    EXPECT_EQ(request.path_params.at("id").value.str(), "7");
    EXPECT_EQ(request.path_params.at("id").indices.front().start, 18);

    request.url.set("http://h/v2/users/posts/:post");
    parse_path_params_from_url(request);
    EXPECT_EQ(request.path_params.count("id"), 0u);
    request.url.set("http://h/v2/users/:id/posts/:post");
    parse_path_params_from_url(request);
    EXPECT_EQ(request.path_params.at("id").value.str(), "");
}

TEST(PathParams, RowsFollowTheUrlNotTheMap)
{
    Request request;
    request.url.set("http://h/:zeta/:alpha/:mid/:zeta");
    parse_path_params_from_url(request);
    // Rows come in order of first appearance in the URL, one per name even when the name repeats,
    // whatever order the map holds them in.
    const auto rows = build_path_param_rows(request);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "zeta");
    EXPECT_EQ(rows[1].name, "alpha");
    EXPECT_EQ(rows[2].name, "mid");
}

TEST(PathParamsDeathTest, EntryWithoutPositionIsABrokenInvariant)
{
    Request request;
    request.path_params["id"] = PathParam{};
    // An entry put straight into the map never went through the scan, so it has no position;
    // building rows then stops the process with this message.
    EXPECT_DEATH(build_path_param_rows(request), "every path parameter has at least one position");
}
