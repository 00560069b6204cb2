// Exported collections in Postman's own tools: each exported file loads with postman-collection
// and runs with newman against a loopback server, and what that server receives matches what
// send_request sends for the same stored requests (method, path and query, the headers the
// requests set, body). Skipped where Node.js is missing.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/import_export.h"
#include "backend/request_tabs.h"
#include "io/importer.h"
#include "store/url_params.h"
#include "support/backend_test_support.h"
#include "support/loopback_server.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace tarnwick;

namespace {

// Copies the text and lowers each byte; only the copy is changed, so callers can pass a header
// value they still need as received.
std::string lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative
    // values, which it does not accept.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Cuts at the first ';' and lowers the rest, so "Text/XML; charset=utf-8" gives "text/xml"; with
// no ';' find gives npos and the whole value is kept; a space before the ';' is not trimmed.
std::string media_type(const std::string& content_type) { return lower(content_type.substr(0, content_type.find(';'))); }

// Turns '+' into a space and each '%' followed by two hex digits into that byte; anything else, a
// '%' without two hex digits included, is copied as it is, so "x+y%20z" gives "x y z" and "%zz"
// stays "%zz".
std::string percent_decode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // Two hex digits read in base 16 give a value from 0 to 255, which fits one char.
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            // Steps over the two digits; the loop's own increment then moves past the second one.
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The pairs of a query or an urlencoded body, decoded.
std::vector<std::pair<std::string, std::string>> decoded_pairs(std::string_view text)
{
    // Pairs keep their order and any repeated key, so comparing two results checks both:
    // "b=2&a=1&b=3" gives (b,2), (a,1), (b,3).
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        // The piece runs up to the next '&', or to the end when no '&' is left.
        const std::string_view piece = text.substr(0, text.find('&'));
        // Drops the piece and the '&' after it; std::min keeps the last piece, which has no '&'
        // after it, from removing more than the text holds.
        text.remove_prefix(std::min(text.size(), piece.size() + 1));
        // Empty pieces from "&&" or a trailing '&' give no pair.
        if (piece.empty()) continue;
        // A piece without '=' gets an empty value, so "flag" becomes ("flag", ""), the same pair
        // that "flag=" gives.
        const auto equals = piece.find('=');
        pairs.emplace_back(percent_decode(piece.substr(0, equals)),
                           equals == std::string_view::npos ? "" : percent_decode(piece.substr(equals + 1)));
    }
    return pairs;
}

// The parts of a multipart body: name -> "filename|content".
std::map<std::string, std::string> multipart_parts(const test::ReceivedRequest& request)
{
    // Parts are keyed by name, so two clients that order their parts differently still compare
    // equal; a repeated name keeps only its last part.
    std::map<std::string, std::string> parts;
    const std::string type = request.header("Content-Type");
    // No boundary parameter gives an empty map, which only equals another request's map when that
    // one has none either.
    const auto at = type.find("boundary=");
    if (at == std::string::npos) return parts;
    // Nine is the length of "boundary="; everything after it in the header is taken as the
    // boundary.
    std::string boundary = type.substr(at + 9);
    // A quoted boundary loses its first and last characters, the quotes.
    if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
    // Each part opens with "--" and the boundary.
    const std::string delimiter = "--" + boundary;
    std::size_t pos = request.body.find(delimiter);
    while (pos != std::string::npos) {
        const std::size_t start = pos + delimiter.size();
        // Two dashes right after a delimiter mark the closing delimiter, so the walk ends there.
        if (request.body.compare(start, 2, "--") == 0) break;
        // A part with no delimiter after it is not read.
        const std::size_t next = request.body.find(delimiter, start);
        if (next == std::string::npos) break;
        // For "--B\r\nH\r\n\r\nX\r\n--B--", start is 3 and next is 13, so the part is the six
        // bytes from 5: "H\r\n\r\nX".
        const std::string part = request.body.substr(start + 2, next - start - 4);  // without the CRLFs around it
        // A blank line ends the part's headers; the content starts four bytes later.
        const std::size_t head_end = part.find("\r\n\r\n");
        const std::string head = part.substr(0, head_end);
        // Reads the value of key="..." from the part headers: the first such text found, up to the
        // next quote; a missing key gives an empty string.
        const auto field = [&](const std::string& key) {
            const auto k = head.find(key + "=\"");
            if (k == std::string::npos) return std::string();
            const auto begin = k + key.size() + 2;
            return head.substr(begin, head.find('"', begin) - begin);
        };
        // A plain field gives "|value"; a file field gives "upload.txt|file content", with only
        // the file name, as the test's last check expects.
        parts[field("name")] = field("filename") + "|" + part.substr(head_end + 4);
        pos = next;
    }
    return parts;
}

// Each test runs with its own configuration directory, a started sending backend and a loopback
// server that records every request it receives; without Node.js the test is skipped.
class NewmanRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Searches the PATH; an empty result means Node.js cannot be run.
        node = QStandardPaths::findExecutable(QStringLiteral("node"));
        // GTEST_SKIP in SetUp skips the test body, but TearDown still runs, which is why it checks
        // node first.
        if (node.isEmpty()) GTEST_SKIP() << "Node.js is not installed";
        // The same directory holds the files the tests write and is newman's working directory.
        work = test::enter_config_home("newman");
        test::start_sending_backend(b);
    }
    void TearDown() override
    {
        // A skipped test started no backend and made no directory, so there is nothing to undo.
        if (node.isEmpty()) return;
        test::stop_sending_backend(b);
        // Workspaces hold pointers to collections made in the arena, so they are cleared before
        // the arena is reset.
        state.workspaces.clear();
        state.collections_arena.reset();
        std::filesystem::remove_all(work);
    }

    // The returned reference points into the collection's vector and stays valid only while that
    // vector does not grow past its capacity.
    Request& add_request(Collection& collection, const char* name, HttpMethod method, const std::string& path)
    {
        Request& request = collection.requests.emplace_back();
        request.id = generate_id();
        request.name.set(name);
        request.method = method;
        // Every URL points at the loopback server, so both sending paths reach the same recorder.
        request.url.set(server.url(path));
        // The back pointer lets the request take authorization from its collection and the
        // collections above it.
        request.collection = &collection;
        return request;
    }

    // Sends a stored request through its tab; the request the server received.
    test::ReceivedRequest send(const Request& stored)
    {
        // Counting first lets the check below see that exactly one request arrived for this send.
        const std::size_t before = server.requests().size();
        // Opens a tab for the stored request, or finds the one already open, and returns its row.
        const int row = open_stored_request_tab(stored);
        b.send_request(row);
        // Runs the event loop until the tab's request leaves Running, whether it ends in success
        // or failure.
        test::run_events_until(
            [&] { return state.tabs[static_cast<std::size_t>(row)].request->status != RequestStatus::Running; });
        // On failure the response data, which holds the error, is printed.
        EXPECT_EQ(state.tabs[static_cast<std::size_t>(row)].request->status, RequestStatus::Success)
            << state.tabs[static_cast<std::size_t>(row)].request->response.data;
        const auto received = server.requests();
        EXPECT_EQ(received.size(), before + 1);
        // An empty list gives a default request, so the comparisons that follow fail instead of
        // reading past the end.
        return received.empty() ? test::ReceivedRequest{} : received.back();
    }

    // Runs the exported file with newman; its output (a failed run fails the test).
    std::string run_newman(const std::string& exported)
    {
        // The directory the tests' Node.js tools were installed into, fixed at build time.
        const std::filesystem::path tools = TARNWICK_NODE_TOOLS;
        QProcess run;
        run.setWorkingDirectory(QString::fromStdString(work.string()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // NODE_PATH lets the script load postman-collection and newman from the tools'
        // node_modules.
        environment.insert(QStringLiteral("NODE_PATH"), QString::fromStdString((tools / "node_modules").string()));
        run.setProcessEnvironment(environment);
        // Node runs the test script with the exported file as its only argument.
        run.start(node, {QStringLiteral(TARNWICK_NEWMAN_SCRIPT), QString::fromStdString(exported)});
        // Waits at most 120000 ms, two minutes.
        EXPECT_TRUE(run.waitForFinished(120000)) << "newman did not finish";
        // Standard output and error are joined, so a failure message shows both.
        const std::string out = run.readAllStandardOutput().toStdString() + run.readAllStandardError().toStdString();
        // A nonzero exit code fails the test; the run's output is printed with it.
        EXPECT_EQ(run.exitCode(), 0) << out;
        return out;
    }

    // Declared first, so it is built before and destroyed after the backend and the server.
    test::TestApplication application;
    backend b;
    QString node;
    std::filesystem::path work;
    test::LoopbackServer server;
};

}  // namespace

// Seven stored requests cover query rows, escapes, path parameters, each body kind and each
// authorization kind; each is sent through its tab, the collection is exported, newman runs the
// file, and each request newman sends is compared with ours.
TEST_F(NewmanRoundTrip, ExportedRequestsReachTheServerAsSent)
{
    const std::filesystem::path tools = TARNWICK_NODE_TOOLS;
    // With Node.js present but newman missing, the test fails instead of being skipped.
    ASSERT_TRUE(std::filesystem::exists(tools / "node_modules" / "newman"))
        << "newman is missing in " << tools << ": run scripts/setup.sh --tests";
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the form request reads it.
        std::ofstream(work / "upload.txt") << "file content";
    }

    Collection& root = *state.collections_arena.make();
    root.id = generate_id();
    root.name.set("Round trip");
    Collection& folder = *state.collections_arena.make();
    folder.id = generate_id();
    folder.name.set("Folder");
    // The folder is a child of the root, so the export writes a nested item.
    append_child(&root, &folder);
    // The root goes into the active workspace like a collection the user made.
    active_workspace().collections.push_back(&root);
    root.requests.reserve(3);  // the references below stay valid
    // Three requests go into the root and four into the folder, exactly the reserved counts; one
    // more would move the vector and leave the references dangling.
    folder.requests.reserve(4);

    Request& get = add_request(root, "get", HttpMethod::Get, "/r/get");
    // The last field is the disabled flag: the "off" row below must be left out both by
    // send_request and by newman.
    get.query_params.push_back({1, Text512("a"), TextValue("1"), false});
    get.query_params.push_back({2, Text512("b"), TextValue("x y"), false});
    // Disabled: the expected newman URL below ends at "b=x y", without this row.
    get.query_params.push_back({3, Text512("off"), TextValue("1"), true});
    get.headers.push_back({4, Text512("X-One"), TextValue("one"), false});
    // Disabled: neither client may send X-Off, which the header comparison and the check at the
    // end both rely on.
    get.headers.push_back({5, Text512("X-Off"), TextValue("off"), true});

    // Escapes typed in the query stay as typed; a space in the path is sent encoded.
    Request& encoded = add_request(root, "encoded", HttpMethod::Get, "/r/with space/%F0x");
    // The typed "%F0" must go out as "%F0", not as "%25F0"; the check at the end gives the full
    // target.
    encoded.query_params.push_back({11, Text512("q"), TextValue("%F0"), false});
    encoded.query_params.push_back({12, Text512("s"), TextValue("hello%20world"), false});

    Request& json = add_request(root, "json", HttpMethod::Post, "/r/json");
    // The raw string keeps the JSON escape as six characters, so both clients must send these
    // bytes unchanged for the byte comparison.
    json.body = RequestBody{BodyType::JSON, R"({"a":[1,2],"b":"\u00e9"})", {}, ""};
    // The bearer token reaches the Authorization header, one of the headers compared.
    json.auth.type = AuthType::Token;
    json.auth.bearer_token.set("tok123");

    Request& text = add_request(folder, "text", HttpMethod::Put, "/r/text");
    text.body = RequestBody{BodyType::Text, "hello\nworld", {}, ""};
    // Basic authorization also goes into the Authorization header; the '@' in the password must
    // survive the export.
    text.auth.type = AuthType::Basic;
    text.auth.basic_username.set("user");
    text.auth.basic_password.set("p@ss");

    Request& urlencoded = add_request(folder, "urlencoded", HttpMethod::Patch, "/r/urlencoded");
    urlencoded.body.type = BodyType::X_WWW_Form_Urlencoded;
    // The fifth field is the disabled flag and the sixth marks a file field; the last field is
    // left empty here.
    urlencoded.body.structured.push_back(FormField{6, Text512("a"), TextValue("1"), {}, false, false, Text128("")});
    // The '&' inside the value must be encoded, or the decoded pairs would split it into an extra
    // pair.
    urlencoded.body.structured.push_back(FormField{7, Text512("b"), TextValue("two words&more"), {}, false, false, Text128("")});
    // Disabled: the check at the end expects only two pairs in our body.
    urlencoded.body.structured.push_back(FormField{8, Text512("c"), TextValue("off"), {}, true, false, Text128("")});
    urlencoded.auth.type = AuthType::ApiKey;
    // With no place set, the key goes out as the X-Key header, which is one of the headers
    // compared.
    urlencoded.auth.api_key_key.set("X-Key");
    urlencoded.auth.api_key_value.set("k1");

    Request& path = add_request(folder, "path", HttpMethod::Delete, "/r/items/:id");
    // Indexing the map makes the "id" entry; its value replaces ":id" in the sent path, giving
    // "/r/items/42".
    path.path_params["id"].value.set("42");
    parse_path_params_from_url(path);  // its positions in the URL
    path.auth.type = AuthType::ApiKey;
    path.auth.api_key_key.set("key");
    path.auth.api_key_value.set("k2");
    // In the query, the key comes out as "key=k2" in both query strings.
    path.auth.api_key_add_to = ApiKeyAddTo::QueryParam;

    Request& form = add_request(folder, "form", HttpMethod::Post, "/r/form");
    form.body.type = BodyType::Form;
    form.body.structured.push_back(FormField{9, Text512("t"), TextValue("v"), {}, false, false, Text128("")});
    // A file field holding the path of upload.txt; only the file's name and content go out.
    form.body.structured.push_back(FormField{10, Text512("f"), TextValue(""), {(work / "upload.txt").string()}, false, true, Text128("")});

    std::map<std::string, test::ReceivedRequest> sent;
    // The root's three requests by name, then every folder request; names are unique, so no entry
    // overwrites another.
    for (const Request* request : {&get, &encoded, &json})
        sent[std::string(request->name.view())] = send(*request);
    for (const Request& request : folder.requests) sent[std::string(request.name.view())] = send(request);

    const std::string file = (work / "exported.json").string();
    // An empty optional means the export succeeded; a value is its error.
    ASSERT_FALSE(export_collection_to_file(root, file).has_value());
    // Our seven requests are already recorded, so newman's are the ones after this count.
    const std::size_t sent_count = server.requests().size();

    const std::string out = run_newman(file);
    // postman-collection reads every request with its method and URL.
    EXPECT_NE(out.find(R"({"name":"get","method":"GET","url":"http://127.0.0.1:)" + std::to_string(server.port()) +
                       R"(/r/get?a=1&b=x y"})"),
              std::string::npos)
        << out;
    // The form request is read even though its body holds a file field.
    EXPECT_NE(out.find(R"("name":"form","method":"POST")"), std::string::npos) << out;

    const auto received = server.requests();
    // Newman must send exactly one request for each stored request.
    ASSERT_EQ(received.size(), sent_count + sent.size()) << out;
    std::map<std::string, test::ReceivedRequest> by_newman;
    // Each request has its own path, so the path ties newman's request to ours whatever order
    // newman sends them in; a changed path leaves a name unmatched and the size check below fails.
    for (std::size_t i = sent_count; i < received.size(); ++i)
        for (const auto& [name, ours] : sent)
            if (ours.path == received[i].path) by_newman[name] = received[i];
    ASSERT_EQ(by_newman.size(), sent.size());

    for (const auto& [name, ours] : sent) {
        SCOPED_TRACE(name);
        // Every name is present once the size check above has passed.
        const test::ReceivedRequest& theirs = by_newman[name];
        EXPECT_EQ(theirs.method, ours.method);
        EXPECT_EQ(theirs.path, ours.path);
        const auto query_of = [](const std::string& target) {
            const auto q = target.find('?');
            return q == std::string::npos ? std::string() : target.substr(q + 1);
        };
        // Decoded pairs let "x+y", "x%20y" and "x y" agree while key order and repeats still
        // count.
        EXPECT_EQ(decoded_pairs(query_of(theirs.target)), decoded_pairs(query_of(ours.target)));
        // An absent header reads as empty, so X-Off also checks that newman leaves the disabled
        // header out.
        for (const char* header : {"X-One", "X-Off", "Authorization", "X-Key"})
            EXPECT_EQ(theirs.header(header), ours.header(header)) << header;
        // Only the media type is compared; the boundary and charset parameters may differ between
        // clients.
        EXPECT_EQ(media_type(theirs.header("Content-Type")), media_type(ours.header("Content-Type")));
        // Multipart bodies are compared part by part, since each client picks its own boundary;
        // urlencoded bodies as decoded pairs, since encodings of the same text differ; every other
        // body byte for byte.
        if (media_type(ours.header("Content-Type")) == "multipart/form-data")
            EXPECT_EQ(multipart_parts(theirs), multipart_parts(ours));
        else if (media_type(ours.header("Content-Type")) == "application/x-www-form-urlencoded")
            EXPECT_EQ(decoded_pairs(theirs.body), decoded_pairs(ours.body));
        else
            EXPECT_EQ(theirs.body, ours.body);
    }
    // What the comparison stands on.
    EXPECT_EQ(sent["get"].header("X-Off"), "");
    // The path parameter was filled in, so the path comparison covered the substitution.
    EXPECT_EQ(sent["path"].path, "/r/items/42");
    EXPECT_EQ(sent["encoded"].target, "/r/with%20space/%F0x?q=%F0&s=hello%20world");
    // The disabled field left our body, so newman matching it proves newman leaves it out too.
    EXPECT_EQ(decoded_pairs(sent["urlencoded"].body).size(), 2u);
    // The file part carries the name and content of upload.txt, not the full path.
    EXPECT_EQ(multipart_parts(sent["form"]).at("f"), "upload.txt|file content");
}

// Each source file is imported, its requests sent, the collection exported and run with newman,
// and newman's requests compared with ours by path; the checks at the end look at what our sends
// carried.
TEST_F(NewmanRoundTrip, ImportedQueriesAndBodyKindsReachTheServerAsSent)
{
    // An Insomnia export keeps each query in the URL, with no rows; an older Postman export
    // gives raw bodies no language, only a Content-Type row. Each file is imported, each request
    // sent, the collections exported and run with newman: both must reach the server alike.
    const std::filesystem::path tools = TARNWICK_NODE_TOOLS;
    // Without newman installed the test fails rather than skipping.
    ASSERT_TRUE(std::filesystem::exists(tools / "node_modules" / "newman")) << "run scripts/setup.sh --tests";
    // Every request of both files goes under "/i" on the loopback server, so their paths tell them
    // apart.
    const std::string base = server.url("/i");
    const std::string files[] = {
        R"({"__export_format":4,"__export_source":"insomnia.desktop.app:v2023.5.8","resources":[)"
        R"({"_id":"wrk","_type":"workspace","name":"Insomnia"},)"
        R"({"_id":"r1","_type":"request","parentId":"wrk","name":"url query","method":"GET","url":")" + base +
            R"(/query?b=2&a=1&b=3&flag","parameters":[]},)"
        R"({"_id":"r2","_type":"request","parentId":"wrk","name":"url query post","method":"POST","url":")" + base +
            R"(/post?x=1","body":{"mimeType":"application/json","text":"{}"}}]})",
        R"({"info":{"name":"Older Postman","schema":")" + std::string(postman_v21_schema) + R"("},"item":[)"
        R"({"name":"raw json","request":{"method":"POST","url":")" + base + R"(/raw-json",)"
        R"("header":[{"key":"Content-Type","value":"application/json"}],"body":{"mode":"raw","raw":"{\"a\":1}"}}},)"
        R"({"name":"raw xml","request":{"method":"PUT","url":")" + base + R"(/raw-xml",)"
        R"("header":[{"key":"Content-Type","value":"text/xml; charset=utf-8"}],"body":{"mode":"raw","raw":"<a/>"}}},)"
        // A raw body whose row names a type of its own: the row is what goes out.
        R"({"name":"raw token","request":{"method":"POST","url":")" + base + R"(/raw-token",)"
        R"("header":[{"key":"Content-Type","value":"application/x-www-form-urlencoded"}],)"
        R"("body":{"mode":"raw","raw":"grant_type=client_credentials"}}},)"
        R"({"name":"raw json api","request":{"method":"POST","url":")" + base + R"(/raw-json-api",)"
        R"("header":[{"key":"Content-Type","value":"application/vnd.api+json"}],)"
        R"("body":{"mode":"raw","raw":"{}","options":{"raw":{"language":"json"}}}}}]})",
    };
    // The files run in turn against one server, so its list of received requests keeps growing
    // across rounds.
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(i);
        // Each round writes its own source and export file, so no round reads another's.
        const std::string source = (work / ("source" + std::to_string(i) + ".json")).string();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the import reads it.
        std::ofstream(source) << files[i];
        ImportedCollection read;
        // Never set, so the import runs to its end.
        const std::atomic<bool> stop{false};
        // An empty optional means the import succeeded; ASSERT stops only this round's checks and
        // the test.
        ASSERT_FALSE(import_collection_from_file(source, read, stop).has_value());
        ASSERT_NE(read.root, nullptr);
        const Collection& imported = *read.root;

        std::map<std::string, test::ReceivedRequest> sent;
        // Names are unique within each file, so no entry overwrites another.
        for (const Request& request : imported.requests) sent[std::string(request.name.view())] = send(request);
        const std::string exported = (work / ("exported" + std::to_string(i) + ".json")).string();
        ASSERT_FALSE(export_collection_to_file(imported, exported).has_value());
        // Newman's requests are the ones after this count.
        const std::size_t sent_count = server.requests().size();

        const std::string out = run_newman(exported);
        const auto received = server.requests();
        // Newman must send exactly one request for each imported one.
        ASSERT_EQ(received.size(), sent_count + sent.size()) << out;
        for (std::size_t at = sent_count; at < received.size(); ++at) {
            const test::ReceivedRequest& theirs = received[at];
            // Each request of a file has its own path; a request newman sends to a path we never
            // used fails here.
            const auto ours = std::find_if(sent.begin(), sent.end(), [&](const auto& entry) { return entry.second.path == theirs.path; });
            ASSERT_NE(ours, sent.end()) << theirs.target;
            SCOPED_TRACE(ours->first);
            EXPECT_EQ(theirs.method, ours->second.method);
            const auto query_of = [](const std::string& target) {
                const auto q = target.find('?');
                // The query is decoded straight from the target; no '?' gives no pairs.
                return decoded_pairs(q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1));
            };
            EXPECT_EQ(query_of(theirs.target), query_of(ours->second.target));
            // Only the media type: the charset of the raw XML row may be written differently by
            // each client.
            EXPECT_EQ(media_type(theirs.header("Content-Type")), media_type(ours->second.header("Content-Type")));
            // Bodies are compared byte for byte even for the urlencoded raw body, since both
            // clients send its raw text as written.
            EXPECT_EQ(theirs.body, ours->second.body);
        }
    }
    // What the comparison stands on.
    const auto received = server.requests();
    // Our sends come before newman's in each round, so the first request to a path is the one
    // send_request made; a path never reached gives a default request.
    const auto first_to = [&](const std::string& path) {
        for (const auto& request : received)
            if (request.path == path) return request;
        return test::ReceivedRequest{};
    };
    // The query from an Insomnia URL keeps its order, the repeated b and the bare flag exactly as
    // written.
    EXPECT_EQ(first_to("/i/query").target, "/i/query?b=2&a=1&b=3&flag");
    EXPECT_EQ(media_type(first_to("/i/raw-json").header("Content-Type")), "application/json");
    // media_type drops the charset, so only "text/xml" is compared.
    EXPECT_EQ(media_type(first_to("/i/raw-xml").header("Content-Type")), "text/xml");
    // Compared whole: the request's own row decides the type, not the raw body's mode.
    EXPECT_EQ(first_to("/i/raw-token").header("Content-Type"), "application/x-www-form-urlencoded");
    // The row wins over the body's json language, parameters and all.
    EXPECT_EQ(first_to("/i/raw-json-api").header("Content-Type"), "application/vnd.api+json");
}

namespace {

// The credentials a request carried: its Authorization and X-Key headers and its query.
std::string credentials(const test::ReceivedRequest& request)
{
    // Writes what a request carried as one string, such as "Authorization=Bearer coll-tok X-Key=
    // query="; a missing header or query leaves its part empty.
    const auto q = request.target.find('?');
    return "Authorization=" + request.header("Authorization") + " X-Key=" + request.header("X-Key") +
           " query=" + (q == std::string::npos ? std::string() : request.target.substr(q + 1));
}

}  // namespace

// Every request below is sent after a first import, again after an export and second import, and
// once more by newman, and each time the credentials per path must match the same expected map.
TEST_F(NewmanRoundTrip, NoAuthorizationSendsNoneAfterImportExportAndInNewman)
{
    // Requests marked "noauth" below a collection's bearer token, a folder's Basic, a folder's API
    // key in a header and in the query, and a request that inherits from a "noauth" folder:
    // none sends credentials, imported, exported and imported again, or run by newman; a row of
    // their own still goes out.
    const std::filesystem::path tools = TARNWICK_NODE_TOOLS;
    // Without newman installed the test fails rather than skipping.
    ASSERT_TRUE(std::filesystem::exists(tools / "node_modules" / "newman")) << "run scripts/setup.sh --tests";
    // Builds one item whose URL is "/n/" plus its name; an empty auth leaves out the auth key, so
    // the request inherits, and a header argument adds the request's own header rows.
    const auto request = [&](const std::string& name, const std::string& auth, const std::string& header = "") {
        return R"({"name":")" + name + R"(","request":{"method":"GET","url":")" + server.url("/n/" + name) + R"(")" +
               (auth.empty() ? "" : R"(,"auth":)" + auth) + (header.empty() ? "" : R"(,"header":[)" + header + "]") + "}}";
    };
    // An explicit "noauth" on a request or folder, unlike a missing auth, which inherits.
    const std::string none = R"({"type":"noauth"})";
    // A collection with a bearer token, three folders with Basic, an API key in a header and one
    // in the query, and a folder set to noauth, each holding requests that opt out or inherit.
    const std::string file =
        R"({"info":{"name":"No auth","schema":")" + std::string(postman_v21_schema) + R"("},)"
        R"("auth":{"type":"bearer","bearer":[{"key":"token","value":"coll-tok","type":"string"}]},"item":[)" +
        request("coll-none", none) + "," + request("coll-inherit", "") + "," +
        request("own-header", none, R"({"key":"Authorization","value":"Mine"})") + "," +
        R"({"name":"Basic","auth":{"type":"basic","basic":[{"key":"username","value":"u"},{"key":"password","value":"p"}]},"item":[)" +
        request("basic-none", none) + "," + request("basic-inherit", "") + "]}," +
        R"({"name":"Key","auth":{"type":"apikey","apikey":[{"key":"key","value":"X-Key"},{"key":"value","value":"k"},{"key":"in","value":"header"}]},"item":[)" +
        request("key-none", none) + "]}," +
        R"({"name":"Query","auth":{"type":"apikey","apikey":[{"key":"key","value":"key"},{"key":"value","value":"k"},{"key":"in","value":"query"}]},"item":[)" +
        request("query-none", none) + "]}," + R"({"name":"Open","auth":{"type":"noauth"},"item":[)" +
        request("open-inherit", "") + "]}]}";
    // Only the two inheriting requests under an authorization carry credentials, and own-header
    // keeps its own Authorization row.
    const std::map<std::string, std::string> expected = {
        {"/n/coll-none", "Authorization= X-Key= query="},
        {"/n/coll-inherit", "Authorization=Bearer coll-tok X-Key= query="},
        {"/n/own-header", "Authorization=Mine X-Key= query="},
        {"/n/basic-none", "Authorization= X-Key= query="},
        {"/n/basic-inherit", "Authorization=Basic dTpw X-Key= query="},
        {"/n/key-none", "Authorization= X-Key= query="},
        {"/n/query-none", "Authorization= X-Key= query="},
        {"/n/open-inherit", "Authorization= X-Key= query="},
    };
    // Each request of the tree sent through its tab: what the server received, by path.
    const auto send_all = [&](const Collection& root) {
        // Results are keyed by path, so the order of the walk does not matter; every path here is
        // distinct, so none overwrites another.
        std::map<std::string, std::string> got;
        // A stack of nodes: each node's requests are sent, then its children, linked through first
        // and next, are pushed.
        std::vector<const Collection*> nodes{&root};
        while (!nodes.empty()) {
            const Collection* node = nodes.back();
            nodes.pop_back();
            for (const Request& stored : node->requests) {
                const test::ReceivedRequest received = send(stored);
                // The path identifies the request, since each has its own.
                got[received.path] = credentials(received);
            }
            for (const Collection* child = node->first; child; child = child->next) nodes.push_back(child);
        }
        return got;
    };
    const auto import_file = [&](const std::string& path, ImportedCollection& read) {
        const std::atomic<bool> stop{false};
        // No warnings: the import must understand every authorization kind in the file.
        EXPECT_FALSE(import_collection_from_file(path, read, stop).has_value());
        EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(read.warnings);
        // False stops the test through the ASSERT around the call before a null root is used.
        return read.root != nullptr;
    };

    const std::string source = (work / "noauth.json").string();
    std::ofstream(source) << file;
    ImportedCollection first;
    ASSERT_TRUE(import_file(source, first));
    // After the first import: noauth and inheritance reach send_request as written.
    EXPECT_EQ(send_all(*first.root), expected);

    const std::string exported = (work / "noauth-exported.json").string();
    // The export must write noauth and inheritance apart, or the second import would send other
    // credentials.
    ASSERT_FALSE(export_collection_to_file(*first.root, exported).has_value());
    ImportedCollection again;
    ASSERT_TRUE(import_file(exported, again));
    EXPECT_EQ(send_all(*again.root), expected);

    // Newman's requests are the ones after this count.
    const std::size_t before = server.requests().size();
    const std::string out = run_newman(exported);
    const auto received = server.requests();
    std::map<std::string, std::string> by_newman;
    // Keyed by path like the expected map, so a missing, extra or misdirected request makes the
    // maps differ.
    for (std::size_t i = before; i < received.size(); ++i) by_newman[received[i].path] = credentials(received[i]);
    EXPECT_EQ(by_newman, expected) << out;
}

// The folder file holds neither the root nor its token, so the export must write the token the
// folder inherits for both the re-import and newman to send it.
TEST_F(NewmanRoundTrip, FolderExportedAloneKeepsTheAuthorizationItInherits)
{
    // A collection with a bearer token, a folder "Users" that inherits it and a request in it
    // that inherits: the folder's file sends the token, imported back and in newman.
    const std::filesystem::path tools = TARNWICK_NODE_TOOLS;
    ASSERT_TRUE(std::filesystem::exists(tools / "node_modules" / "newman")) << "run scripts/setup.sh --tests";
    // The root's bearer token is the only authorization anywhere in the tree.
    Collection& root = *state.collections_arena.make();
    root.id = generate_id();
    root.name.set("Root");
    root.auth.type = AuthType::Token;
    root.auth.bearer_token.set("root-tok");
    Collection& users = *state.collections_arena.make();
    users.id = generate_id();
    users.name.set("Users");
    append_child(&root, &users);
    active_workspace().collections.push_back(&root);
    // The request has no authorization of its own, so it takes the root's token through its
    // folder.
    add_request(users, "list", HttpMethod::Get, "/u/list");
    EXPECT_EQ(send(users.requests.front()).header("Authorization"), "Bearer root-tok");

    const std::string exported = (work / "users.json").string();
    // Only the folder is exported, without its parent.
    ASSERT_FALSE(export_collection_to_file(users, exported).has_value());
    ImportedCollection read;
    const std::atomic<bool> stop{false};
    ASSERT_FALSE(import_collection_from_file(exported, read, stop).has_value());
    ASSERT_NE(read.root, nullptr);
    // The imported root is the folder, holding its one request.
    ASSERT_EQ(read.root->requests.size(), 1u);
    EXPECT_EQ(send(read.root->requests.front()).header("Authorization"), "Bearer root-tok");

    const std::size_t before = server.requests().size();
    const std::string out = run_newman(exported);
    const auto received = server.requests();
    // Newman must send exactly one request.
    ASSERT_EQ(received.size(), before + 1) << out;
    // The token is in newman's request, so the file itself carries it.
    EXPECT_EQ(received.back().header("Authorization"), "Bearer root-tok");
}
