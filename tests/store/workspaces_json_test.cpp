/*
 * Tests how the workspaces JSON text is read and written. Golden files must survive a read and a
 * write byte for byte, and lenient syntax must read like strict JSON. Reading rules decide which
 * bad members fail the whole read and which fall back to a default with a logged message. The
 * writer keeps a written form per request and can save in parts, and both must match the whole
 * text. The helpers wrap one request in a small file and read it into a heap-held Loaded bundle.
 * Log captures check each message's text, level, order and source procedure, and depth limits must
 * end in an error.
 */
#include "store/workspaces_json.h"

#include "store/workspaces_store.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace tarnwick;
using tarnwick::test::LogCapture;
using tarnwick::test::testdata;

namespace {

// Holds everything one read fills in. The file's collection pointers point into this arena, and
// its request hashes are computed with this hash state, so all of them must live together.
struct Loaded {
    CollectionArena arena;
    HashState hash;
    WorkspacesFile file;
    std::string error;
    bool ok = false;
};

// Returns the bundle through a unique_ptr, so it is never moved after reading and the pointers in
// file keep pointing into its own arena.
std::unique_ptr<Loaded> read(std::string_view text)
{
    auto loaded = std::make_unique<Loaded>();
    // On failure, error holds the reader's message; ReadingRules expects that message to begin
    // with "line ".
    loaded->ok = read_workspaces_text(text, loaded->arena, loaded->hash, loaded->file, loaded->error);
    return loaded;
}

// A failed write is recorded as a non-fatal test failure that shows the writer's error. Whatever
// is in out is still returned.
std::string write(const WorkspacesFile& file)
{
    std::string out, error;
    EXPECT_TRUE(write_workspaces_text(file.active_workspace_id, file.workspaces, out, error)) << error;
    return out;
}

const std::string empty_auth =
    R"({"type":0,"basic_username":"","basic_password":"","bearer_token":"","bearer_prefix":"","api_key_key":"","api_key_value":"","api_key_add_to":0})";

// A file with one workspace holding one collection (id 5) whose only request is `request`.
std::string file_with_request(const std::string& request)
{
    // The request text is spliced in raw, so it must be a complete object on its own. Each reading
    // case then finds it at workspaces[0].collections[0]->requests[0].
    return R"({"schema_version":2,"active_workspace_id":1,"workspaces":[{"id":1,"name":"W","collections":[{"id":5,"name":"C","requests":[)" +
           request + R"(],"children":[]}]}]})";
}

std::string request_with(const std::string& members)
{
    // Always gives id 3, name R, method GET and url u. Extra members follow after a comma, and no
    // comma is added when there are none, so request_with("") gives
    // {"id":3,"name":"R","method":"GET","url":"u"}.
    return R"({"id":3,"name":"R","method":"GET","url":"u")" + std::string(members.empty() ? "" : ",") + members + "}";
}

// Type and add-to are passed as raw text, so out-of-range numbers such as 7, -1 or 5 can be
// written. There is no bearer_prefix here, and the cases built with it still read, so that key is
// not required.
std::string full_auth(const std::string& type, const std::string& add_to)
{
    return R"({"type":)" + type +
           R"(,"basic_username":"","basic_password":"","bearer_token":"","api_key_key":"","api_key_value":"","api_key_add_to":)" +
           add_to + "}";
}

}  // namespace

// Reading and then writing must give back the exact input bytes. This pins the writer's key order,
// number format and escaping to what the golden files hold.
TEST(WorkspacesJson, GoldenFilesRoundTripByteForByte)
{
    for (const char* name : {"golden.json", "rich.json"}) {
        const std::string text = testdata(name);
        // Keeps an empty data text from passing the round trip trivially.
        ASSERT_FALSE(text.empty()) << name;
        auto loaded = read(text);
        ASSERT_TRUE(loaded->ok) << name << ": " << loaded->error;
        EXPECT_EQ(write(loaded->file), text) << name;
    }
}

// Reading must link the tree. Roots have no parent and no sibling chain, and children are joined
// through first, last, next and prev with back pointers to their parent. Every request must point
// to its collection.
TEST(WorkspacesJson, RichFileReadsIntoLinkedRecords)
{
    auto loaded = read(testdata("rich.json"));
    ASSERT_TRUE(loaded->ok) << loaded->error;
    const WorkspacesFile& file = loaded->file;
    EXPECT_EQ(file.schema_version, 2);
    EXPECT_EQ(file.active_workspace_id, 22);
    ASSERT_EQ(file.workspaces.size(), 2u);
    const Workspace& ws = file.workspaces[0];
    EXPECT_EQ(ws.selected_environment_id, 300);
    ASSERT_EQ(ws.environments.size(), 2u);
    EXPECT_FALSE(ws.environments[0].variables[1].enabled);
    ASSERT_EQ(ws.collections.size(), 2u);
    const Collection* api = ws.collections[0];
    EXPECT_EQ(api->parent, nullptr);
    EXPECT_EQ(api->next, nullptr);  // roots are not chained
    ASSERT_NE(api->first, nullptr);
    EXPECT_EQ(api->first->name.view(), "Nested");
    // The first child's next is the last child, and the last child's prev is the first, so this
    // collection has exactly two children.
    EXPECT_EQ(api->first->next, api->last);
    EXPECT_EQ(api->last->prev, api->first);
    EXPECT_EQ(api->first->parent, api);
    EXPECT_EQ(api->first->first->name.view(), "Deeper");
    EXPECT_EQ(api->auth.type, AuthType::Basic);

    ASSERT_EQ(api->requests.size(), 8u);
    const Request& first = api->requests[0];
    EXPECT_EQ(first.collection, api);
    // Row ids are kept as stored, negative ones included.
    EXPECT_EQ(first.query_params[1].id, -5);
    ASSERT_EQ(first.path_params.size(), 2u);
    // Path parameters are keyed by name. Parameter "id" has two recorded positions, and the second
    // starts at offset 40.
    EXPECT_EQ(first.path_params.at("id").indices.size(), 2u);
    EXPECT_EQ(first.path_params.at("id").indices[1].start, 40);
    const Request& upload = api->requests[2];
    EXPECT_EQ(upload.body.type, BodyType::Form);
    EXPECT_EQ(upload.body.structured[0].file_paths, (std::vector<std::string>{"/tmp/a.bin", "/tmp/b b.bin"}));
    EXPECT_EQ(upload.method, HttpMethod::Put);
    EXPECT_EQ(upload.auth.api_key_add_to, ApiKeyAddTo::QueryParam);
    EXPECT_EQ(api->requests[7].body.type, BodyType::None);
    // Reading must leave every request unmodified, with modification_hash already equal to what
    // compute_request_hash gives for the same HashState.
    for (const auto& request : api->requests) {
        EXPECT_EQ(request.collection, api);
        EXPECT_FALSE(request.is_modified);
        EXPECT_EQ(request.modification_hash, compute_request_hash(loaded->hash, request));
    }
}

TEST(WorkspacesJson, LenientSyntaxReadsLikeStrictJson)
{
    // This text has comments, unquoted and single-quoted keys and strings, a missing comma between
    // id and name, trailing commas and an unknown key with a hex value. Hex is only accepted here;
    // an id given in hex fails in ReadingRulesAboveRequests.
    const std::string lenient = "\xEF\xBB\xBF// collections\n"
                                "{schema_version:2, active_workspace_id:7, unused:0x7 /* hex */, workspaces:[{id:7 name:'Personal Workspace'\n"
                                " collections:[{'id':9,\"name\":\"Untitled\",requests:[],auth:{type:0,basic_username:'',"
                                "basic_password:'',bearer_token:'',bearer_prefix:'',api_key_key:'',api_key_value:'',api_key_add_to:0,},"
                                "children:[],},],environments:[],selected_environment_id:-1,}],}\n";
    auto loaded = read(lenient);
    ASSERT_TRUE(loaded->ok) << loaded->error;
    // The written text must equal golden.json, so none of the lenient forms leaves a trace in the
    // data read.
    EXPECT_EQ(write(loaded->file), testdata("golden.json"));
}

TEST(WorkspacesJson, WriterEdgeCases)
{
    CollectionArena arena;
    Collection* root = arena.make();
    root->id = 9;
    // A 128-character name must be written in full.
    root->name.set(std::string(128, 'n'));
    for (int i = 0; i < 3; ++i) {
        Collection* child = arena.make();
        child->id = 20 + i;
        // The children are linked in call order, and the writer follows that order: ids 20, 21,
        // 22.
        append_child(root, child);
    }
    Request& request = root->requests.emplace_back();
    request.id = 1;
    // A None body keeps its text in memory but is written as "body":null, so the text never
    // reaches the output.
    request.body.type = BodyType::None;
    request.body.text = "kept only in memory";
    request.path_params["b"].value.set("2");
    // b is inserted before a, yet the output lists the path parameters by key, a first.
    request.path_params["a"].value.set("1");
    Request& second = root->requests.emplace_back();
    second.body.type = BodyType::Text;
    second.body.text = "hello world";
    // Only the last text assigned, "hi", is written. It comes with empty structured and file
    // members.
    second.body.text = "hi";
    // Only this request names a collection, so it is written with "collection_id":9. The first
    // request gets null.
    second.collection = root;

    std::string out, error;
    json::Writer writer(out);
    // Writes one collection with its requests and its children, nested, into out.
    ASSERT_TRUE(collection_marshaller(writer, *root, error));
    EXPECT_NE(out.find("\"name\":\"" + std::string(128, 'n') + "\""), std::string::npos);
    EXPECT_NE(out.find(R"("body":null,)"), std::string::npos);
    EXPECT_EQ(out.find("kept only"), std::string::npos);
    EXPECT_NE(out.find(R"("path_params":{"a":{"indices":[],"value":"1"},"b":{"indices":[],"value":"2"}})"), std::string::npos);
    EXPECT_NE(out.find(R"("body":{"type":1,"text":"hi","structured":[],"file":""})"), std::string::npos);
    EXPECT_NE(out.find(R"("collection_id":null})"), std::string::npos);
    EXPECT_NE(out.find(R"("collection_id":9})"), std::string::npos);
    EXPECT_NE(out.find(R"("children":[{"id":20,)"), std::string::npos);
    // Each child's empty children list closes before the next sibling opens.
    EXPECT_NE(out.find("\"children\":[]},{\"id\":21,"), std::string::npos);
    EXPECT_NE(out.find("\"children\":[]},{\"id\":22,"), std::string::npos);

    // A request is written from the form kept at its last writing until that form is
    // forgotten (as every change of a stored request does), and afresh after.
    const std::string first_text = out;
    // The text changes but the kept form is not forgotten, so the next write repeats the earlier
    // output byte for byte.
    second.body.text = "changed";
    std::string again;
    json::Writer again_writer(again);
    ASSERT_TRUE(collection_marshaller(again_writer, *root, error));
    EXPECT_EQ(again, first_text);
    // Dropping the kept form makes the next write build the request again, so "changed" appears.
    forget_written_form(second);
    again.clear();
    json::Writer fresh_writer(again);
    ASSERT_TRUE(collection_marshaller(fresh_writer, *root, error));
    EXPECT_NE(again.find(R"("text":"changed")"), std::string::npos);
    // A request moved to another collection is written afresh, naming its new collection.
    Collection* other = arena.make();
    other->id = 77;
    // There is no forget_written_form call here. The new collection id, 77, still appears, so a
    // kept form is not reused once the request's collection differs.
    second.collection = other;
    again.clear();
    json::Writer moved_writer(again);
    ASSERT_TRUE(collection_marshaller(moved_writer, *root, error));
    EXPECT_NE(again.find(R"("collection_id":77})"), std::string::npos);

    // A method outside Get..Trace cannot be written, and neither can the file holding it.
    second.method = static_cast<HttpMethod>(9);
    // Forgetting the form makes the writer build this request again, and that now fails on the bad
    // method.
    forget_written_form(second);
    Workspace workspace;
    // The workspace holds the root only as a pointer. The nodes stay owned by the arena.
    workspace.collections.push_back(root);
    std::vector<Workspace> workspaces;
    workspaces.push_back(std::move(workspace));
    // out is set beforehand to show that a failed write leaves the caller's string as it was, not
    // partly written.
    out = "unchanged";
    EXPECT_FALSE(write_workspaces_text(1, workspaces, out, error));
    EXPECT_EQ(out, "unchanged");
    EXPECT_NE(error.find("method"), std::string::npos);
}

// Long values are stored and read back whole (a 3,000-byte token, a long URL); past 64 KiB a
// value read is cut at a character boundary, and a name keeps its own capacity.
TEST(WorkspacesJson, LongValuesRoundTripWhole)
{
    // A 3,000-byte token, a URL of over 5,000 bytes, a 600-byte password and a 200-character name
    // are all fed in one request.
    const std::string jwt(3000, 'j');
    const std::string url = "https://h/" + std::string(5000, 'u');
    // This string is max_value_bytes + 1 bytes long. Its last character begins at byte
    // max_value_bytes - 1, so keeping it would pass the limit. The read drops that character whole
    // and keeps max_value_bytes - 1 bytes of o.
    const std::string over = std::string(max_value_bytes - 1, 'o') + "\xC3\xA9";
    const std::string auth = R"({"type":2,"basic_username":"","basic_password":")" + std::string(600, 'p') +
                             R"(","bearer_token":")" + jwt + R"(","bearer_prefix":"","api_key_key":"","api_key_value":")" + jwt +
                             R"(","api_key_add_to":0})";
    const std::string text =
        R"({"schema_version":2,"active_workspace_id":1,"workspaces":[{"id":1,"name":"W","environments":[{"id":8,"name":"E",)"
        R"("variables":[{"variable":"token","value":")" + jwt + R"(","enabled":true}]}],"collections":[{"id":5,"name":"C","requests":[)" +
        R"({"id":3,"name":")" + std::string(200, 'n') + R"(","method":"GET","url":")" + url +
        R"(","headers":[{"id":1,"key":"h","value":")" + jwt + R"(","disabled":false},{"id":2,"key":"o","value":")" + over +
        R"(","disabled":false}],"query_params":[{"id":4,"key":"q","value":")" + jwt + R"(","disabled":false}],"auth":)" + auth + R"(}],"children":[]}]}]})";
    auto loaded = read(text);
    ASSERT_TRUE(loaded->ok) << loaded->error;
    const Request& request = loaded->file.workspaces.at(0).collections.at(0)->requests.at(0);
    EXPECT_EQ(request.url.view(), url);
    // The 200-character name is cut to 128. Other values are kept whole.
    EXPECT_EQ(request.name.size(), 128u);
    EXPECT_EQ(request.headers.at(0).value.view(), jwt);
    EXPECT_EQ(request.headers.at(1).value.view(), std::string(max_value_bytes - 1, 'o'));
    EXPECT_EQ(request.query_params.at(0).value.view(), jwt);
    EXPECT_EQ(request.auth.bearer_token.view(), jwt);
    EXPECT_EQ(request.auth.api_key_value.view(), jwt);
    EXPECT_EQ(request.auth.basic_password.view(), std::string(600, 'p'));
    EXPECT_EQ(loaded->file.workspaces.at(0).environments.at(0).variables.at(0).value.view(), jwt);

    // Writes what was read and reads it again into a second bundle.
    auto again = read(write(loaded->file));
    ASSERT_TRUE(again->ok) << again->error;
    const Request& reread = again->file.workspaces.at(0).collections.at(0)->requests.at(0);
    EXPECT_EQ(reread.url.view(), url);
    EXPECT_EQ(reread.auth.bearer_token.view(), jwt);
    EXPECT_EQ(reread.headers.at(1).value.size(), max_value_bytes - 1);
    // Each read has its own HashState, yet the hashes agree, so the hash comes only from the
    // values that were kept.
    EXPECT_EQ(reread.modification_hash, request.modification_hash);
    EXPECT_EQ(again->file.workspaces.at(0).environments.at(0).variables.at(0).value.view(), jwt);
}

// A save is made in parts: the text written now holds no request, and each collection's
// requests come as the list kept from the last save, gathered again only when the list or a
// request in it changed. Put together, the parts are the whole text, byte for byte.
TEST(WorkspacesJson, SaveInPartsSharesWhatIsUnchanged)
{
    CollectionArena arena;
    Collection* root = arena.make();
    root->id = 1;
    Collection* child = arena.make();
    child->id = 2;
    append_child(root, child);
    // An empty collection with default fields still gets its own part.
    append_child(root, arena.make());  // an empty collection
    const auto add_request = [&](Collection* holder, std::int64_t id) -> Request& {
        Request& request = holder->requests.emplace_back();
        request.id = id;
        request.body.type = BodyType::Text;
        // Each body is 20,000 bytes of one letter picked by id, so any request text among the
        // written parts would exceed the 2,048-byte check below.
        request.body.text = std::string(20000, 'a' + static_cast<char>(id));
        request.collection = holder;
        return request;
    };
    add_request(root, 10);
    add_request(root, 11);
    add_request(child, 12);
    // The second workspace stays default and empty, so a workspace with no collections is written
    // as well.
    std::vector<Workspace> workspaces(2);
    workspaces[0].id = 5;
    workspaces[0].collections.push_back(root);
    // The environment is built from an id, a name and no variables.
    workspaces[0].environments.push_back(Environment{6, Text128("env"), {}});

    std::string error;
    const auto parts_now = [&] {
        WorkspacesTextParts parts;
        EXPECT_TRUE(write_workspaces_parts(5, workspaces, parts, error)) << error;
        return parts;
    };
    // Collects the address of each insert's request list. An address unchanged since the previous
    // save means the list was reused; a new address means it was gathered again.
    const auto lists = [](const WorkspacesTextParts& parts) {
        std::vector<const WrittenRequests*> out;
        for (const auto& insert : parts.inserts) out.push_back(insert.requests.get());
        return out;
    };
    // The parts against the whole text written request by request.
    const auto expect_whole_text = [&](const WorkspacesTextParts& parts) {
        // together starts filled with unrelated text, so put_together must replace the string, not
        // append to it.
        std::string whole, together = "memory of an earlier text";
        ASSERT_TRUE(write_workspaces_text(5, workspaces, whole, error)) << error;
        parts.put_together(together);
        EXPECT_EQ(together, whole);
        // parts.size() must give the full length without putting the text together.
        EXPECT_EQ(parts.size(), whole.size());
        EXPECT_LT(parts.written.size(), 2048u);  // no request text among what is written now
    };

    WorkspacesTextParts parts = parts_now();
    expect_whole_text(parts);
    // There is one insert per collection, in tree order, even for the collection with no requests.
    ASSERT_EQ(parts.inserts.size(), 3u);  // root, child, the empty one (tree order)
    // With nothing changed, a second save reuses all three lists.
    EXPECT_EQ(lists(parts_now()), lists(parts));

    struct Case {
        const char* change;
        std::function<void()> apply;
        std::vector<bool> gathered_again;  // root, child, the empty one
    };
    // The cases apply in turn, each on top of the one before, and each is compared with the
    // previous save. Only the lists holding a changed request are gathered again. A collection's
    // own fields sit outside those lists. child->next is the empty collection. A move touches both
    // the source and the target list.
    const Case cases[] = {
        {"a request's content", [&] { child->requests[0].body.text = "changed"; forget_written_form(child->requests[0]); },
         {false, true, false}},
        {"a collection's own fields", [&] { child->name.set("renamed"); root->auth.type = AuthType::Basic; },
         {false, false, false}},
        {"a request added", [&] { add_request(child->next, 13); }, {false, false, true}},
        {"a request moved", [&] {
             // take(0) hands over ownership of the request. Its collection pointer must be set to
             // the new holder before it is inserted.
             std::unique_ptr<Request> moved = root->requests.take(0);
             moved->collection = child;
             child->requests.insert(0, std::move(moved));
         }, {true, true, false}},
        {"a list cleared", [&] { root->requests.clear(); }, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The addresses are captured before the change, so a reused list compares equal.
        const std::vector<const WrittenRequests*> before = lists(parts);
        c.apply();
        WorkspacesTextParts next = parts_now();
        expect_whole_text(next);
        const std::vector<const WrittenRequests*> after = lists(next);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i] != before[i], c.gathered_again[i]) << i;
        // The newest parts are kept so the next case is compared against this save.
        parts = std::move(next);
    }

    // A request whose form cannot be made fails the parts as it fails the text.
    child->requests[0].method = static_cast<HttpMethod>(9);
    forget_written_form(child->requests[0]);
    WorkspacesTextParts failed;
    EXPECT_FALSE(write_workspaces_parts(5, workspaces, failed, error));
    EXPECT_NE(error.find("method"), std::string::npos);
}

TEST(WorkspacesJson, ReadingRules)
{
    using Check = std::function<void(const Request&)>;
    struct Case {
        std::string name;
        std::string request;
        bool ok;
        std::vector<std::string> logged;
        Check check;
    };
    // These are the exact texts logged when a value falls back to a default. The method message is
    // logged at error level, as MessagesFollowTheReadingOrder shows.
    const std::string w_type = "Unknown auth type. defaulting to InheritFromParent";
    const std::string w_add = "Unknown API key add to value. defaulting to Header";
    const std::string w_body = "Unknown request body type. defaulting to None";
    const std::string e_method = "Failed to retrieve request method from config. Defaulting to GET";
    // Each case puts one request into file_with_request. It gives whether the read succeeds, the
    // messages logged in order, and an optional check. A header may omit disabled but a query
    // parameter may not. A member of the wrong kind is skipped where it is a list or an object,
    // but fails the read inside a row. Unknown enum numbers fall back with a message, while
    // unknown keys are ignored silently.
    const Case cases[] = {
        {"minimal", request_with(""), true, {}, [](const Request& r) {
             // The request points to the collection it sits in, id 5, whatever collection_id it
             // stores.
             ASSERT_NE(r.collection, nullptr);
             EXPECT_EQ(r.collection->id, 5);
             EXPECT_EQ(r.body.type, BodyType::None);
             // With no auth key, the request's authorization equals a default Authorization.
             EXPECT_EQ(r.auth, Authorization{});
         }},
        {"unknown keys ignored", request_with(R"("extra":{"deep":[1,{"x":2}]},"zzz":null)"), true, {}, nullptr},
        {"header without disabled", request_with(R"("headers":[{"id":1,"key":"k","value":"v"}])"), true, {},
         [](const Request& r) { EXPECT_FALSE(r.headers.at(0).disabled); }},
        {"query parameter without disabled", request_with(R"("query_params":[{"id":1,"key":"k","value":"v"}])"), false, {}, nullptr},
        {"header disabled of wrong kind", request_with(R"("headers":[{"id":1,"key":"k","value":"v","disabled":1}])"), false, {}, nullptr},
        {"headers of wrong kind", request_with(R"("headers":"x","query_params":5,"path_params":[])"), true, {}, nullptr},
        {"header row not an object", request_with(R"("headers":[null])"), false, {}, nullptr},
        {"auth type 7", request_with(R"("auth":)" + full_auth("7", "0")), true, {w_type},
         [](const Request& r) { EXPECT_EQ(r.auth.type, AuthType::InheritFromParent); }},
        {"auth type -1", request_with(R"("auth":)" + full_auth("-1", "1")), true, {w_type},
         [](const Request& r) { EXPECT_EQ(r.auth.api_key_add_to, ApiKeyAddTo::QueryParam); }},
        {"bad type and placement", request_with(R"("auth":)" + full_auth("9", "5")), true, {w_type, w_add},
         [](const Request& r) { EXPECT_EQ(r.auth.api_key_add_to, ApiKeyAddTo::Header); }},
        {"auth missing a key", request_with(R"("auth":{"type":1})"), false, {}, nullptr},
        {"auth of wrong kind", request_with(R"("auth":[])"), true, {}, nullptr},
        {"body type 9, no text", request_with(R"("body":{"type":9,"structured":[1],"file":2})"), true, {w_body},
         [](const Request& r) { EXPECT_EQ(r.body, RequestBody{}); }},
        {"body type after its members",
         request_with(R"("body":{"text":"t","file":"f","structured":[{"id":1,"key":"k","value":"v","is_file":false}],"type":5})"),
         true, {}, [](const Request& r) {
             // Type is applied even though it comes after the other members. The text, the file
             // path and the form fields are all kept alongside type 5.
             EXPECT_EQ(r.body.type, BodyType::Form);
             EXPECT_EQ(r.body.text, "t");
             EXPECT_EQ(r.body.binary_path, "f");
             EXPECT_EQ(r.body.structured.at(0).key.view(), "k");
         }},
        {"body type 0 is read", request_with(R"("body":{"type":0,"text":"t","structured":[],"file":""})"), true, {},
         [](const Request& r) { EXPECT_EQ(r.body.text, "t"); }},
        {"body without file", request_with(R"("body":{"type":1,"text":"t","structured":[]})"), false, {}, nullptr},
        {"body text of wrong kind", request_with(R"("body":{"type":1,"text":1,"structured":[],"file":""})"), false, {}, nullptr},
        {"form field of wrong kind", request_with(R"("body":{"type":5,"text":"","structured":[1],"file":""})"), false, {}, nullptr},
        {"form field without file_paths",
         request_with(R"("body":{"type":5,"text":"","structured":[{"id":1,"key":"k","value":"/p","is_file":true}],"file":""})"), true, {},
         [](const Request& r) {
             // A file field without file_paths reads with no paths, and disabled defaults to
             // false.
             EXPECT_TRUE(r.body.structured.at(0).file_paths.empty());
             EXPECT_FALSE(r.body.structured.at(0).disabled);
         }},
        {"form field content type of wrong kind",
         request_with(R"("body":{"type":5,"text":"","structured":[{"id":1,"key":"k","value":"","is_file":false,"content_type":5}],"file":""})"),
         false, {}, nullptr},
        {"file path of wrong kind",
         request_with(R"("body":{"type":5,"text":"","structured":[{"id":1,"key":"k","value":"","is_file":true,"file_paths":[1]}],"file":""})"),
         false, {}, nullptr},
        {"method trimmed", R"({"id":3,"name":"R","method":" patch\t","url":"u"})", true, {},
         [](const Request& r) { EXPECT_EQ(r.method, HttpMethod::Patch); }},
        {"method GeT", R"({"id":3,"name":"R","method":"GeT","url":"u"})", true, {e_method},
         [](const Request& r) { EXPECT_EQ(r.method, HttpMethod::Get); }},
        {"method of wrong kind", R"({"id":3,"name":"R","method":1,"url":"u"})", false, {}, nullptr},
        {"collection_id of another node", request_with(R"("collection_id":12345)"), true, {},
         [](const Request& r) { ASSERT_NE(r.collection, nullptr); EXPECT_EQ(r.collection->id, 5); }},
        {"collection_id null", request_with(R"("collection_id":null)"), true, {},
         [](const Request& r) { ASSERT_NE(r.collection, nullptr); EXPECT_EQ(r.collection->id, 5); }},
        {"long texts", R"({"id":3,"name":")" + std::string(200, 'n') + R"(","method":"GET","url":"u","body":{"type":1,"text":")" +
                           std::string(5000, 't') + R"(","structured":[],"file":""}})",
         true, {}, [](const Request& r) {
             // The name is cut to 128 bytes, but the 5,000-byte body text is kept whole.
             EXPECT_EQ(r.name.size(), 128u);
             EXPECT_EQ(r.body.text.size(), 5000u);
         }},
        {"id of 2.0", R"({"id":2.0,"name":"R","method":"GET","url":"u"})", false, {}, nullptr},
        {"url missing", R"({"id":3,"name":"R","method":"GET"})", false, {}, nullptr},
        {"path parameter", request_with(R"("path_params":{"p":{"value":"v","indices":[{"start":1,"end":3},{"start":-1,"end":9}]}})"), true, {},
         [](const Request& r) {
             // Position offsets are read as written, a negative start included.
             EXPECT_EQ(r.path_params.at("p").indices.at(1).start, -1);
         }},
        {"path parameter not an object", request_with(R"("path_params":{"p":"v"})"), false, {}, nullptr},
        {"path position without end", request_with(R"("path_params":{"p":{"value":"v","indices":[{"start":1}]}})"), false, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own capture, so messages from one case never mix with the next.
        LogCapture log;
        auto loaded = read(file_with_request(c.request));
        EXPECT_EQ(loaded->ok, c.ok) << loaded->error;
        EXPECT_EQ(log.messages(), c.logged);
        if (!c.ok) {
            // rfind with position 0 tests a prefix: the error must begin with "line ", giving a
            // place in the text.
            EXPECT_EQ(loaded->error.rfind("line ", 0), 0u) << loaded->error;
            // A failed read must leave no partial workspaces behind.
            EXPECT_TRUE(loaded->file.workspaces.empty());
        }
        if (c.ok && c.check) c.check(loaded->file.workspaces.at(0).collections.at(0)->requests.at(0));
    }
}

TEST(WorkspacesJson, ReadingRulesAboveRequests)
{
    struct Case {
        std::string name;
        std::string text;
        bool ok;
        std::vector<std::string> logged;
    };
    const std::string head = R"({"schema_version":2,"active_workspace_id":1,"workspaces":[)";
    const std::string coll = R"({"id":5,"name":"C","requests":[],"children":[]})";
    // "{}" reads with no keys at all. A collection must be an object and must have children. An
    // environment must have variables. Environments of the wrong kind are skipped. The root must
    // be an object with nothing after it, ids must be integers written in decimal, and an unlisted
    // escape such as backslash-zero fails.
    const Case cases[] = {
        {"no keys at all", "{}", true, {}},
        {"workspace without optional keys", head + R"({"id":1,"name":"W","collections":[]}]})", true, {}},
        {"collection null", head + R"({"id":1,"name":"W","collections":[null]}]})", false, {}},
        {"collection number", head + R"({"id":1,"name":"W","collections":[5]}]})", false, {}},
        {"child not an object", head + R"({"id":1,"name":"W","collections":[{"id":5,"name":"C","requests":[],"children":["x"]}]}]})", false, {}},
        {"collection without children", head + R"({"id":1,"name":"W","collections":[{"id":5,"name":"C","requests":[]}]}]})", false, {}},
        {"collection auth type 7",
         head + R"({"id":1,"name":"W","collections":[{"id":5,"name":"C","requests":[],"children":[],"auth":)" + full_auth("7", "0") + "}]}]}",
         true, {"Unknown collection auth type. defaulting to InheritFromParent"}},
        {"environment without variables", head + R"({"id":1,"name":"W","collections":[],"environments":[{"id":2,"name":"E"}]}]})", false, {}},
        {"environments of wrong kind", head + R"({"id":1,"name":"W","collections":[],"environments":"x"}]})", true, {}},
        {"workspace not an object", head + "7]}", false, {}},
        {"workspaces of wrong kind", R"({"schema_version":2,"workspaces":{}})", false, {}},
        {"active id of wrong kind", R"({"schema_version":2,"active_workspace_id":"7","workspaces":[]})", false, {}},
        {"hexadecimal id is no integer", R"({"schema_version":2,"active_workspace_id":0x7,"workspaces":[]})", false, {}},
        {"root a list", "[" + coll + "]", false, {}},
        {"unlisted escape", head + R"({"id":1,"name":"W\0","collections":[]}]})", false, {}},
        {"text after the root", "{} x", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto loaded = read(c.text);
        EXPECT_EQ(loaded->ok, c.ok) << loaded->error;
        EXPECT_EQ(log.messages(), c.logged);
    }

    LogCapture log;
    // A selected_environment_id of the wrong kind reads as -1. A variable without enabled reads as
    // enabled.
    auto loaded = read(head + R"({"id":1,"name":"W","collections":[],"selected_environment_id":"x",)" +
                       R"("environments":[{"id":2,"name":"E","variables":[{"variable":"v","value":"x"}]}]}]})");
    ASSERT_TRUE(loaded->ok) << loaded->error;
    EXPECT_EQ(loaded->file.workspaces[0].selected_environment_id, -1);
    EXPECT_TRUE(loaded->file.workspaces[0].environments[0].variables[0].enabled);
}

TEST(WorkspacesJson, MessagesFollowTheReadingOrder)
{
    // Keys in an order of their own: a collection's authorization is read before its
    // requests and those before its children; in a request the method comes first, then
    // the body, then the authorization.
    const std::string request = R"({"id":3,"name":"R","url":"u","auth":)" + full_auth("7", "0") +
                                R"(,"body":{"type":9},"method":"GeT"})";
    const std::string child = R"({"id":6,"name":"D","children":[],"requests":[{"id":4,"name":"S","method":"GET","url":"u","body":{"type":-1}}]})";
    // The collection's keys come in the order children, requests, auth. Its auth still logs first:
    // type -1 and add-to 5 give two messages. The request's three messages follow, and the child's
    // body type -1 comes last.
    const std::string text = R"({"schema_version":2,"active_workspace_id":1,"workspaces":[{"id":1,"name":"W","collections":[)"
                             R"({"id":5,"name":"C","children":[)" + child + R"(],"requests":[)" + request + R"(],"auth":)" +
                             full_auth("-1", "5") + "}]}]}";
    LogCapture log;
    auto loaded = read(text);
    ASSERT_TRUE(loaded->ok) << loaded->error;
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "Unknown collection auth type. defaulting to InheritFromParent",
                                  "Unknown API key add to value. defaulting to Header",
                                  "Failed to retrieve request method from config. Defaulting to GET",
                                  "Unknown request body type. defaulting to None",
                                  "Unknown auth type. defaulting to InheritFromParent",
                                  "Unknown request body type. defaulting to None",
                              }));
    ASSERT_EQ(log.lines().size(), 6u);
    // The method fallback is logged as an error, and the body-type fallback as a warning.
    EXPECT_EQ(log.lines()[2].first, logging::Level::Error);
    EXPECT_EQ(log.lines()[3].first, logging::Level::Warning);

    // Messages met before a reading error are still logged.
    log.clear();
    // The method message is logged before the header row 7 fails the read, and it is not taken
    // back.
    auto failed = read(file_with_request(R"({"id":3,"name":"R","method":"GeT","url":"u","headers":[7]})"));
    EXPECT_FALSE(failed->ok);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Failed to retrieve request method from config. Defaulting to GET"});
}

TEST(WorkspacesJson, MessagesComeFromTheirReadersAsTheValuesAreRead)
{
    // Each message names the procedure that read the value and is logged while the file is
    // still being read: those of the first collection before its children are made.
    const std::string leaf = R"({"id":7,"name":"L","requests":[],"children":[]})";
    const std::string first = R"({"id":5,"name":"A","requests":[{"id":3,"name":"R","method":"GeT","url":"u","body":{"type":9}}],"auth":)" +
                              full_auth("7", "0") + R"(,"children":[)" + leaf + "," + leaf + "," + leaf + "]}";
    const std::string second = R"({"id":6,"name":"B","requests":[)" + request_with(R"("auth":)" + full_auth("1", "2")) +
                               R"(],"children":[]})";
    const std::string text = R"({"schema_version":2,"active_workspace_id":1,"workspaces":[{"id":1,"name":"W","collections":[)" +
                             first + "," + second + "]}]}";
    test::TempDir dir;
    // The log file gives each line a prefix with the source file, line and procedure, which the
    // loop below takes apart.
    ASSERT_TRUE(logging::open_file(dir.file("log").c_str(), nullptr));
    Loaded loaded;
    std::vector<std::size_t> nodes_made;
    // At each message, records how many nodes the arena has made so far.
    const int sink = logging::add_sink([&](logging::Level, std::string_view) { nodes_made.push_back(loaded.arena.size()); });
    loaded.ok = read_workspaces_text(text, loaded.arena, loaded.hash, loaded.file, loaded.error);
    logging::remove_sink(sink);
    logging::close_file();
    ASSERT_TRUE(loaded.ok) << loaded.error;

    std::vector<std::string> places;
    std::istringstream lines(test::read_file(dir.file("log")));
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("[workspaces_json.cpp:");
        ASSERT_NE(at, std::string::npos) << line;
        // Skips past "workspaces_json.cpp:" and the line number, then takes the procedure name up
        // to "()]".
        const auto name = line.find(':', line.find(':', at) + 1) + 1;
        places.push_back(line.substr(name, line.find("()]", name) - name) + ": " + line.substr(line.find("()] ") + 4));
    }
    EXPECT_EQ(places, (std::vector<std::string>{
                          "get_auth: Unknown collection auth type. defaulting to InheritFromParent",
                          "get_request: Failed to retrieve request method from config. Defaulting to GET",
                          "get_body: Unknown request body type. defaulting to None",
                          "get_auth: Unknown API key add to value. defaulting to Header",
                      }));
    // Collection A is the first node, so its three messages log with one node made, before its
    // three leaves exist. B's add-to message comes once A, the three leaves and B make five. B's
    // type 1 is valid, so only add-to 2 is reported.
    EXPECT_EQ(nodes_made, (std::vector<std::size_t>{1, 1, 1, 5}));
}

TEST(WorkspacesJson, DeepestTreeReadsBackAndDeeperNestingFailsCleanly)
{
    // A chain of collections `levels` deep, one request in the deepest.
    const auto chain = [](int levels) {
        WorkspacesFile file;
        auto loaded = std::make_unique<Loaded>();
        Workspace& workspace = file.workspaces.emplace_back();
        workspace.id = 1;
        Collection* parent = nullptr;
        for (int i = 0; i < levels; ++i) {
            Collection* node = loaded->arena.make();
            node->id = i;
            if (parent)
                append_child(parent, node);
            else
                workspace.collections.push_back(node);
            parent = node;
        }
        parent->requests.emplace_back().body.type = BodyType::Form;
        parent->requests.back().body.structured.emplace_back().file_paths = {"/f"};
        parent->requests.back().collection = parent;
        // The text is written while loaded's arena is still alive, because the file's collections
        // point into it.
        const std::string text = write(file);
        return text;
    };
    const std::string deepest = chain(max_collection_depth);
    // A message met at the bottom passes out through every level.
    std::string misspelt = deepest;
    const auto method = misspelt.find(R"("method":"GET")");
    ASSERT_NE(method, std::string::npos);
    // 14 is the length of "method":"GET" with its quotes, so only the method value's case changes.
    misspelt.replace(method, 14, R"("method":"GeT")");
    LogCapture log;
    auto loaded = read(misspelt);
    ASSERT_TRUE(loaded->ok) << loaded->error;
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Failed to retrieve request method from config. Defaulting to GET"});
    int depth = 0;
    const Collection* node = loaded->file.workspaces[0].collections[0];
    for (; node->first; node = node->first) ++depth;
    // depth counts the links followed, so the chain holds depth + 1 collections.
    EXPECT_EQ(depth + 1, max_collection_depth);
    EXPECT_EQ(node->requests[0].body.structured[0].file_paths, std::vector<std::string>{"/f"});
    EXPECT_EQ(write(loaded->file), deepest);

    // Deeper than that, or any nesting far deeper, is a reading error, never a deep stack.
    const std::string open_collection = R"({"id":1,"name":"","requests":[],"children":[)";
    std::string deeper = R"({"schema_version":2,"workspaces":[{"id":1,"name":"W","collections":[)";
    // 200,000 collections are opened and never closed. Reading must stop at the depth limit before
    // it reaches the end of the text.
    for (int i = 0; i < 200000; ++i) deeper += open_collection;
    // A million open brackets under an unknown key test that skipped values are still limited in
    // depth.
    const std::string lists(1000000, '[');
    const std::string cases[] = {
        chain(max_collection_depth + 1),
        deeper,
        R"({"schema_version":2,"unknown":)" + lists,
    };
    for (const auto& text : cases) {
        auto failed = read(text);
        EXPECT_FALSE(failed->ok);
        EXPECT_NE(failed->error.find("nesting too deep"), std::string::npos) << failed->error;
    }
    std::int64_t version = -1;
    EXPECT_FALSE(detect_workspaces_schema_version(lists, version));
    json::Value value;
    json::ParseError error;
    EXPECT_FALSE(json::parse(lists, value, error));
    // The raw parser reports the error at column 513, the 513th opening bracket.
    EXPECT_EQ(error.text(), "line 1, column 513: nesting too deep");
}

TEST(WorkspacesJson, MethodMatching)
{
    struct Case {
        std::string text;
        bool ok;
        HttpMethod method;
    };
    // Surrounding spaces, the hyphen and underscore seen here, all-upper, all-lower and a capital
    // first letter are all accepted. Inner spaces, extra letters, non-ASCII letters and mixed case
    // such as gEt or GeT are rejected.
    const Case cases[] = {
        {"GET", true, HttpMethod::Get},
        {"get", true, HttpMethod::Get},
        {"Get", true, HttpMethod::Get},
        {" post ", true, HttpMethod::Post},
        {"\xC2\xA0" "delete\xE3\x80\x80", true, HttpMethod::Delete},  // U+00A0 and U+3000 around
        {"OPTIONS", true, HttpMethod::Options},
        {"tRACE", false, HttpMethod::Get},  // R follows a lower-case letter and stays: TRace
        {"connect", true, HttpMethod::Connect},
        {"head-", true, HttpMethod::Head},
        {"_put", true, HttpMethod::Put},
        {"gEt", false, HttpMethod::Get},
        {"GeT", false, HttpMethod::Get},
        {"g et", false, HttpMethod::Get},
        {"", false, HttpMethod::Get},
        {"GETX", false, HttpMethod::Get},
        {"g\xC3\xA9t", false, HttpMethod::Get},
        {"OPT\xC4\xB0ONS", true, HttpMethod::Options},  // U+0130 lower-cased is "i"
        {"Opt\xC4\xB0ons", false, HttpMethod::Get},     // after a lower-case letter it is kept
    };
    for (const auto& c : cases) {
        // Starting from Trace means a match must overwrite the method. After a failed match the
        // value is not checked.
        HttpMethod method = HttpMethod::Trace;
        EXPECT_EQ(match_http_method(c.text, method), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(method, c.method) << c.text;
        }
    }
}

TEST(WorkspacesJson, CollectionsFileOfVersionOne)
{
    CollectionArena arena;
    HashState hash;
    CollectionsFile file;
    std::string error;
    // This is a version 1 collections file with one root and one child, and no auth member.
    ASSERT_TRUE(read_collections_text(
        R"({"schema_version":1,"collections":[{"id":5,"name":"C","requests":[],"children":[{"id":6,"name":"D","requests":[],"children":[]}]}]})",
        arena, hash, file, error))
        << error;
    ASSERT_EQ(file.collections.size(), 1u);
    EXPECT_EQ(file.collections[0]->first->id, 6);
    std::string text;
    ASSERT_TRUE(write_collections_text(file.collections, text, error));
    // rfind at position 0 tests a prefix. The written text starts with version 1 and puts an auth
    // member right after requests, even though none was read.
    EXPECT_EQ(text.rfind(R"({"schema_version":1,"collections":[{"id":5,"name":"C","requests":[],"auth":)", 0), 0u);
}
