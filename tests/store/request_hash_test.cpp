/*
 * Tests compute_request_hash, a Hash128 digest of a request's content that is stored in
 * modification_hash and compared against later digests. Each single edit to content must change
 * the digest, and edits that are undone must bring the baseline back. Ids, links to the collection
 * and live UI state must leave the digest unchanged, and neighbouring pieces must not run
 * together. One HashState is reused across many calls, which shows a digest does not depend on
 * earlier calls.
 */
#include "store/request_hash.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarnwick;

namespace {

// Fills at least one field in each part the digest covers, so every edit below changes something
// that is present.
Request sample()
{
    Request r;
    r.id = 1;
    r.name.set("List users");
    r.method = HttpMethod::Post;
    r.url.set("https://example.test/:org/users");
    r.query_params.push_back(QueryParam{1, Text512("page"), TextValue("2"), false});
    r.headers.push_back(RequestHeader{2, Text512("Accept"), TextValue("*/*"), false});
    // A path parameter holds its positions in the URL as well as its value; the edit that changes
    // an end position shows positions count.
    r.path_params["org"] = PathParam{{{20, 24}}, TextValue("acme")};
    r.auth.type = AuthType::Basic;
    r.auth.basic_username.set("u");
    r.body.type = BodyType::Form;
    FormField field;
    field.key.set("a");
    field.is_file = true;
    field.file_paths = {"/x", "/y"};
    r.body.structured.push_back(field);
    return r;
}

}  // namespace

TEST(RequestHash, UndoneEditsReturnToTheBaseline)
{
    HashState state;
    Request r = sample();
    r.modification_hash = compute_request_hash(state, r);
    EXPECT_EQ(compute_request_hash(state, r), r.modification_hash);  // the state is reset between digests

    // Each edit changes one part of the content. Adding an empty header or merely creating a
    // path-parameter entry counts too, so the digest covers row counts and map keys, not only
    // text.
    const std::vector<std::function<void(Request&)>> edits = {
        [](Request& q) { q.name.set("List users!"); },
        [](Request& q) { q.url.set("https://example.test/:org/users/"); },
        [](Request& q) { q.method = HttpMethod::Get; },
        [](Request& q) { q.query_params[0].disabled = true; },
        [](Request& q) { q.headers.push_back({}); },
        [](Request& q) { q.path_params["org"].indices[0].end = 25; },
        [](Request& q) { q.path_params["x"]; },
        [](Request& q) { q.auth.bearer_prefix.set("Bearer"); },
        [](Request& q) { q.auth.api_key_add_to = ApiKeyAddTo::QueryParam; },
        [](Request& q) { q.body.type = BodyType::Text; },
        [](Request& q) { q.body.text = "x"; },
        [](Request& q) { q.body.structured[0].file_paths.pop_back(); },
        [](Request& q) { q.body.structured[0].content_type.set("text/plain"); },
        [](Request& q) { q.body.binary_path = "/b"; },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        Request edited = copy_request_content(r);
        edits[i](edited);
        EXPECT_NE(compute_request_hash(state, edited), r.modification_hash) << "edit " << i;
    }

    // Edit and restore: equal again.
    Request q = copy_request_content(r);
    q.name.set("other");
    q.name.set("List users");
    q.body.text = "typed";
    q.body.text.clear();
    q.headers.push_back({});
    q.headers.pop_back();
    EXPECT_EQ(compute_request_hash(state, q), r.modification_hash);
}

TEST(RequestHash, IgnoresIdsLinksAndLiveState)
{
    HashState state;
    Request r = sample();
    const Hash128 baseline = compute_request_hash(state, r);
    // Ids, the collection link, tabs, status, the modified flag and the stored hash itself all lie
    // outside the digest.
    Collection node;
    r.id = 99;
    r.collection = &node;
    r.query_params[0].id = 7;
    r.headers[0].id = 8;  // a bulk edit gives new row ids
    r.body.structured[0].id = 9;
    r.active_options_tab = RequestOptionsTab::Headers;
    r.active_response_tab = RequestResponseTab::Headers;
    r.response.show_escaped_unicode = true;
    r.status = RequestStatus::Success;
    r.is_modified = true;
    r.modification_hash = Hash128{1, 2};
    EXPECT_EQ(compute_request_hash(state, r), baseline);
}

TEST(RequestHash, PiecesAreDelimited)
{
    HashState state;
    // Builds two default requests, applies one setup to each and reports whether their digests
    // differ.
    const auto differ = [&](const std::function<void(Request&)>& a, const std::function<void(Request&)>& b) {
        Request x, y;
        a(x);
        b(y);
        return compute_request_hash(state, x) != compute_request_hash(state, y);
    };
    // "ab"+"c" and "a"+"bc" give the same bytes when joined, so the digests differ only if each
    // piece is delimited.
    EXPECT_TRUE(differ([](Request& q) { q.name.set("ab"); q.url.set("c"); }, [](Request& q) { q.name.set("a"); q.url.set("bc"); }));
    EXPECT_TRUE(differ([](Request& q) { q.auth.basic_username.set("ab"); }, [](Request& q) { q.auth.basic_password.set("ab"); }));
    EXPECT_TRUE(differ(
        [](Request& q) { q.body.structured.push_back({}); q.body.structured[0].file_paths = {"a", "b"}; },
        [](Request& q) { q.body.structured.push_back({}); q.body.structured[0].file_paths = {"ab"}; }));
    // An empty query row and an empty header carry the same content, so the list a row sits in
    // must also reach the digest.
    EXPECT_TRUE(differ([](Request& q) { q.query_params.push_back({}); }, [](Request& q) { q.headers.push_back({}); }));
    EXPECT_TRUE(differ([](Request& q) { q.path_params["ab"]; }, [](Request& q) { q.path_params["a"].value.set("b"); }));
    EXPECT_TRUE(differ([](Request& q) { q.body.text = "x"; }, [](Request& q) { q.body.binary_path = "x"; }));
    // Same content built in another order: same digest.
    EXPECT_FALSE(differ([](Request& q) { q.path_params["a"]; q.path_params["b"]; }, [](Request& q) { q.path_params["b"]; q.path_params["a"]; }));
}
