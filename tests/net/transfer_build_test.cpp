/*
 * Tests for turning a request into what goes on the wire: percent and base64 encoding, the final
 * URL, the header lines, and the checks build_transfer makes on body files before a transfer
 * exists. Most tests build a Request with make_request, set its rows, body or auth, and compare
 * build_final_url or build_header_lines against exact expected text, with an Environment when
 * placeholders must resolve. Authorization reaches those two builders as a separate argument,
 * which authorization_for_send computes from the request and its collection chain. Body-file tests
 * create temporary files, named pipes and an unreadable file, then expect a null transfer with a
 * fixed error text. Others run the build in a child process with a lowered descriptor limit, or
 * send through a loopback server and a worker harness.
 */
#include "net/transfer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "net/effective_auth.h"
#include "net_test_util.h"
#include "support/child_report.h"
#include "support/loopback_server.h"
#include "support/named_pipe.h"

namespace tarnwick {
namespace {

using test::form_field;
using test::header_row;
using test::make_request;
using test::query_row;

// Unreserved characters pass unchanged and every other byte becomes lowercase %xx, so "a b" gives
// "a%20b". Ill-formed input becomes one or more %ef%bf%bd groups, in the counts the table's own
// comments give.
TEST(PercentEncode, Table)
{
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"line\nnext", "line%0anext"},
        {"a/b?c=d&e#f", "a%2fb%3fc%3dd%26e%23f"},
        {"é", "%c3%a9"},
        {"😀", "%f0%9f%98%80"},
        {"\xff", "%ef%bf%bd"},
        {"\xc3", "%ef%bf%bd"},                         // cut sequence
        // A surrogate or a value above U+10FFFF is one U+FFFD, whatever its byte count.
        {"\xed\xa0\x80x", "%ef%bf%bdx"},
        {"\xed\xbf\xbf\xed\x9f\xbf", "%ef%bf%bd%ed%9f%bf"},  // U+DFFF, then U+D7FF
        {"\xf4\x90\x80\x80", "%ef%bf%bd"},
        {"\xf7\xbf\xbf\xbf", "%ef%bf%bd"},
        {"\xf4\x8f\xbf\xbf", "%f4%8f%bf%bf"},  // U+10FFFF
        // Bytes that start no well-formed sequence are one U+FFFD each.
        {"\xc0\xaf", "%ef%bf%bd%ef%bf%bd"},
        {"\xe0\x80\xaf", "%ef%bf%bd%ef%bf%bd%ef%bf%bd"},  // overlong
        {"\xed\xa0", "%ef%bf%bd%ef%bf%bd"},                 // cut surrogate
        {"\xf8\x88\x80\x80\x80", "%ef%bf%bd%ef%bf%bd%ef%bf%bd%ef%bf%bd%ef%bf%bd"},
    };
    // Streaming the input into the failure message names which row of the table failed.
    for (const auto& [input, expected] : cases) EXPECT_EQ(percent_encode(input), expected) << input;
}

// Each 3 input bytes give 4 characters; a remainder of 1 byte pads with "==" ("f" gives "Zg==")
// and of 2 bytes with "=" ("fo" gives "Zm8=").
TEST(Base64Encode, Rfc4648Vectors)
{
    const std::pair<std::string, std::string> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& [input, expected] : cases) EXPECT_EQ(base64_encode(input), expected) << input;
}

// Wraps a plain string as a path parameter so the tests can fill request.path_params in one line.
PathParam path_value(const std::string& value)
{
    PathParam param;
    param.value.set(value);
    return param;
}

TEST(BuildFinalUrl, QueryFragmentAndPathParameters)
{
    Environment environment;
    environment.variables = {test::variable("host", "http://h:81"), test::variable("slash", "a/b")};

    // Leading blank and no-break space and the trailing tab are trimmed, {{host}} resolves, and
    // "?old=1#frag" is cut off; with no path parameters every ":name" segment stays as typed.
    Request request = make_request(HttpMethod::Get, " \u00a0{{host}}/users/:id/:idx/:empty/:id?old=1#frag\t");
    EXPECT_EQ(build_final_url(request, {}, &environment), "http://h:81/users/:id/:idx/:empty/:id");

    // {{slash}} resolves to "a/b" and its slash is encoded as %2f, so the value stays one segment;
    // both ":id" segments are replaced, while ":empty", whose value is empty, stays as typed.
    request.path_params = {{"id", path_value("{{slash}}")}, {"empty", path_value("")}};
    // ":id" is replaced only where the whole segment is named id; ":idx" stays.
    EXPECT_EQ(build_final_url(request, {}, &environment), "http://h:81/users/a%2fb/:idx/:empty/a%2fb");
    // Adding "idx" now fills the segment that ":id" did not touch, with the space encoded: "x y"
    // gives "x%20y".
    request.path_params.emplace("idx", path_value("x y"));
    EXPECT_EQ(build_final_url(request, {}, &environment), "http://h:81/users/a%2fb/x%20y/:empty/a%2fb");

    request.query_params = {query_row("q", "1", true)};
    // The only query row has true as its third argument and is left out, yet the URL still ends
    // with a bare "?".
    EXPECT_EQ(build_final_url(request, {}, &environment), "http://h:81/users/a%2fb/x%20y/:empty/a%2fb?");
}

TEST(BuildFinalUrl, QueryRowsAndApiKeyPair)
{
    Request request = make_request(HttpMethod::Get, "http://h/p");
    // Names match case-sensitively here, so "X-Key" and "x-key" both stay; the row with an empty
    // name is dropped with its value, "flag" is written without "=", the true row is dropped, and
    // non-ASCII text is encoded byte by byte.
    request.query_params = {query_row("X-Key", "dropped"), query_row("x-key", "kept"), query_row("", "no key"),
                            query_row("flag", ""),         query_row("text", "a b\nc"), query_row("off", "1", true),
                            query_row("ü", "✓")};
    Authorization auth;
    EXPECT_EQ(build_final_url(request, auth, nullptr),
              "http://h/p?X-Key=dropped&x-key=kept&flag&text=a%20b%0ac&%c3%bc=%e2%9c%93");

    auth.type = AuthType::ApiKey;
    auth.api_key_add_to = ApiKeyAddTo::QueryParam;
    auth.api_key_key.set("X-Key");
    auth.api_key_value.set("s p");
    // An API key placed in the query takes the place of the row named exactly "X-Key", keeping its
    // position, while "x-key" is untouched.
    EXPECT_EQ(build_final_url(request, auth, nullptr),
              "http://h/p?X-Key=s%20p&x-key=kept&flag&text=a%20b%0ac&%c3%bc=%e2%9c%93");

    request.query_params.clear();
    auth.api_key_value.clear();
    // With no rows and an empty key value, the key is still sent, as a bare name without "=".
    EXPECT_EQ(build_final_url(request, auth, nullptr), "http://h/p?X-Key");
    auth.api_key_add_to = ApiKeyAddTo::Header;
    // Placed in a header, the key leaves the URL as typed, with no "?" since no rows remain.
    EXPECT_EQ(build_final_url(request, auth, nullptr), "http://h/p");
}

// Escapes already typed stay as they are, case included; a "%" without two hex digits after it
// becomes "%25", so "%4" gives "%254" and "%zz" gives "%25zz".
TEST(BuildFinalUrl, EscapesStayAndWhatAUrlCannotHoldIsEncoded)
{
    const std::pair<const char*, const char*> paths[] = {
        {"http://h/a b", "http://h/a%20b"},
        {"http://h/%F0%9f/%zz/%4", "http://h/%F0%9f/%25zz/%254"},
        {"http://h/caf\u00e9/\xff", "http://h/caf%c3%a9/%ef%bf%bd"},
        {"http://h/\"<>\\^`{|}[]\x7f", "http://h/%22%3c%3e%5c%5e%60%7b%7c%7d%5b%5d%7f"},
        {"http://h/!$&'()*+,;=:@-._~/", "http://h/!$&'()*+,;=:@-._~/"},
        {"http://[::1]:80/p q", "http://[::1]:80/p%20q"},  // the authority as it is
        {"h:81/p q", "h:81/p%20q"},
        {"http://h", "http://h"},
    };
    // The authority, the bracketed IPv6 host included, is never encoded; a URL without a scheme
    // and one without a path work alike.
    for (const auto& [typed, sent] : paths) EXPECT_EQ(build_final_url(make_request(HttpMethod::Get, typed), {}, nullptr), sent);

    Request request = make_request(HttpMethod::Get, "http://h/:id");
    request.path_params = {{"id", path_value("%2F x")}};
    request.query_params = {query_row("%41", "%F0%9f %zz%")};
    // The same rule holds in path parameters and query rows: "%2F" and "%41" stay, and "%zz%"
    // gives "%25zz%25".
    EXPECT_EQ(build_final_url(request, {}, nullptr), "http://h/%2F%20x?%41=%F0%9f%20%25zz%25");
}

using Lines = std::vector<std::string>;

TEST(BuildHeaderLines, OrderAndDroppedRows)
{
    Environment environment;
    environment.variables = {test::variable("v", "value")};
    Request request = make_request(HttpMethod::Post, "http://h/");
    request.headers = {header_row("User-Agent", "tarnwick/v0.4.0"), header_row("content-TYPE", "text/plain"),
                       header_row("X-Var", "{{v}}"), header_row("X-Off", "1", true), header_row("", "empty key"),
                       header_row("Authorization", "mine")};
    request.body.type = BodyType::JSON;

    Authorization auth;
    // Rows keep their order, then comes the authorization line, then Content-Type; with a JSON
    // body the user's "content-TYPE" row moves to the end as that line, the true row is dropped,
    // and an empty name stays as ": empty key".
    EXPECT_EQ(build_header_lines(request, auth, &environment),
              (Lines{"User-Agent: tarnwick/v0.4.0", "X-Var: value", ": empty key", "Authorization: mine",
                     "content-TYPE: text/plain"}));

    auth.type = AuthType::Token;
    auth.bearer_token.set("tok");
    // A token authorization drops the user's Authorization row and adds its own line after the
    // other rows.
    EXPECT_EQ(build_header_lines(request, auth, &environment),
              (Lines{"User-Agent: tarnwick/v0.4.0", "X-Var: value", ": empty key", "Authorization: Bearer tok",
                     "content-TYPE: text/plain"}));
    auth.bearer_prefix.set("Token");
    // A set prefix replaces the word Bearer; index 3 is the authorization line in this order.
    EXPECT_EQ(build_header_lines(request, auth, &environment)[3], "Authorization: Token tok");

    // An empty token adds no line, and the user's Authorization row stays dropped.
    auth.bearer_token.clear();
    request.body.type = BodyType::None;
    // With no body there is no Content-Type line of the body's own, so the user's row keeps its
    // place among the others.
    EXPECT_EQ(build_header_lines(request, auth, &environment),
              (Lines{"User-Agent: tarnwick/v0.4.0", "content-TYPE: text/plain", "X-Var: value", ": empty key"}));
}

TEST(BuildHeaderLines, BasicAndApiKey)
{
    Request request = make_request(HttpMethod::Get, "http://h/");
    request.headers = {header_row("authorization", "mine"), header_row("x-api-key", "row"), header_row("X-Other", "1")};
    Authorization auth;
    auth.type = AuthType::Basic;
    auth.basic_username.set("user");
    EXPECT_EQ(build_header_lines(request, auth, nullptr),
              (Lines{"x-api-key: row", "X-Other: 1", "Authorization: Basic " + base64_encode("user:")}));
    auth.basic_username.clear();
    // An empty username adds no line, but the user's authorization row is still dropped.
    EXPECT_EQ(build_header_lines(request, auth, nullptr), (Lines{"x-api-key: row", "X-Other: 1"}));

    auth.type = AuthType::ApiKey;
    auth.api_key_key.set("X-API-Key");
    auth.api_key_value.set("secret");
    // An API key header drops the row of the same name in any case ("x-api-key"), and the user's
    // Authorization row now goes out.
    EXPECT_EQ(build_header_lines(request, auth, nullptr),
              (Lines{"authorization: mine", "X-Other: 1", "X-API-Key: secret"}));
    auth.api_key_add_to = ApiKeyAddTo::QueryParam;
    // With the key placed in the query, no header is added and every row is kept.
    EXPECT_EQ(build_header_lines(request, auth, nullptr), (Lines{"authorization: mine", "x-api-key: row", "X-Other: 1"}));
}

TEST(BuildHeaderLines, LineBreaksNeverReachTheRequest)
{
    Environment environment;
    environment.variables = {test::variable("evil", "v\r\nX-Injected: 1\n"), test::variable("tok", "t\r\n")};
    Request request = make_request(HttpMethod::Get, "http://h/");
    request.headers = {header_row("X-A{{evil}}", "{{evil}}")};
    request.auth.type = AuthType::Token;
    request.auth.bearer_token.set("{{tok}}");
    // Carriage returns and line feeds are removed after substitution, so "X-A{{evil}}" becomes
    // "X-AvX-Injected: 1" on one line, and the token "t\r\n" gives "Bearer t".
    EXPECT_EQ(build_header_lines(request, authorization_for_send(request, &environment), &environment),
              (Lines{"X-AvX-Injected: 1: vX-Injected: 1", "Authorization: Bearer t"}));
}

TEST(BuildHeaderLines, ContentTypeByBodyType)
{
    const std::pair<BodyType, const char*> cases[] = {
        {BodyType::Text, "Content-Type: text/plain"},
        {BodyType::JSON, "Content-Type: application/json"},
        {BodyType::HTML, "Content-Type: text/html"},
        {BodyType::XML, "Content-Type: text/xml"},
        {BodyType::Form, "Content-Type: multipart/form-data"},
        {BodyType::X_WWW_Form_Urlencoded, "Content-Type: application/x-www-form-urlencoded"},
    };
    Request request = make_request(HttpMethod::Post, "http://h/");
    for (const auto& [type, line] : cases) {
        request.body.type = type;
        request.headers.clear();
        // With no user rows, each body kind sends exactly its own Content-Type line.
        EXPECT_EQ(build_header_lines(request, {}, nullptr), Lines{line});
        // The user's row takes the kind's place, once; a multipart form keeps its own line.
        request.headers = {header_row("Content-Type", "mine"), header_row("content-type", "second")};
        // Of two Content-Type rows only the first goes out, in place of the kind's line; a form
        // drops both rows and keeps its multipart line.
        EXPECT_EQ(build_header_lines(request, {}, nullptr), Lines{type == BodyType::Form ? line : "Content-Type: mine"});
    }
    // A File body without a path sends no body: no Content-Type of its own, the rows as they are
    // (as with no body at all).
    for (const BodyType type : {BodyType::File, BodyType::None}) {
        request.body.type = type;
        request.headers.clear();
        EXPECT_EQ(build_header_lines(request, {}, nullptr), Lines{});
        request.headers = {header_row("Content-Type", "mine"), header_row("content-type", "second")};
        // Without a sent body both rows go out unchanged, duplicate included.
        EXPECT_EQ(build_header_lines(request, {}, nullptr), (Lines{"Content-Type: mine", "content-type: second"}));
    }
    request.body.type = BodyType::File;
    request.body.binary_path = "/some/file";
    request.headers.clear();
    // Once the File body has a path, it sends the octet-stream type.
    EXPECT_EQ(build_header_lines(request, {}, nullptr), Lines{"Content-Type: application/octet-stream"});
}

// A name with an empty or blank value is written so that libcurl sends it empty.
TEST(BuildHeaderLines, EmptyValues)
{
    Request request = make_request(HttpMethod::Get, "http://h/");
    request.headers = {header_row("X-Empty", ""), header_row("X-Blank", " \t "), header_row("", ""), header_row("X-A", " a")};
    Authorization auth;
    auth.type = AuthType::ApiKey;
    auth.api_key_key.set("X-Key");
    // An empty or blank value is written as "Name;", a value is kept after ": " with its own
    // leading space ("X-A:  a"), an empty name with an empty value gives ": ", and an empty key
    // value gives "X-Key;".
    EXPECT_EQ(build_header_lines(request, auth, nullptr), (Lines{"X-Empty;", "X-Blank;", ": ", "X-A:  a", "X-Key;"}));
}

// A file that cannot be sent, of a File body or of a Form body (after a field and a file that
// can), ends the build with the same text before any transfer exists: nothing can reach the
// server. A named pipe is refused without waiting for a writer.
TEST(BuildTransfer, BodyFilesThatCannotBeSent)
{
    test::LogCapture log;
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::string folder = temp;
    // The process id in each name keeps runs of the test in parallel from sharing files.
    const std::string good = temp / (std::to_string(::getpid()) + "-good.txt");
    { std::FILE* f = std::fopen(good.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fputs("good", f); std::fclose(f); }
    const std::string pipe_path = temp / (std::to_string(::getpid()) + "-pipe.bin");
    test::NamedPipe pipe(pipe_path);
    ASSERT_TRUE(pipe.made());
    const std::string locked = temp / (std::to_string(::getpid()) + "-no-access.bin");
    { std::FILE* f = std::fopen(locked.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
    // Removing every permission makes the open fail for any user but root, which the case list
    // below allows for.
    std::filesystem::permissions(locked, std::filesystem::perms::none);

    struct Case {
        std::string path, text, logged;
    };
    // An empty logged text means the case is not checked against the log.
    std::vector<Case> cases = {
        {"/nonexistent/tarnwick-body.bin", "File \"/nonexistent/tarnwick-body.bin\" specified in the body doesn't exist", ""},
        {folder, "\"" + folder + "\" specified in the body is a folder, not a file", "Failed to open \"" + folder + "\": EISDIR"},
        {pipe_path, "\"" + pipe_path + "\" specified in the body is not a regular file",
         "Failed to open \"" + pipe_path + "\": not a regular file"},
    };
    // Root reads every file; the permission text by itself is in BodyFileFailureText.
    if (::geteuid() != 0) cases.push_back({locked, "Tarnwick lacks the permissions to access \"" + locked + "\"", ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Request file = make_request(HttpMethod::Post, "http://127.0.0.1:1/");
        file.body.type = BodyType::File;
        file.body.binary_path = c.path;
        Request form = make_request(HttpMethod::Post, "http://127.0.0.1:1/");
        form.body.type = BodyType::Form;
        // The form opens a text field and a good file first, so the failing path is reached only
        // after other parts were taken.
        form.body.structured = {form_field("text", "v"), form_field("first", "", {good}), form_field("second", "", {good, c.path})};
        for (const Request* request : {&file, &form}) {
            log.clear();
            TransferBuild build;
            // The build runs inside the pipe's check, so a build that opened the pipe and waited
            // for a writer would fail the expectation instead of hanging.
            EXPECT_TRUE(pipe.returns_without_writer([&] { build = build_transfer(*request, nullptr, {}); }));
            EXPECT_EQ(build.transfer, nullptr);
            EXPECT_EQ(build.error, c.text);
            if (!c.logged.empty()) {
                EXPECT_TRUE(log.contains(logging::Level::Error, c.logged));
            }
        }
    }

    // The files of a disabled field are not sent, and an empty path adds no part: neither stops
    // the form.
    Request form = make_request(HttpMethod::Post, "http://127.0.0.1:1/");
    form.body.type = BodyType::Form;
    form.body.structured = {form_field("off", "", {"/nonexistent/tarnwick-body.bin"}), form_field("file", "", {good})};
    form.body.structured[0].disabled = true;
    form.body.structured[1].file_paths.insert(form.body.structured[1].file_paths.begin(), "");
    // The disabled field's missing file and the empty path are both skipped, so the form builds.
    const TransferBuild build = build_transfer(form, nullptr, {});
    EXPECT_NE(build.transfer, nullptr) << build.error;
    std::filesystem::remove(good);
    std::filesystem::remove(locked);
}

// A body file that is checked at the build and then replaced by a named pipe (another user can do
// that to a file in a shared folder) is sent as it was checked: the pipe is never opened, which
// would hold the worker, and every transfer after it, until a writer came.
TEST(BuildTransfer, BodyFileReplacedByANamedPipeAfterTheBuild)
{
    // The loopback server records what it receives, and the harness runs a worker whose
    // completions the test waits for.
    test::LoopbackServer server;
    test::WorkerHarness harness;
    const std::string path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-replaced.txt");
    for (const BodyType type : {BodyType::File, BodyType::Form}) {
        SCOPED_TRACE(type == BodyType::File ? "File body" : "Form body");
        { std::FILE* f = std::fopen(path.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fputs("as checked", f); std::fclose(f); }
        Request request = make_request(HttpMethod::Post, server.url("/echo"));
        request.body.type = type;
        request.body.binary_path = path;
        // Both the binary path and the form field are set, so the same request is valid whichever
        // body type the loop picks.
        request.body.structured = {form_field("upload", "", {path})};
        TransferBuild build = build_transfer(request, nullptr, {});
        ASSERT_NE(build.transfer, nullptr) << build.error;

        // The checked file is swapped for a named pipe only after build_transfer returned, so the
        // swap happens between the check and the send.
        std::filesystem::remove(path);
        test::NamedPipe pipe(path);
        ASSERT_TRUE(pipe.made());
        const std::uint64_t serial = harness.worker.start(request.id, std::move(build.transfer));
        std::optional<Completion> completion;
        // The wait is bounded at 30 seconds and sits inside the pipe's check, so a send that
        // opened the pipe would show up as a failure.
        EXPECT_TRUE(pipe.returns_without_writer([&] { completion = harness.wait(serial, std::chrono::seconds(30)); }));
        ASSERT_TRUE(completion.has_value());
        EXPECT_EQ(completion->status, RequestStatus::Success) << completion->body.view();
        // The server's last request holding the original text shows the body came from the file as
        // it was checked.
        EXPECT_NE(server.requests().back().body.find("as checked"), std::string::npos) << server.requests().back().body;
    }
}

// The text for a body file that cannot be opened, by the error of its open.
TEST(BodyFileFailureText, ByErrno)
{
    test::LogCapture log;
    const std::string path = "/somewhere/body.bin";
    EXPECT_EQ(body_file_failure_text(ENOENT, path), "File \"/somewhere/body.bin\" specified in the body doesn't exist");
    EXPECT_EQ(body_file_failure_text(EACCES, path), "Tarnwick lacks the permissions to access \"/somewhere/body.bin\"");
    EXPECT_EQ(body_file_failure_text(EPERM, path), "Tarnwick lacks the permissions to access \"/somewhere/body.bin\"");
    // Missing files and permission errors have plain texts and write nothing to the log.
    EXPECT_TRUE(log.empty());
    // The others name their cause, and are logged.
    EXPECT_EQ(body_file_failure_text(EIO, path),
              "File \"/somewhere/body.bin\" specified in the body cannot be opened: " + std::string(std::strerror(EIO)));
    EXPECT_TRUE(log.contains(logging::Level::Error, "Failed to open \"/somewhere/body.bin\": EIO"));
    // A zero error code stands for a target that opened but is not a regular file; it is logged
    // like other failures.
    EXPECT_EQ(body_file_failure_text(0, path), "\"/somewhere/body.bin\" specified in the body is not a regular file");
    EXPECT_TRUE(log.contains(logging::Level::Error, "Failed to open \"/somewhere/body.bin\": not a regular file"));
    EXPECT_EQ(body_file_failure_text(EISDIR, path), "\"/somewhere/body.bin\" specified in the body is a folder, not a file");
}

// A form of more files than the process may hold open names that cause: here 300 files under a
// limit of 256 open descriptors, in a child process whose limit is lowered.
TEST(BuildTransfer, FormOfMoreFilesThanMayBeOpen)
{
    // The 300 files live in one folder so a single remove_all cleans them up.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-many-files");
    std::filesystem::create_directories(folder);
    Request form = make_request(HttpMethod::Post, "http://127.0.0.1:1/");
    form.body.type = BodyType::Form;
    form.body.structured = {form_field("files", "", {})};
    form.body.structured[0].is_file = true;
    for (int i = 0; i < 300; ++i) {
        const std::string path = folder / ("f" + std::to_string(i) + ".txt");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        form.body.structured[0].file_paths.push_back(path);
    }
    // Lowering the descriptor limit in a child keeps the test process itself at its own limit; the
    // child reports its result as a string.
    const std::string report = test::report_of_child([&] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("no limit read");
        limit.rlim_cur = 256;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("no limit set");
        const TransferBuild build = build_transfer(form, nullptr, {});
        // A successful build reports "built", which the checks below treat as a failure.
        return build.transfer ? std::string("built") : build.error;
    });
    std::filesystem::remove_all(folder);
    // The text starts by naming one of the form's files, then gives the cause with the limit of
    // 256.
    EXPECT_TRUE(report.starts_with("File \"" + folder.string() + "/f")) << report;
    EXPECT_NE(report.find("cannot be opened: too many files are open at once (the limit is 256). A form keeps each of its "
                          "files open while it is sent: send fewer files at a time."),
              std::string::npos)
        << report;
}

TEST(BuildTransfer, NegativeTimeoutIsNoTimeout)
{
    test::LogCapture log;
    // The options passed here carry -5 as the timeout; the build still succeeds and logs a
    // warning.
    const TransferBuild build = build_transfer(make_request(HttpMethod::Get, "http://127.0.0.1:1/"), nullptr, {-5, false});
    EXPECT_NE(build.transfer, nullptr);
    EXPECT_TRUE(log.contains(logging::Level::Warning, "Negative request timeout read as no timeout: -5"));
}


// A request marked as having no authorization sends none, whatever its collection or a folder
// above it sets, and keeps its own Authorization and query rows as typed.
TEST(BuildTransfer, NoAuthorizationBelowAuthorizedParents)
{
    const auto api_key = [](ApiKeyAddTo where) {
        Authorization auth;
        auth.type = AuthType::ApiKey;
        auth.api_key_key.set("key");
        auth.api_key_value.set("secret");
        auth.api_key_add_to = where;
        return auth;
    };
    Authorization basic;
    basic.type = AuthType::Basic;
    basic.basic_username.set("user");
    basic.basic_password.set("pw");
    Authorization bearer;
    bearer.type = AuthType::Token;
    bearer.bearer_token.set("coll-tok");
    // Four kinds of parent authorization, each tried on the collection and on a folder below it.
    const std::pair<const char*, Authorization> parents[] = {
        {"Basic", basic}, {"bearer", bearer}, {"API key in a header", api_key(ApiKeyAddTo::Header)},
        {"API key in the query", api_key(ApiKeyAddTo::QueryParam)}};
    for (const auto& [name, parent_auth] : parents) {
        for (const bool on_the_collection : {true, false}) {
            SCOPED_TRACE(std::string(name) + (on_the_collection ? " on the collection" : " on a folder"));
            Collection root, folder;
            folder.parent = &root;
            (on_the_collection ? root : folder).auth = parent_auth;
            Request request = make_request(HttpMethod::Get, "http://h/login");
            request.collection = &folder;
            request.headers = {header_row("X-Other", "1")};
            request.query_params = {query_row("q", "1")};
            // What the parent sends, to show that it would reach the request.
            const Authorization inherited = authorization_for_send(request, nullptr);
            EXPECT_EQ(inherited, parent_auth);
            const bool sends = build_header_lines(request, inherited, nullptr).size() > 1 ||
                               build_final_url(request, inherited, nullptr) != "http://h/login?q=1";
            EXPECT_TRUE(sends);

            // The request's own no-authorization value stops the inherited one from being used.
            request.auth = no_authorization();
            const Authorization none = authorization_for_send(request, nullptr);
            EXPECT_EQ(build_header_lines(request, none, nullptr), (Lines{"X-Other: 1"}));
            EXPECT_EQ(build_final_url(request, none, nullptr), "http://h/login?q=1");
            // Rows of its own go out as typed, as they do with no authorization in Postman.
            request.headers = {header_row("Authorization", "mine"), header_row("key", "row"), header_row("", "empty key")};
            request.query_params = {query_row("key", "row"), query_row("", "x")};
            // With no authorization, the user's Authorization and "key" rows go out as typed, and
            // a header with an empty name still goes out.
            EXPECT_EQ(build_header_lines(request, none, nullptr), (Lines{"Authorization: mine", "key: row", ": empty key"}));
            // In the query the row with an empty name is dropped, leaving only "key=row".
            EXPECT_EQ(build_final_url(request, none, nullptr), "http://h/login?key=row");
        }
    }
}

}  // namespace
}  // namespace tarnwick
