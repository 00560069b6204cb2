// Transfers built from requests, run by the worker against a loopback server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "net/curl_codes.h"
#include "net_test_util.h"
#include "support/loopback_server.h"

namespace tarnwick {
namespace {

using test::CannedReply;
using test::form_field;
using test::header_row;
using test::make_request;

// Each test gets its own loopback server and worker harness, so routes and recorded requests never
// carry over between tests.
class Exchange : public ::testing::Test {
protected:
    test::LoopbackServer server;
    test::WorkerHarness harness;

    // The last request the server recorded; with none, it records a non-fatal failure and returns
    // an empty request, so the caller's checks fail instead of reading past the end.
    test::ReceivedRequest last_received()
    {
        const auto requests = server.requests();
        EXPECT_FALSE(requests.empty());
        return requests.empty() ? test::ReceivedRequest{} : requests.back();
    }
};

// Everything before the first CRLF, or the whole text when there is none.
std::string_view first_line(std::string_view raw) { return raw.substr(0, raw.find("\r\n")); }

// A file of this process only (tests may run in parallel processes).
std::string temp_file(const std::string& name, const std::string& content)
{
    // Writes the content in binary mode, so bytes such as NUL and CRLF are kept as given, and
    // returns the path; the caller removes the file.
    const std::string path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

TEST_F(Exchange, MethodLines)
{
    // The /echo route answers with the raw request it received, so the body shows exactly what
    // went on the wire.
    const std::pair<HttpMethod, const char*> cases[] = {
        {HttpMethod::Get, "GET"},     {HttpMethod::Post, "POST"},       {HttpMethod::Put, "PUT"},
        {HttpMethod::Patch, "PATCH"}, {HttpMethod::Delete, "DELETE"},   {HttpMethod::Options, "OPTIONS"},
        {HttpMethod::Trace, "TRACE"},
    };
    for (const auto& [method, name] : cases) {
        const Completion completion = harness.send(make_request(method, server.url("/echo?x=1")));
        EXPECT_EQ(completion.status, RequestStatus::Success);
        EXPECT_EQ(completion.response.status_code, 200);
        // The stored query is never sent: the query comes from the rows.
        EXPECT_EQ(first_line(completion.body.view()), std::string(name) + " /echo HTTP/1.1");
        EXPECT_EQ(completion.body.view(), last_received().raw) << "the echo is the request byte for byte";
        EXPECT_EQ(completion.response.size, static_cast<std::int64_t>(completion.body.size()));
        EXPECT_GT(completion.response.time.total, 0);
    }
    // An empty POST or PUT says so, with no Content-Type of libcurl's choosing.
    for (const HttpMethod method : {HttpMethod::Post, HttpMethod::Put}) {
        harness.send(make_request(method, server.url("/echo")));
        EXPECT_EQ(last_received().header("Content-Length"), "0");
        EXPECT_EQ(last_received().header("Content-Type"), "");
    }
}

TEST_F(Exchange, HeadGetsHeadersOnly)
{
    // A HEAD request gets the route's headers but none of its body; header names are lowercased in
    // the response record.
    server.route("/page", CannedReply(200, {{"X-Kind", "page"}}, "not sent for HEAD"));
    const Completion completion = harness.send(make_request(HttpMethod::Head, server.url("/page")));
    EXPECT_EQ(completion.status, RequestStatus::Success);
    EXPECT_EQ(completion.response.status_code, 200);
    EXPECT_EQ(completion.body.view(), "");
    EXPECT_EQ(last_received().method, "HEAD");
    ASSERT_FALSE(completion.response.headers.empty());
    // The route's own header comes first, before any the server adds.
    EXPECT_EQ(completion.response.headers[0], (ResponseHeader{"x-kind", "page"}));
}

// The user's Content-Type row takes the place of the body kind's line, after the authorization.
TEST_F(Exchange, HeaderOrderRowsThenAuthorizationThenContentType)
{
    // Expected wire order: Host, then the rows in their order except Content-Type, then
    // Authorization, then the user's Content-Type in its own letter case in place of the JSON
    // kind's, then Content-Length. The User-Agent and Accept rows replace libcurl's defaults
    // instead of adding second copies.
    Request request = make_request(HttpMethod::Patch, server.url("/echo"));
    request.headers = {header_row("User-Agent", "tarnwick/v0.4.0"), header_row("Accept", "*/*"),
                       header_row("CONTENT-type", "text/plain"), header_row("X-Trace", "é ✓")};
    request.auth.type = AuthType::Token;
    request.auth.bearer_token.set("tok");
    request.body.type = BodyType::JSON;
    request.body.text = R"({"a":1})";
    const Completion completion = harness.send(request);
    ASSERT_EQ(completion.status, RequestStatus::Success);

    const test::ReceivedRequest received = last_received();
    std::vector<std::string> names;
    for (const auto& [key, value] : received.headers) names.push_back(key);
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "User-Agent", "Accept", "X-Trace", "Authorization",
                                               "CONTENT-type", "Content-Length"}));
    // Non-ASCII header values go out as their UTF-8 bytes.
    EXPECT_EQ(received.header("X-Trace"), "é ✓");
    EXPECT_EQ(received.header("Authorization"), "Bearer tok");
    EXPECT_EQ(received.header("Content-Type"), "text/plain");
    EXPECT_EQ(received.body, R"({"a":1})");
    EXPECT_EQ(received.method, "PATCH");
}

TEST_F(Exchange, AuthorizationPlacement)
{
    Environment environment;
    environment.variables = {test::variable("user", "ünïcode"), test::variable("key", "k e y")};

    Request request = make_request(HttpMethod::Get, server.url("/echo"));
    request.auth.type = AuthType::Basic;
    // Trace: " {{user}} " is trimmed to "{{user}}" and then becomes "ünïcode"; the colon in the
    // password is kept, so the encoded pair is "ünïcode:p:w".
    request.auth.basic_username.set(" {{user}} ");
    request.auth.basic_password.set("p:w");
    harness.send(request, {}, &environment);
    EXPECT_EQ(last_received().header("Authorization"), "Basic " + base64_encode("ünïcode:p:w"));

    request.auth = Authorization{};
    request.auth.type = AuthType::ApiKey;
    request.auth.api_key_key.set("X-Api-Key");
    request.auth.api_key_value.set("{{key}}");
    // A header row with the key's name in any letter case gives way to the key: three headers
    // arrive, Host, Accept and X-Api-Key.
    request.headers = {header_row("x-api-key", "from a row")};
    harness.send(request, {}, &environment);
    EXPECT_EQ(last_received().header("X-Api-Key"), "k e y");
    EXPECT_EQ(last_received().headers.size(), 3u);  // Host, Accept and the key: the row is dropped

    // In the query the key comes first and replaces the row of the same name, its value
    // percent-encoded; the header row, no longer shadowed, goes out as typed.
    request.auth.api_key_add_to = ApiKeyAddTo::QueryParam;
    request.query_params = {test::query_row("X-Api-Key", "dropped"), test::query_row("q", "1")};
    harness.send(request, {}, &environment);
    EXPECT_EQ(last_received().target, "/echo?X-Api-Key=k%20e%20y&q=1");
    EXPECT_EQ(last_received().header("x-api-key"), "from a row");
}

// Access tokens and other values past a kilobyte are common: each goes out whole, typed in the
// request or kept in an environment variable.
TEST_F(Exchange, LongValuesReachTheWireWhole)
{
    // The token's length is pinned at 3000 so the checks below test values past a kilobyte.
    const std::string jwt = "eyJhbGciOiJSUzI1NiJ9." + std::string(2900, 'p') + "." + std::string(78, 's');
    ASSERT_EQ(jwt.size(), 3000u);
    Environment environment;
    environment.variables = {test::variable("token", jwt), test::variable("long", std::string(5000, 'e'))};

    Request request = make_request(HttpMethod::Get, server.url("/echo"));
    request.auth.type = AuthType::Token;
    // The same token, typed literally and through {{token}}, must arrive byte for byte.
    for (const char* token : {"typed", "{{token}}"}) {
        SCOPED_TRACE(token);
        request.auth.bearer_token.set(token == std::string_view("typed") ? jwt : token);
        harness.send(request, {}, &environment);
        EXPECT_EQ(last_received().header("Authorization"), "Bearer " + jwt);
    }

    request.auth = Authorization{};
    request.auth.type = AuthType::Basic;
    request.auth.basic_username.set("u");
    request.auth.basic_password.set(std::string(600, 'w'));
    request.headers = {header_row("X-Long", jwt), header_row("X-Var", "{{long}}")};
    // A 4200-byte path, a 600-byte password, and long header and query values, all in one request.
    const std::string path = "/" + std::string(4200, 'a');
    request.url.set(server.url(path));
    request.query_params = {test::query_row("q", jwt), test::query_row("last", "1")};
    harness.send(request, {}, &environment);
    EXPECT_EQ(last_received().header("Authorization"), "Basic " + base64_encode("u:" + std::string(600, 'w')));
    EXPECT_EQ(last_received().header("X-Long"), jwt);
    EXPECT_EQ(last_received().header("X-Var"), std::string(5000, 'e'));
    EXPECT_EQ(last_received().target, path + "?q=" + jwt + "&last=1");

    // An API key in the query and an urlencoded body both carry the 3000-byte token.
    request = make_request(HttpMethod::Post, server.url("/echo"));
    request.auth.type = AuthType::ApiKey;
    request.auth.api_key_key.set("key");
    request.auth.api_key_value.set("{{token}}");
    request.auth.api_key_add_to = ApiKeyAddTo::QueryParam;
    request.body.type = BodyType::X_WWW_Form_Urlencoded;
    request.body.structured = {form_field("f", jwt)};
    harness.send(request, {}, &environment);
    EXPECT_EQ(last_received().target, "/echo?key=" + jwt);
    EXPECT_EQ(last_received().body, "f=" + jwt);
}

// The parts of a multipart body: (headers block, data) pairs.
std::vector<std::pair<std::string, std::string>> multipart_parts(const std::string& body, const std::string& boundary)
{
    std::vector<std::pair<std::string, std::string>> parts;
    const std::string delimiter = "--" + boundary;
    std::size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        const std::size_t start = at + delimiter.size();
        if (body.compare(start, 2, "--") == 0) break;
        const std::size_t head_end = body.find("\r\n\r\n", start);
        const std::size_t next = body.find("\r\n" + delimiter, head_end);
        if (head_end == std::string::npos || next == std::string::npos) break;
        parts.emplace_back(body.substr(start + 2, head_end - start - 2), body.substr(head_end + 4, next - head_end - 4));
        // Skips the CRLF so the next round starts at the delimiter itself.
        at = next + 2;
    }
    return parts;
}

// Every header of that name (any letter case) the server received, in order.
std::vector<std::string> headers_named(const test::ReceivedRequest& received, const std::string& name)
{
    std::vector<std::string> values;
    for (const auto& [key, value] : received.headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) values.push_back(value);
    return values;
}

// The user's enabled Content-Type row goes out in place of the body kind's line, once: the first
// enabled row, substituted. Without one, the kind's line.
TEST_F(Exchange, UsersContentTypeRowTakesTheKindsPlace)
{
    const std::string path = temp_file("tarnwick-type.bin", "file body");
    Environment environment;
    environment.variables = {test::variable("type", "application/vnd.api+json")};
    struct Case {
        BodyType type;
        std::vector<RequestHeader> rows;
        std::string sent;
    };
    // The first XML case checks that a disabled row (built with true) is passed over, that a later
    // enabled row in any letter case wins, and that a second enabled Content-Type row is dropped;
    // with only the disabled row, or with no rows, the kind's own type is sent.
    const Case cases[] = {
        {BodyType::Text, {header_row("Content-Type", "application/x-www-form-urlencoded")}, "application/x-www-form-urlencoded"},
        {BodyType::JSON, {header_row("content-type", "application/vnd.api+json")}, "application/vnd.api+json"},
        {BodyType::JSON, {header_row("Content-Type", "{{type}}")}, "application/vnd.api+json"},
        {BodyType::HTML, {header_row("Content-Type", "text/html; charset=utf-8")}, "text/html; charset=utf-8"},
        {BodyType::X_WWW_Form_Urlencoded, {header_row("Content-Type", "application/x-www-form-urlencoded; charset=utf-8")},
         "application/x-www-form-urlencoded; charset=utf-8"},
        {BodyType::File, {header_row("Content-Type", "image/png")}, "image/png"},
        {BodyType::XML,
         {header_row("Content-Type", "text/off", true), header_row("X-Other", "1"), header_row("CONTENT-TYPE", "application/soap+xml"),
          header_row("Content-Type", "text/later")},
         "application/soap+xml"},
        {BodyType::XML, {header_row("Content-Type", "text/off", true)}, "text/xml"},
        {BodyType::Text, {}, "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        Request request = make_request(HttpMethod::Post, server.url("/echo"));
        // Every body source is filled in so only the body type decides what is sent: the file for
        // File, and the text or the single form field "a=1" for the others.
        request.body.type = c.type;
        request.body.text = "a=1";
        request.body.binary_path = path;
        request.body.structured = {form_field("a", "1")};
        request.headers = c.rows;
        const Completion completion = harness.send(request, {}, &environment);
        EXPECT_EQ(completion.status, RequestStatus::Success);
        const test::ReceivedRequest received = last_received();
        // Exactly one Content-Type goes out, never the row plus the kind's line.
        EXPECT_EQ(headers_named(received, "Content-Type"), std::vector<std::string>{c.sent});
        EXPECT_EQ(received.body, c.type == BodyType::File ? "file body" : "a=1");
    }
    std::filesystem::remove(path);

    // A multipart form keeps its own line: the boundary is libcurl's.
    Request form = make_request(HttpMethod::Post, server.url("/echo"));
    // The application/json row is ignored for a form; the boundary is read from after the '=' and
    // must split the body into one part.
    form.body.type = BodyType::Form;
    form.body.structured = {form_field("a", "1")};
    form.headers = {header_row("Content-Type", "application/json")};
    harness.send(form);
    const std::vector<std::string> types = headers_named(last_received(), "Content-Type");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_TRUE(types[0].starts_with("multipart/form-data; boundary=")) << types[0];
    EXPECT_EQ(multipart_parts(last_received().body, types[0].substr(types[0].find('=') + 1)).size(), 1u);
}

// A header with a name and an empty (or blank) value goes out with an empty value, a row's as an
// API key's.
TEST_F(Exchange, HeaderWithAnEmptyValueIsSent)
{
    // A blank value (" \t") is trimmed to empty and still sent; an empty Content-Type row replaces
    // the JSON kind's line; an API key with a name and no value becomes an empty header.
    Request request = make_request(HttpMethod::Post, server.url("/echo"));
    request.headers = {header_row("X-Empty", ""), header_row("X-Blank", " \t"), header_row("Content-Type", "")};
    request.body.type = BodyType::JSON;
    request.body.text = "{}";
    request.auth.type = AuthType::ApiKey;
    request.auth.api_key_key.set("X-Api-Key");
    const Completion completion = harness.send(request);
    ASSERT_EQ(completion.status, RequestStatus::Success);
    const test::ReceivedRequest received = last_received();
    for (const char* name : {"X-Empty", "X-Blank", "Content-Type", "X-Api-Key"})
        EXPECT_EQ(headers_named(received, name), std::vector<std::string>{""}) << name;
    EXPECT_EQ(received.body, "{}");

    // Without a body too; and a row with neither name nor value still sends nothing.
    request.body.type = BodyType::None;
    request.method = HttpMethod::Get;
    // A row with both name and value empty is not sent at all.
    request.headers = {header_row("X-Empty", ""), header_row("", "")};
    harness.send(request);
    EXPECT_EQ(headers_named(last_received(), "X-Empty"), std::vector<std::string>{""});
    EXPECT_EQ(headers_named(last_received(), ""), std::vector<std::string>{});
}

TEST_F(Exchange, MultipartFormWithFiles)
{
    test::LogCapture log;
    // The file holds a NUL, a CRLF, text that looks like a delimiter and a byte that is never
    // valid UTF-8, so the part must be copied byte for byte.
    const std::string binary("a\0b\r\n--x\xff", 9);
    const std::string path = temp_file("tarnwick-part.bin", binary);
    Environment environment;
    environment.variables = {test::variable("name", "greeting"), test::variable("v", "héllo")};

    Request request = make_request(HttpMethod::Post, server.url("/echo"));
    request.body.type = BodyType::Form;
    FormField text;
    text.key.set("{{name}}");
    text.value.set("{{v}} wörld");
    FormField skipped;
    skipped.key.set("off");
    skipped.disabled = true;
    FormField files;
    files.key.set("upload");
    files.is_file = true;
    files.content_type.set("application/x-test");
    // The empty second path is skipped with a warning, the disabled field is left out and the
    // text/plain row does not replace the multipart type, so exactly two parts arrive.
    files.file_paths = {path, ""};
    request.body.structured = {text, skipped, files};
    request.headers = {header_row("Content-Type", "text/plain")};

    const Completion completion = harness.send(request, {}, &environment);
    std::filesystem::remove(path);
    ASSERT_EQ(completion.status, RequestStatus::Success);
    EXPECT_TRUE(log.contains(logging::Level::Warning, "Empty file path in form field, skipping. This should never "
                                                      "happen. Please report this to the developers."));

    const test::ReceivedRequest received = last_received();
    const std::string type = received.header("Content-Type");
    ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
    const auto parts = multipart_parts(received.body, type.substr(type.find('=') + 1));
    ASSERT_EQ(parts.size(), 2u);
    // The text field's name and value come from variables and keep their UTF-8; the file part
    // carries the file's own name and the field's content type.
    EXPECT_EQ(parts[0].first, "Content-Disposition: form-data; name=\"greeting\"");
    EXPECT_EQ(parts[0].second, "héllo wörld");
    EXPECT_EQ(parts[1].first,
              "Content-Disposition: form-data; name=\"upload\"; filename=\"" +
                  std::filesystem::path(path).filename().string() + "\"\r\n"
              "Content-Type: application/x-test");
    EXPECT_EQ(parts[1].second, binary);
}

// A form whose file cannot be read is never started (the build's tests hold the cases); once
// the file is there, the same form is sent whole.
TEST_F(Exchange, FormFileThatCannotBeReadIsNeverSent)
{
    // The file is removed first so the build fails on it: no transfer is returned, and the error
    // names the path.
    const std::string path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-later.bin");
    std::filesystem::remove(path);
    Request request = make_request(HttpMethod::Post, server.url("/echo"));
    request.body.type = BodyType::Form;
    request.body.structured = {form_field("upload", "", {path})};
    const TransferBuild build = build_transfer(request, nullptr, {});
    EXPECT_EQ(build.transfer, nullptr);
    EXPECT_EQ(build.error, "File \"" + path + "\" specified in the body doesn't exist");

    // temp_file makes the same pid-prefixed name, so the same request now finds the file; the
    // server sees only this one request, so the failed build never reached it.
    EXPECT_EQ(temp_file("later.bin", "now here"), path);
    const Completion completion = harness.send(request);
    EXPECT_EQ(completion.status, RequestStatus::Success);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_NE(last_received().body.find("\r\n\r\nnow here\r\n--"), std::string::npos) << last_received().body;
    std::filesystem::remove(path);
}

// A file part is named by the file's own name and typed, when its field gives no type, by the
// name's extension in any letter case (application/octet-stream for the others); its bytes are
// the file's.
TEST_F(Exchange, FormFilePartsNamedAndTypedByTheFileName)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-form-files");
    std::filesystem::create_directories(folder);
    // Types follow the last extension only (n.txt.bin is octet-stream); a name that is only ".txt"
    // still counts as text; .json is not in the list and falls back to application/octet-stream; a
    // quote in a name goes out as %22.
    const std::pair<std::string, std::string> cases[] = {
        {"a.txt", "text/plain"},        {"b.TXT", "text/plain"},       {"c.gif", "image/gif"},
        {"d.jpg", "image/jpeg"},        {"e.JPEG", "image/jpeg"},      {"f.png", "image/png"},
        {"g.svg", "image/svg+xml"},     {"h.htm", "text/html"},        {"i.html", "text/html"},
        {"j.pdf", "application/pdf"},   {"k.xml", "application/xml"},  {"l.json", "application/octet-stream"},
        {"m", "application/octet-stream"}, {"n.txt.bin", "application/octet-stream"}, {".txt", "text/plain"},
        {"o p \"q\".txt", "text/plain"}, {"r\xc3\xa9.bin", "application/octet-stream"},
    };
    std::vector<std::string> paths;
    for (const auto& [name, type] : cases) {
        std::ofstream(folder / name, std::ios::binary) << "bytes of " << name;
        paths.push_back(folder / name);
    }
    Request request = make_request(HttpMethod::Post, server.url("/echo"));
    request.body.type = BodyType::Form;
    request.body.structured = {form_field("upload", "", paths)};
    const Completion completion = harness.send(request);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(completion.status, RequestStatus::Success);

    const test::ReceivedRequest received = last_received();
    const std::string type = received.header("Content-Type");
    const auto parts = multipart_parts(received.body, type.substr(type.find('=') + 1));
    ASSERT_EQ(parts.size(), std::size(cases));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& [name, part_type] = cases[i];
        std::string quoted;
        // Builds the expected filename with every quote replaced by %22.
        for (const char c : name) quoted += c == '"' ? std::string("%22") : std::string(1, c);
        EXPECT_EQ(parts[i].first, "Content-Disposition: form-data; name=\"upload\"; filename=\"" + quoted + "\"\r\n"
                                  "Content-Type: " + part_type);
        EXPECT_EQ(parts[i].second, "bytes of " + name);
    }
}

// Fields join by their position: the disabled first field leaves an empty slot, so the body starts
// with "&"; an empty value still writes "k2="; the rest is percent-encoded with lowercase hex, é
// as its two UTF-8 bytes.
TEST_F(Exchange, UrlencodedBodyJoinsByPosition)
{
    Request request = make_request(HttpMethod::Put, server.url("/echo"));
    request.body.type = BodyType::X_WWW_Form_Urlencoded;
    FormField first, second, third;
    first.key.set("a");
    first.value.set("1");
    first.disabled = true;
    second.key.set("k2");
    third.key.set("ké y");
    third.value.set("v&=/\n");
    request.body.structured = {first, second, third};
    harness.send(request);
    EXPECT_EQ(last_received().body, "&k2=&k%c3%a9%20y=v%26%3d%2f%0a");
    EXPECT_EQ(last_received().header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(last_received().method, "PUT");
}

TEST_F(Exchange, FileBodyByteForByte)
{
    std::string content;
    // 70000 bytes, past 64 KiB; stepping by 7, which shares no factor with 256, makes every byte
    // value appear.
    for (int i = 0; i < 70000; ++i) content.push_back(static_cast<char>(i * 7 % 256));
    const std::string path = temp_file("tarnwick-body.bin", content);
    Request request = make_request(HttpMethod::Post, server.url("/echo"));
    request.body.type = BodyType::File;
    request.body.binary_path = path;
    const Completion completion = harness.send(request);
    EXPECT_EQ(completion.status, RequestStatus::Success);
    test::ReceivedRequest received = last_received();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(received.header("Content-Length"), "70000");
    EXPECT_TRUE(received.body == content);

    // A File body goes out with DELETE and PUT too, whole each time.
    for (const auto& [method, name] : {std::pair{HttpMethod::Delete, "DELETE"}, std::pair{HttpMethod::Put, "PUT"}}) {
        request.method = method;
        harness.send(request);
        received = last_received();
        EXPECT_EQ(received.method, name);
        EXPECT_EQ(received.header("Content-Length"), "70000");
        EXPECT_TRUE(received.body == content) << name;
    }
    std::filesystem::remove(path);
}

TEST_F(Exchange, RedirectKeepsOnlyTheLastResponsesHeaders)
{
    // Three hops; only /final's headers and the server's content-length may remain.
    server.route("/first", CannedReply(301, {{"Location", "/second"}, {"X-Hop", "1"}}));
    server.route("/second", CannedReply(302, {{"Location", "/final"}, {"Set-Cookie", "hop=2"}}));
    server.route("/final", CannedReply(200, {{"X-Final", "yes"}}, "done"));

    Completion completion = harness.send(make_request(HttpMethod::Get, server.url("/first")), {0, true});
    EXPECT_EQ(completion.status, RequestStatus::Success);
    EXPECT_EQ(completion.response.status_code, 200);
    EXPECT_EQ(completion.body.view(), "done");
    EXPECT_EQ(completion.response.headers,
              (std::vector<ResponseHeader>{{"x-final", "yes"}, {"content-length", "4"}}));

    // With following off, the 301 itself is the result.
    completion = harness.send(make_request(HttpMethod::Get, server.url("/first")), {0, false});
    EXPECT_EQ(completion.response.status_code, 301);
    EXPECT_EQ(completion.response.headers[0], (ResponseHeader{"location", "/second"}));
}

TEST_F(Exchange, RedirectsFollowTheMethodRules)
{
    // A 303 turns the POST into a GET without a body; a 307 repeats the method and body.
    server.route("/see-other", CannedReply(303, {{"Location", "/echo"}}));
    server.route("/temporary", CannedReply(307, {{"Location", "/echo"}}));
    Request request = make_request(HttpMethod::Post, server.url("/see-other"));
    request.body.type = BodyType::Text;
    request.body.text = "payload";
    Completion completion = harness.send(request, {0, true});
    EXPECT_EQ(first_line(completion.body.view()), "GET /echo HTTP/1.1");
    // A PUT too: its body is never sent again to the other place under the same method.
    request.method = HttpMethod::Put;
    completion = harness.send(request, {0, true});
    EXPECT_EQ(first_line(completion.body.view()), "GET /echo HTTP/1.1");
    EXPECT_EQ(last_received().body, "");
    // A 307 sends a PUT's body again.
    request.url.set(server.url("/temporary"));
    completion = harness.send(request, {0, true});
    EXPECT_EQ(last_received().method, "PUT");
    EXPECT_EQ(last_received().body, "payload");
    request.method = HttpMethod::Post;

    // A 307 sends the same method and body again, a File body and a form's file included.
    const std::string path = temp_file("tarnwick-307.bin", "file payload");
    request.url.set(server.url("/temporary"));
    request.body.type = BodyType::File;
    request.body.binary_path = path;
    completion = harness.send(request, {0, true});
    EXPECT_EQ(completion.status, RequestStatus::Success);
    EXPECT_EQ(last_received().method, "POST");
    EXPECT_EQ(last_received().body, "file payload");
    request.body.type = BodyType::Form;
    request.body.structured = {form_field("upload", "", {path})};
    // Counting from here, the form is sent twice, to /temporary and again to /echo, with bodies of
    // the same size, so the file part is sent in full both times.
    const std::size_t sent = server.requests().size();
    completion = harness.send(request, {0, true});
    EXPECT_EQ(completion.status, RequestStatus::Success);
    ASSERT_EQ(server.requests().size(), sent + 2);
    EXPECT_EQ(last_received().method, "POST");
    EXPECT_EQ(last_received().body.size(), server.requests()[sent].body.size());
    EXPECT_NE(last_received().body.find("\r\n\r\nfile payload\r\n--"), std::string::npos) << last_received().body;
    std::filesystem::remove(path);

    // At most 30 redirects.
    server.route("/loop", CannedReply(302, {{"Location", "/loop"}}));
    // One request to /loop and 30 followed redirects make 31 before libcurl gives up.
    const std::size_t before = server.requests().size();
    completion = harness.send(make_request(HttpMethod::Get, server.url("/loop")), {0, true});
    EXPECT_EQ(completion.result, CURLE_TOO_MANY_REDIRECTS);
    EXPECT_EQ(server.requests().size(), before + 31u);
}

// Only http and https are sent: another scheme, in the URL or in a redirect, is refused by name.
// An http URL whose server answers without a status line (another kind of service, or an
// HTTP/0.9 reply) is no matter of the scheme, and says so.
TEST_F(Exchange, OnlyHttpAndHttpsAreSent)
{
    const std::string port = std::to_string(server.port());
    server.route("/to-ftp", CannedReply(302, {{"Location", "ftp://127.0.0.1:" + port + "/file"}}));
    server.route("/to-file", CannedReply(302, {{"Location", "file:///etc/passwd"}}));
    server.route("/hello", CannedReply().raw_then_close("hello\n"));
    server.route("/old-style", CannedReply().raw_then_close("<html><body>An HTTP/0.9 page</body></html>\r\n"));
    server.route("/to-hello", CannedReply(302, {{"Location", "/hello"}}));
    const std::string not_http = "The server's reply is not HTTP";
    // The first five URLs never reach the server; each redirect case reaches its first route, and
    // /to-hello reaches /hello too.
    const std::pair<std::string, std::string> cases[] = {
        {"file:///etc/passwd", "Unsupported protocol: file"},
        // This one would write a whole HTTP request to the server's port.
        {"gopher://127.0.0.1:" + port + "/_GET%20/echo%20HTTP/1.1%0d%0aHost:%20h%0d%0a%0d%0a", "Unsupported protocol: gopher"},
        {"dict://127.0.0.1:" + port + "/d:word", "Unsupported protocol: dict"},
        {"ftp://127.0.0.1:" + port + "/file", "Unsupported protocol: ftp"},
        {"nosuch://127.0.0.1/", "Unsupported protocol: nosuch"},
        {server.url("/to-ftp"), "Unsupported protocol: ftp"},
        {server.url("/to-file"), "Unsupported protocol: file"},
        {server.url("/hello"), not_http},
        {server.url("/old-style"), not_http},
        {server.url("/to-hello"), not_http},
        {"HTTP://127.0.0.1:" + port + "/hello", not_http},
    };
    for (const auto& [url, text] : cases) {
        // The timeout only ends what would otherwise wait for a reply that never comes.
        const Completion completion = harness.send(make_request(HttpMethod::Get, url), {5000, true});
        EXPECT_EQ(completion.status, RequestStatus::Error) << url;
        EXPECT_EQ(completion.result, CURLE_UNSUPPORTED_PROTOCOL) << url;
        EXPECT_EQ(completion.body.view(), text) << url;
    }
    // The server must have seen only these seven targets, in order: the direct non-http URLs never
    // connect, the ftp and file targets of redirects are never fetched, and the upper-case HTTP
    // scheme is sent like http.
    std::vector<std::string> targets;
    for (const test::ReceivedRequest& received : server.requests()) targets.push_back(received.target);
    EXPECT_EQ(targets, (std::vector<std::string>{"/to-ftp", "/to-file", "/hello", "/old-style", "/to-hello", "/hello", "/hello"}));
}

TEST_F(Exchange, CredentialsStayWithTheirOrigin)
{
    // A second server gives another port on the same host.
    test::LoopbackServer other;
    const std::string port = std::to_string(server.port());
    server.route("/same", CannedReply(302, {{"Location", "/echo"}}));
    server.route("/other-port", CannedReply(302, {{"Location", other.url("/echo")}}));
    server.route("/other-host", CannedReply(307, {{"Location", "http://localhost:" + port + "/echo"}}));
    server.route("/back-home", CannedReply(302, {{"Location", other.url("/home")}}));
    // Leaves for the other server and comes back: credentials are left off at the other server and
    // sent again once the request is back at the origin.
    other.route("/home", CannedReply(302, {{"Location", server.url("/echo")}}));
    struct Case {
        const char* path;
        test::LoopbackServer* reached;
        bool keeps;
    };
    const Case cases[] = {
        {"/same", &server, true},
        {"/other-port", &other, false},
        {"/other-host", &server, false},
        {"/back-home", &server, true},
    };
    // Both credentials are set on every request; the type picks which one is sent and which header
    // carries it. The Cookie row is treated like a credential, while X-Other always goes along.
    for (const AuthType type : {AuthType::ApiKey, AuthType::Token}) {
        Request request = make_request(HttpMethod::Get, "");
        request.headers = {header_row("Cookie", "c=1"), header_row("X-Other", "kept")};
        request.auth.type = type;
        request.auth.api_key_key.set("X-Api-Key");
        request.auth.api_key_value.set("secret");
        request.auth.bearer_token.set("secret");
        const char* credential = type == AuthType::ApiKey ? "X-Api-Key" : "Authorization";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            request.url.set(server.url(c.path));
            const Completion completion = harness.send(request, {0, true});
            EXPECT_EQ(completion.status, RequestStatus::Success);
            // The request checked is the last one the reached server recorded, which is the
            // redirect's target.
            const test::ReceivedRequest received = c.reached->requests().back();
            EXPECT_EQ(received.path, "/echo");
            EXPECT_EQ(received.header(credential).ends_with("secret"), c.keeps) << credential;
            EXPECT_EQ(received.header("Cookie") == "c=1", c.keeps);
            EXPECT_EQ(received.header("X-Other"), "kept");
        }
        // Nothing the other server received ever carried the credential or the cookie.
        for (const test::ReceivedRequest& received : other.requests()) {
            EXPECT_EQ(received.header(credential), "") << received.target;
            EXPECT_EQ(received.header("Cookie"), "") << received.target;
        }
    }
}

TEST_F(Exchange, ResponseCutOffInsideItsHeadersIsAnError)
{
    const std::string cut_off = "Response cut off inside its headers";
    // Each reply ends by closing the connection: inside a header line, after a header line but
    // before the blank line, or after a 100 Continue; each of these is an error with status code
    // 0.
    const std::tuple<const char*, RequestStatus, std::string> cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/pl", RequestStatus::Error, cut_off},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", RequestStatus::Error, cut_off},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nX-A: 1\r\n", RequestStatus::Error, cut_off},
        // A body without a length ends with the connection: that is a whole response.
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nto the end", RequestStatus::Success, "to the end"},
    };
    for (const auto& [reply, status, body] : cases) {
        server.route("/cut", CannedReply().raw_then_close(reply));
        const Completion completion = harness.send(make_request(HttpMethod::Get, server.url("/cut")));
        EXPECT_EQ(completion.status, status) << reply;
        EXPECT_EQ(completion.body.view(), body) << reply;
        EXPECT_EQ(completion.response.status_code, status == RequestStatus::Success ? 200 : 0);
    }
}

TEST_F(Exchange, UrlOnTheWireIsTheUrlTyped)
{
    // Spaces, é and | are encoded; %F0, a valid escape, is kept as typed; a % not followed by two
    // hex digits becomes %25. Query rows follow the same rules, keys included.
    Request request = make_request(HttpMethod::Get, server.url("/a b/caf\u00e9/%F0/100%/x|y"));
    request.query_params = {test::query_row("q", "%F0"), test::query_row("s", "hello%20world"),
                            test::query_row("p", "100%"), test::query_row("k%2F", "a b")};
    const Completion completion = harness.send(request);
    EXPECT_EQ(completion.status, RequestStatus::Success) << completion.body.view();
    EXPECT_EQ(last_received().target, "/a%20b/caf%c3%a9/%F0/100%25/x%7cy?q=%F0&s=hello%20world&p=100%25&k%2F=a%20b");
    // A line break in the path goes out encoded: it never ends the request line.
    harness.send(make_request(HttpMethod::Get, server.url("/echo\r\nX-Injected: 1")));
    EXPECT_EQ(last_received().target, "/echo%0d%0aX-Injected:%201");
    EXPECT_EQ(last_received().header("X-Injected"), "");
}

TEST_F(Exchange, BodiesGoOutWithoutExpect)
{
    // Past libcurl's own threshold for asking before a POST body.
    const std::string big(std::size_t{2} << 20, 'b');
    const std::string path = temp_file("tarnwick-expect.bin", big);
    struct Case {
        HttpMethod method;
        BodyType type;
        std::string text;
    };
    // Small and 2 MiB bodies, from text and from a file, under PUT, POST and PATCH: none may carry
    // an Expect header, and each body arrives whole.
    const Case cases[] = {
        {HttpMethod::Put, BodyType::Text, "8 bytes!"}, {HttpMethod::Put, BodyType::File, ""},
        {HttpMethod::Post, BodyType::File, ""},        {HttpMethod::Post, BodyType::JSON, big},
        {HttpMethod::Patch, BodyType::Text, big},
    };
    for (const Case& c : cases) {
        Request request = make_request(c.method, server.url("/echo"));
        request.body.type = c.type;
        request.body.text = c.text;
        if (c.type == BodyType::File) request.body.binary_path = path;
        const Completion completion = harness.send(request);
        EXPECT_EQ(completion.status, RequestStatus::Success);
        const test::ReceivedRequest received = last_received();
        const std::string method(http_method_name(c.method));
        EXPECT_EQ(received.method, method);
        EXPECT_EQ(received.header("Expect"), "") << method;
        EXPECT_TRUE(received.body == (c.type == BodyType::File ? big : c.text)) << method;
    }
    std::filesystem::remove(path);
}

TEST_F(Exchange, ResponseHeaderRules)
{
    // Repeated Set-Cookie and WWW-Authenticate lines stay separate entries; other repeated names
    // are joined with ", " at the first one's place; names are lowercased, a trailing no-break
    // space is trimmed, and the server's content-length comes last.
    server.route("/cookies", CannedReply(200, {{"Set-Cookie", "a=1; Path=/"},
                                                     {"X-Dup", "one"},
                                                     {"set-cookie", "b=2"},
                                                     {"X-Dup", "two"},
                                                     {"WWW-Authenticate", "Basic"},
                                                     {"WWW-Authenticate", "Bearer"},
                                                     {"X-Value", "  padded\u00a0"}}));
    const Completion completion = harness.send(make_request(HttpMethod::Get, server.url("/cookies")));
    EXPECT_EQ(completion.response.headers, (std::vector<ResponseHeader>{{"set-cookie", "a=1; Path=/"},
                                                                        {"x-dup", "one, two"},
                                                                        {"set-cookie", "b=2"},
                                                                        {"www-authenticate", "Basic"},
                                                                        {"www-authenticate", "Bearer"},
                                                                        {"x-value", "  padded"},
                                                                        {"content-length", "0"}}));
}

TEST(ResponseHeaderCallback, LinesWithoutColonAndSpaceAreNotRecorded)
{
    Transfer transfer;
    // Feeds one line as libcurl would: size 1 and the line's length as the count.
    const auto feed = [&](std::string line) { return response_header_cb(line.data(), 1, line.size(), &transfer); };
    // The callback returns the bytes it was given, here 17 for the status line, which libcurl
    // needs in order to go on.
    EXPECT_EQ(feed("HTTP/1.1 200 OK\r\n"), 17u);
    // Lines without a name, without a colon, or without a space after the colon are not recorded.
    feed("X-Tight:value\r\n");
    feed(": no name\r\n");
    feed("NoColon\r\n");
    feed("X-Ok: 1\r\n");
    feed("\r\n");
    EXPECT_EQ(transfer.headers, (std::vector<ResponseHeader>{{"x-ok", "1"}}));
    // A new status line, here an interim 100, clears the headers recorded so far.
    feed("HTTP/1.1 100 Continue\r\n");
    EXPECT_TRUE(transfer.headers.empty());
}

// A port on 127.0.0.1 that nothing listens on.
int closed_port()
{
    // Binds to port 0 so the system picks a free port, reads it back, then closes the socket so
    // nothing listens there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST_F(Exchange, ErrorTexts)
{
    Completion completion =
        harness.send(make_request(HttpMethod::Get, "http://127.0.0.1:" + std::to_string(closed_port()) + "/"));
    EXPECT_EQ(completion.status, RequestStatus::Error);
    EXPECT_EQ(completion.response.status_code, 0);
    EXPECT_EQ(completion.body.view(), "Could not connect to host");

    // A timeout after part of the body: that part, then the text on a line of its own (after a
    // part that ends its line, on the next).
    server.route("/slow", CannedReply(200, {}, "partial and the rest").paused_after(7, 5000));
    // The route pauses 5 s after 7 bytes, "partial", and the 300 ms timeout ends the transfer, so
    // a newline goes before the text. After "line\n" the part already ends its line, so none is
    // added.
    completion = harness.send(make_request(HttpMethod::Get, server.url("/slow")), {300, false});
    EXPECT_EQ(completion.body.view(), "partial\nRequest timed out");
    server.route("/slow-line", CannedReply(200, {}, "line\nand the rest").paused_after(5, 5000));
    completion = harness.send(make_request(HttpMethod::Get, server.url("/slow-line")), {300, false});
    EXPECT_EQ(completion.body.view(), "line\nRequest timed out");
    // A timed-out response reports status code 0 even though the route's 200 header was sent.
    EXPECT_EQ(completion.response.status_code, 0);

    server.route("/hangup", CannedReply().hang_up());
    completion = harness.send(make_request(HttpMethod::Get, server.url("/hangup")));
    EXPECT_EQ(completion.body.view(), "Nothing was received");

    // A URL with a scheme and no host is malformed.
    completion = harness.send(make_request(HttpMethod::Get, "http://"));
    EXPECT_EQ(completion.body.view(), "URL is not properly formatted");
}

// What libcurl itself reports for a transfer through a proxy at `proxy` to `url`, asked of a
// bare easy handle: its result and the words of its error buffer.
std::pair<CURLcode, std::string> libcurl_through_proxy(const std::string& url, const std::string& proxy)
{
    // A bare easy handle gives libcurl's own result and words for comparison;
    // curl_error_description turns the error buffer into text.
    CURL* easy = curl_easy_init();
    char buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, buffer);
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return {result, curl_error_description(result, buffer)};
}

// A code without a text of its own (here a proxy that refuses a CONNECT with 403) shows
// libcurl's own description under the unknown error's text, and is logged as an Error.
TEST_F(Exchange, UnknownErrorSaysWhatLibcurlFound)
{
    test::LogCapture log;
    // The route is keyed by the CONNECT target, so the proxy refuses the tunnel with 403.
    server.route("127.0.0.1:1", CannedReply(403));
    // libcurl's own description of this failure is the expected second line of the text and part
    // of the log line.
    const auto [libcurl_result, description] = libcurl_through_proxy("https://127.0.0.1:1/", server.url("/"));
    ASSERT_NE(libcurl_result, CURLE_OK);
    ASSERT_FALSE(description.empty());
    TransferBuild build = build_transfer(make_request(HttpMethod::Get, "https://127.0.0.1:1/"), nullptr, {});
    ASSERT_NE(build.transfer, nullptr);
    ASSERT_EQ(curl_easy_setopt(build.transfer->easy, CURLOPT_PROXY, server.url("/").c_str()), CURLE_OK);
    const std::optional<Completion> completion = harness.wait(harness.worker.start(7, std::move(build.transfer)));
    ASSERT_TRUE(completion.has_value());
    EXPECT_EQ(last_received().method, "CONNECT");
    EXPECT_EQ(completion->status, RequestStatus::Error);
    EXPECT_EQ(completion->result, libcurl_result);
    EXPECT_EQ(completion->body.view(), "An unknown error occurred.\n" + description);
    EXPECT_TRUE(log.contains(logging::Level::Error, "Request finished with unhandled non OK result. Result: " +
                                                        curl_code_name(completion->result) + " - " + description))
        << ::testing::PrintToString(log.messages());
}

// A proxy that answers the CONNECT with 407 asks for authentication, and the text says so.
TEST_F(Exchange, ProxyAskingForAuthenticationIsSaidSo)
{
    test::LogCapture log;
    // A 407 has a text of its own: it names the proxy's request, ends with libcurl's description,
    // says nothing of an unknown error and logs no unhandled-result error.
    server.route("127.0.0.1:1", CannedReply(407, {{"Proxy-Authenticate", "Basic realm=\"proxy\""}}));
    const std::string description = libcurl_through_proxy("https://127.0.0.1:1/", server.url("/")).second;
    TransferBuild build = build_transfer(make_request(HttpMethod::Get, "https://127.0.0.1:1/"), nullptr, {});
    ASSERT_NE(build.transfer, nullptr);
    ASSERT_EQ(curl_easy_setopt(build.transfer->easy, CURLOPT_PROXY, server.url("/").c_str()), CURLE_OK);
    const std::optional<Completion> completion = harness.wait(harness.worker.start(7, std::move(build.transfer)));
    ASSERT_TRUE(completion.has_value());
    EXPECT_EQ(completion->status, RequestStatus::Error);
    const std::string text(completion->body.view());
    EXPECT_TRUE(text.starts_with("The proxy asked for authentication (407 Proxy Authentication Required).")) << text;
    EXPECT_TRUE(text.ends_with("\n" + description)) << text;
    EXPECT_EQ(text.find("unknown"), std::string::npos) << text;
    EXPECT_FALSE(log.contains(logging::Level::Error, "Request finished with unhandled non OK result. Result: " +
                                                         curl_code_name(completion->result) + " - " + description));
}

TEST(TransferErrorText, Table)
{
    // Codes with their own text ignore libcurl's words.
    const std::pair<CURLcode, const char*> own[] = {
        {CURLE_URL_MALFORMAT, "URL is not properly formatted"}, {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host"},
        {CURLE_COULDNT_CONNECT, "Could not connect to host"},   {CURLE_OPERATION_TIMEDOUT, "Request timed out"},
        {CURLE_GOT_NOTHING, "Nothing was received"},
    };
    for (const auto& [code, text] : own) {
        EXPECT_TRUE(has_own_error_text(code));
        EXPECT_EQ(transfer_error_text(code, "libcurl's words"), text);
    }
    // Certificate failures: what libcurl found, and how to trust an authority where that mends
    // it (a self-signed certificate, an unknown issuer); no setting that does not exist, and no
    // restart (the next send reads the system's authorities again).
    const std::pair<const char*, bool> found[] = {
        {"SSL certificate problem: self-signed certificate", true},
        {"SSL certificate problem: self signed certificate in certificate chain", true},
        {"SSL certificate problem: unable to get local issuer certificate", true},
        {"SSL certificate problem: unable to verify the first certificate", true},
        {"SSL certificate problem: certificate has expired", false},
        {"SSL: no alternative certificate subject name matches target host name 'h'", false},
    };
    // Both codes get the same certificate text: libcurl's description after the fixed opening and,
    // for the trust failures (self-signed and unknown issuer forms), advice on a line of its own
    // naming the certificate folder and update-ca-certificates.
    for (const CURLcode code : {CURLE_PEER_FAILED_VERIFICATION, CURLE_SSL_ISSUER_ERROR}) {
        EXPECT_TRUE(has_own_error_text(code));
        for (const auto& [description, advice] : found) {
            SCOPED_TRACE(description);
            const std::string text = transfer_error_text(code, description);
            EXPECT_TRUE(text.starts_with("Failed to verify the server's certificate: " + std::string(description))) << text;
            EXPECT_EQ(text.find("/usr/local/share/ca-certificates") != std::string::npos, advice) << text;
            EXPECT_EQ(text.find("update-ca-certificates") != std::string::npos, advice) << text;
            EXPECT_EQ(text.find('\n') != std::string::npos, advice) << text;
            EXPECT_EQ(text.find("setting"), std::string::npos) << text;
            EXPECT_EQ(text.find("again"), std::string::npos) << text;
        }
    }
    // A receive error has its own text only with a 407 from the proxy.
    EXPECT_TRUE(has_own_error_text(CURLE_RECV_ERROR, 407));
    EXPECT_FALSE(has_own_error_text(CURLE_RECV_ERROR, 403));
    EXPECT_FALSE(has_own_error_text(CURLE_SEND_ERROR));
    // Codes without their own text give the unknown-error text, with libcurl's words on the next
    // line.
    EXPECT_EQ(transfer_error_text(CURLE_SEND_ERROR, "Connection reset"), "An unknown error occurred.\nConnection reset");
    // The description drops a trailing newline, and an empty or null buffer falls back to
    // curl_easy_strerror.
    EXPECT_EQ(curl_error_description(CURLE_SEND_ERROR, "Connection reset\n"), "Connection reset");
    EXPECT_EQ(curl_error_description(CURLE_SEND_ERROR, ""), curl_easy_strerror(CURLE_SEND_ERROR));
    EXPECT_EQ(curl_error_description(CURLE_SEND_ERROR, nullptr), curl_easy_strerror(CURLE_SEND_ERROR));
    // Code names drop the leading CURL or CURLM_ of the constant's name.
    EXPECT_EQ(curl_code_name(CURLE_SEND_ERROR), "E_SEND_ERROR");
    EXPECT_EQ(curl_multi_code_name(CURLM_BAD_HANDLE), "BAD_HANDLE");
}

}  // namespace
}  // namespace tarnwick
