// JSON pretty-printing of response bodies, and the whole processing of a finished response.
#include "net/response_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

using namespace tarnwick;

namespace {

std::optional<std::string> pretty(std::string_view text)
{
    // The marker must be gone after a failure: prettify_json clears its output when the text is
    // unbalanced.
    std::string out = "previous";
    if (!prettify_json(text, true, out)) {
        EXPECT_TRUE(out.empty()) << text;
        return std::nullopt;
    }
    return out;
}

// Whether an executable of that name is on the PATH.
bool on_path(const std::string& name)
{
    // An unset PATH is treated as empty, so nothing is found.
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        // Each entry runs up to the next colon, or to the end for the last entry. An empty entry
        // means the current directory.
        const std::size_t colon = std::min(folders.find(':'), folders.size());
        const std::string folder(folders.substr(0, colon));
        if (::access(((folder.empty() ? std::string(".") : folder) + "/" + name).c_str(), X_OK) == 0) return true;
        // The min keeps the last entry, whose colon index equals the size, from removing past the
        // end.
        folders.remove_prefix(std::min(colon + 1, folders.size()));
    }
    return false;
}

// Python's own pretty-printer, as a reference for documents that suit it: one run for all of
// them, each result followed by a line holding a zero byte. Nothing when python3 is missing; a
// failed run fails the test.
std::optional<std::vector<std::string>> python_pretty(const std::vector<std::string>& documents)
{
    if (!on_path("python3")) return std::nullopt;
    // The folder name includes the process id, so concurrent test processes use separate folders.
    // The folder is removed after the run.
    const auto folder = std::filesystem::temp_directory_path() / ("tarnwick_pretty_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // For each file argument, the script prints json.dumps with indent=2 and ensure_ascii=False,
    // then a newline and a zero byte. print adds another newline, so each result ends in "\n\0\n".
    // PYTHONIOENCODING makes non-ASCII characters come back as UTF-8 bytes, comparable with ours.
    std::string command = "PYTHONIOENCODING=utf-8 python3 -c 'import json,sys\n"
                          "for p in sys.argv[1:]: print(json.dumps(json.load(open(p, encoding=\"utf-8\")), "
                          "indent=2, ensure_ascii=False) + \"\\n\\0\")'";
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const auto path = folder / (std::to_string(i) + ".json");
        // The files are written in binary mode so the documents reach python byte for byte.
        std::ofstream(path, std::ios::binary) << documents[i];
        command += " " + path.string();
    }
    const auto errors = folder / "errors.txt";
    // stderr goes to a file, which is read back to explain a failed run.
    command += " 2>" + errors.string();
    std::string out;
    int status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        // pclose returns the child's wait status, which is 0 only for a normal exit with code 0.
        status = ::pclose(pipe);
    }
    std::stringstream error_text;
    error_text << std::ifstream(errors).rdbuf();
    std::filesystem::remove_all(folder);
    std::vector<std::string> results;
    // The separator needs an explicit length because it contains a zero byte.
    const std::string separator("\n\0\n", 3);
    // Each result is the text before a separator. Anything after the last separator is dropped.
    for (std::size_t at = 0, end; (end = out.find(separator, at)) != std::string::npos; at = end + 3)
        results.push_back(out.substr(at, end - at));
    EXPECT_EQ(status, 0) << "python3 failed: " << error_text.str();
    EXPECT_EQ(results.size(), documents.size()) << out;
    // The results are returned even when the count is wrong; the caller's comparison then fails
    // too.
    return results;
}

}  // namespace

// Output is indented by two spaces with "key": value pairs. Empty containers stay {} or [] even
// with blanks inside. Blanks outside strings vanish, including Unicode ones around the text.
// Strings, numbers and literals are copied verbatim, and nothing is validated. In the "[1]]" case,
// the extra closer is printed on its own line.
TEST(PrettifyJson, LaysOutObjectsAndArrays)
{
    struct Case {
        std::string text;
        std::string pretty;
    };
    const Case cases[] = {
        {R"({"a":[1,2],"b":{}})", "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}"},
        {"{}", "{}"},
        {"[]", "[]"},
        {"[ \n\t ]", "[]"},
        {"{\r\n}", "{}"},
        {"[{},[],{ }]", "[\n  {},\n  [],\n  {}\n]"},
        {R"([[[1]]])", "[\n  [\n    [\n      1\n    ]\n  ]\n]"},
        {" \t\n{\"a\" :  1 }\r\n ", "{\n  \"a\": 1\n}"},
        {"\xC2\xA0[1]\xE3\x80\x80", "[\n  1\n]"},  // Unicode white space around the text
        {"42", "42"},
        {R"("just a string")", R"("just a string")"},
        // String contents pass untouched: escapes as written, punctuation and blanks inside.
        {R"({"k":"a \"b\" \\ \u00e9 \/ \n","p":", : { } [ ]  "})",
         "{\n  \"k\": \"a \\\"b\\\" \\\\ \\u00e9 \\/ \\n\",\n  \"p\": \", : { } [ ]  \"\n}"},
        {R"(["\\",1])", "[\n  \"\\\\\",\n  1\n]"},
        // Numbers and literals are kept as written.
        {"[1.0e+10,-0.000,1E400,0x1F,true,null,NaN]",
         "[\n  1.0e+10,\n  -0.000,\n  1E400,\n  0x1F,\n  true,\n  null,\n  NaN\n]"},
        {"[1 2]", "[\n  12\n]"},  // not validated: blanks simply go
        {"[1]]", "[\n  1\n]\n]"},  // a closer without an opener holds the depth at 0
    };
    for (const auto& c : cases) EXPECT_EQ(pretty(c.text), c.pretty) << c.text;
}

TEST(PrettifyJson, UnbalancedTextGivesNoPrettyText)
{
    // Each text here is unbalanced: a string without its closing quote (including one ending in an
    // escaped backslash or quote), or a container left open.
    for (const char* text : {R"({"a":"abc)", R"({"a":[1,2])", R"(["abc\)", R"(["abc\")", "[", "{\"a\":{}"})
        EXPECT_EQ(pretty(text), std::nullopt) << text;
}

TEST(PrettifyJson, LeavesTheOutputAloneWhenNotJsonOrBlank)
{
    std::string out = "kept";
    // With the JSON flag false, the function declines without touching the output.
    EXPECT_FALSE(prettify_json("{\"a\":1}", false, out));
    EXPECT_EQ(out, "kept");
    // Text that holds only blanks also returns false. Unlike unbalanced text, it leaves the output
    // as it was.
    EXPECT_FALSE(prettify_json(" \n\t\xE2\x80\xA8", true, out));
    EXPECT_EQ(out, "kept");
}

TEST(PrettifyJson, OutputIsCappedAtEightTimesTheTextPlusOneMebibyte)
{
    // 40 KB of nesting would print to some 800 MB.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    // The input is 40,000 bytes, so the cap is 8 × 40,000 + 1,048,576 = 1,368,576 bytes, far below
    // what this nesting prints.
    EXPECT_EQ(pretty(deep), std::nullopt);

    // d nested empty arrays print to exactly 2 d^2 bytes. With d = 732 and 1,420 trailing
    // blanks the cap, 8 x 2,884 + 1 MiB, equals that size; one blank less puts it 8 bytes below.
    const std::size_t d = 732;
    const std::string nest = std::string(d, '[') + std::string(d, ']');
    // Trailing blanks are dropped from the output, so they raise the cap without changing the
    // printed size. Passing at equality shows the cap is inclusive.
    const auto at_cap = pretty(nest + std::string(1420, ' '));
    ASSERT_TRUE(at_cap);
    EXPECT_EQ(at_cap->size(), 2 * d * d);
    EXPECT_EQ(at_cap->size(), 8 * (2 * d + 1420) + (1u << 20));
    EXPECT_EQ(pretty(nest + std::string(1419, ' ')), std::nullopt);
}

TEST(PrettifyJson, MatchesPythonAndIsStable)
{
    const std::vector<std::string> documents = {
        R"({"a":[1,2],"b":{}})",
        "[]",
        R"({"name":"Zoë 東京 😀","list":[true,false,null,-1.5,0,1e+100,123456789012345678901234567890],)"
        R"("nested":{"x":[[],{}],"y":[{"z":[1,[2,[3]]]}]}})",
        R"("top-level string")",
        R"([[1,2],[3,{"k":"v, with: punctuation {and} [brackets]  "}],""])",
        "  {\n \"a\" : [ 1 , 2 ] ,\"b\":{ } , \"c\":\t[ ] }  \n",
    };
    std::vector<std::string> ours;
    for (const auto& document : documents) {
        const auto printed = pretty(document);
        ASSERT_TRUE(printed) << document;
        // Printing the pretty text again must return it unchanged.
        EXPECT_EQ(pretty(*printed), printed) << document;  // printing the pretty text changes nothing
        ours.push_back(*printed);
    }
    const auto reference = python_pretty(documents);
    // The skip comes after our own checks have already run, so only the comparison with python is
    // lost.
    if (!reference) GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(ours, *reference);
}

namespace {
// Content-Type is added only when the value is non-empty, so an empty value exercises sniffing.
// Content-Length always matches the body.
Response response_with(std::string content_type, std::string body)
{
    Response response;
    if (!content_type.empty()) response.headers.push_back({"content-type", std::move(content_type)});
    response.headers.push_back({"content-length", std::to_string(body.size())});
    response.data = std::move(body);
    return response;
}
const std::string e_acute = "\xC3\xA9";
}  // namespace

TEST(ProcessResponseBody, JsonWithEscapesKeepsBothForms)
{
    // The mixed-case type with a parameter still counts as JSON.
    auto response = response_with("Application/JSON; charset=UTF-8", R"({"a":"\u00e9","b":["\u00e9"]})");
    response.show_escaped_unicode = true;
    // The escapes are decoded into data, and the decoded text is prettified into pretty_data. The
    // original body is kept in raw_data, and show_escaped_unicode is reset. raw_pretty_data waits
    // until it is asked for.
    process_response_body(response);
    EXPECT_TRUE(response.has_escaped_unicode);
    EXPECT_FALSE(response.show_escaped_unicode);
    EXPECT_EQ(response.data, R"({"a":")" + e_acute + R"(","b":[")" + e_acute + R"("]})");
    EXPECT_EQ(response.pretty_data, "{\n  \"a\": \"" + e_acute + "\",\n  \"b\": [\n    \"" + e_acute + "\"\n  ]\n}");
    EXPECT_EQ(response.raw_data, R"({"a":"\u00e9","b":["\u00e9"]})");
    EXPECT_TRUE(response.raw_pretty_data.empty());

    // Showing the undecoded text computes its pretty form when it is first needed.
    ensure_raw_pretty_data(response);
    EXPECT_EQ(response.raw_pretty_data, "{\n  \"a\": \"\\u00e9\",\n  \"b\": [\n    \"\\u00e9\"\n  ]\n}");

    auto plain = response_with("application/json", R"({"a":1})");
    process_response_body(plain);
    // raw_data is set without has_escaped_unicode. The empty result shows that the flag, not
    // raw_data, decides whether a raw pretty form is made.
    plain.raw_data = "[1]";  // not from decoding: nothing to show
    ensure_raw_pretty_data(plain);
    EXPECT_TRUE(plain.raw_pretty_data.empty());
}

TEST(ProcessResponseBody, EachKindOfBody)
{
    struct Case {
        const char* name;
        std::string content_type;
        std::string body;
        std::string data, pretty, raw;
    };
    // PNG-like bytes with a zero, followed by two valid escapes. Sniffing calls it binary, so the
    // escapes are never decoded.
    const std::string binary = std::string("\x89PNG\0", 5) + R"(\u00e9\u00e9)";
    const Case cases[] = {
        {"JSON without escapes", "application/json", R"({"a":1})", R"({"a":1})", "{\n  \"a\": 1\n}", ""},
        {"problem+json", "application/problem+json", "[]", "[]", "[]", ""},
        {"JSON cut off in a string", "application/json", R"({"a":"b)", R"({"a":"b)", "", ""},
        {"XML decodes but never prints", "application/xml", R"(<a>\u00e9\u00e9</a>)", "<a>" + e_acute + e_acute + "</a>",
         "", R"(<a>\u00e9\u00e9</a>)"},
        {"plain text keeps the wide forms", "text/plain", R"(\u1F600 \u1F600)", "\xF0\x9F\x98\x80 \xF0\x9F\x98\x80",
         "", R"(\u1F600 \u1F600)"},
        {"sniffed text without Content-Type", "", R"({"a":"\u00e9\u00e9"})", R"({"a":")" + e_acute + e_acute + "\"}",
         "", R"({"a":"\u00e9\u00e9"})"},
        {"binary body is left alone", "image/png", binary, binary, "", ""},
        {"one byte", "text/plain", "x", "x", "", ""},
        {"empty", "application/json", "", "", "", ""},
    };
    for (const auto& c : cases) {
        auto response = response_with(c.content_type, c.body);
        // The fields start out stale and the flag starts set, so the checks show that every
        // derived field is reset on each call.
        response.pretty_data = response.raw_data = response.raw_pretty_data = "stale";
        response.has_escaped_unicode = true;
        process_response_body(response);
        EXPECT_EQ(response.data, c.data) << c.name;
        EXPECT_EQ(response.pretty_data, c.pretty) << c.name;
        EXPECT_EQ(response.raw_data, c.raw) << c.name;
        // The flag must be set exactly when the undecoded body was kept.
        EXPECT_EQ(response.has_escaped_unicode, !c.raw.empty()) << c.name;
        EXPECT_TRUE(response.raw_pretty_data.empty()) << c.name;  // none of these prints a raw text
    }
}
