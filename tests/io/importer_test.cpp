// Import files: recognition, the typed reading and the records built, with the real files
// written by Postman, Insomnia and their users.
#include "io/exporter.h"
#include "io_test_support.h"
#include "store/workspaces_json.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

std::string postman(const std::string& items)
{
    // Splices the item texts between the brackets of "item", so callers pass comma-separated
    // objects with no enclosing list; an empty string gives a collection with no items. The schema
    // string is the exact one that detection accepts (CollectionKinds shows that a trailing blank
    // already makes it Unknown).
    return R"({"info":{"name":"C","schema":")" + std::string(postman_v21_schema) + R"("},"item":[)" + items + "]}";
}

std::string insomnia(const std::string& resources)
{
    // Format 4 as a JSON integer and a source that begins with the accepted prefix;
    // CollectionKinds shows that 4.0, "4", 3 or a shortened prefix would each leave the document
    // Unknown.
    return R"({"_type":"export","__export_format":4,"__export_source":"insomnia.desktop.app:v9.2.0","resources":[)" +
           resources + "]}";
}

// The workspace that tests put first in their resources, joined to the rest by a leading comma;
// requests and groups attach to it through parentId "wrk".
const std::string insomnia_workspace = R"({"_id":"wrk","_type":"workspace","name":"W","parentId":null})";

// The only request of a one-request Postman collection.
const Request& only_request(const CollectionImport& run)
{
    // A non-fatal check, so the function goes on to return the fallback below and the caller's own
    // checks report the failure instead of the run crashing on a null root.
    EXPECT_NE(run.root, nullptr) << run.error;
    // A function-local static, so the returned reference outlives the call; it is const and shared
    // by every failing call, and its default field values make the caller's later checks fail.
    static const Request none;
    // Covers a missing root and also a root with zero requests or with two or more, so callers can
    // index the one request without checking again.
    if (!run.root || run.root->requests.size() != 1) {
        ADD_FAILURE() << "expected one request";
        return none;
    }
    // The reference points into the tree reached through run.root, so every caller keeps its
    // CollectionImport in a named variable for as long as it uses the request.
    return run.root->requests.front();
}

}  // namespace

// ---- Real files -----------------------------------------------------------------------

TEST(ImportRealFiles, CountsAndWarnings)
{
    // One row per fixture, with the counts that count_tree gives for its imported tree and the
    // number of warnings the import is expected to log.
    struct Case {
        const char* file;
        CollectionSchema kind;
        int folders;
        int requests;
        int path_params;
        int query_rows;
        // std::size_t, so that the comparison with the size of the warnings vector is between
        // unsigned values.
        std::size_t warnings;
    };
    const Case cases[] = {
        // 13 unsupported authorizations, the array src, the missing body file, graphql.
        {"postman_httpiness_conversion.postman_collection.json", CollectionSchema::PostmanV21, 5, 29, 0, 4, 16},
        {"postman_yaak_params.postman_collection.json", CollectionSchema::PostmanV21, 0, 1, 2, 3, 0},
        {"postman_codegen_basicCollection.postman_collection.json", CollectionSchema::PostmanV21, 0, 14, 0, 3, 1},
        {"insomnia_v4_slumber.json", CollectionSchema::InsomniaV4, 3, 12, 0, 0, 1},
        {"insomnia_v4_yaak_basic.json", CollectionSchema::InsomniaV4, 1, 1, 1, 1, 0},
    };
    // Every file goes through the same checks, so each assertion below is repeated per row.
    for (const auto& c : cases) {
        // Labels each failure with the fixture name, since the assertions inside the loop are the
        // same for every file.
        SCOPED_TRACE(c.file);
        // Constructing the CollectionImport does the whole import: every test here reads kind,
        // root, error and the warnings straight after construction.
        CollectionImport run(read_text(import_data(c.file)));
        EXPECT_EQ(run.kind, c.kind);
        // Fatal, so count_tree below is never given a null root; the error text explains why the
        // import gave none.
        ASSERT_NE(run.root, nullptr) << run.error;
        const TreeCounts counts = count_tree(*run.root);
        EXPECT_EQ(counts.folders, c.folders);
        EXPECT_EQ(counts.requests, c.requests);
        EXPECT_EQ(counts.path_params, c.path_params);
        EXPECT_EQ(counts.query_rows, c.query_rows);
        // Prints the whole list on a mismatch, so the failure shows which warnings are extra or
        // missing and not just the count.
        EXPECT_EQ(run.warnings().size(), c.warnings) << ::testing::PrintToString(run.warnings());
        // The report and the log carry the same list, so either one can be read to find what the
        // import said.
        EXPECT_EQ(run.report.warnings, run.warnings());
    }
}

TEST(ImportRealFiles, VersionTwoZeroWithByteOrderMarkIsUnknown)
{
    // A version 2.0.0 collection file that starts with a byte-order mark.
    CollectionImport run(read_text(import_data("postman_v200_newman_bom.postman_collection.json")));
    EXPECT_EQ(run.error, "");  // the byte-order mark is no parse error
    // Parsing succeeds but the schema is still rejected: CollectionKinds shows that the v2.0.0
    // schema URL alone already gives Unknown.
    EXPECT_EQ(run.kind, CollectionSchema::Unknown);
}

TEST(ImportRealFiles, PostmanConversionCollection)
{
    CollectionImport run(read_text(import_data("postman_httpiness_conversion.postman_collection.json")));
    ASSERT_NE(run.root, nullptr) << run.error;
    // The root collection takes its name from the document's info.name.
    EXPECT_EQ(run.root->name.view(), "postman-test-conversion-collection");
    // An empty folder stays a folder, with its own authorization.
    const Collection* empty = find_folder(*run.root, "Folder with authorization");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->requests.empty());
    // Folders chain their child folders from `first`; a null pointer here means this folder has no
    // subfolders as well as no requests.
    EXPECT_EQ(empty->first, nullptr);
    EXPECT_EQ(empty->auth.type, AuthType::Basic);
    EXPECT_EQ(empty->auth.basic_username.view(), "hello");
    EXPECT_EQ(empty->auth.basic_password.view(), "world");
    const Collection* supported = find_folder(*run.root, "Supported");
    ASSERT_NE(supported, nullptr);
    // Folders point up through `parent`, which is the link that the inherited authorization is
    // resolved along.
    EXPECT_EQ(supported->parent->name.view(), "Auth");
    // The request "Inherit" finds the API key of the folder above its own.
    EXPECT_EQ(supported->auth.type, AuthType::InheritFromParent);
    // The walk from "Supported" goes one step up to "Auth", whose API key is what the request
    // finally uses.
    EXPECT_EQ(supported->parent->auth.type, AuthType::ApiKey);
    EXPECT_EQ(supported->parent->auth.api_key_key.view(), "Inherit");
    EXPECT_EQ(supported->parent->auth.api_key_value.view(), "ThisIsInherited");
    // A request links to its folder through `collection`, which is the first step of that walk.
    EXPECT_EQ(find_request(*run.root, "Inherit")->collection, supported);

    const Request* basic = find_request(*run.root, "Basic");
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->auth.type, AuthType::Basic);
    EXPECT_EQ(basic->auth.basic_username.view(), "username");
    EXPECT_EQ(basic->auth.basic_password.view(), "password");
    const Request* query_key = find_request(*run.root, "ApiKey-Query");
    ASSERT_NE(query_key, nullptr);
    EXPECT_EQ(query_key->auth.type, AuthType::ApiKey);
    EXPECT_EQ(query_key->auth.api_key_key.view(), "Authorization");
    EXPECT_EQ(query_key->auth.api_key_value.view(), "{{AUTH_TOKEN}}");
    // An API key whose "in" is "query" becomes QueryParam; in RequestMappings, "cookie" falls back
    // to Header instead.
    EXPECT_EQ(query_key->auth.api_key_add_to, ApiKeyAddTo::QueryParam);
    // Template placeholders such as {{BEARER_TOKEN}} are kept as text; the import does not expand
    // them.
    EXPECT_EQ(find_request(*run.root, "Bearer")->auth.bearer_token.view(), "{{BEARER_TOKEN}}");

    const Request* url = find_request(*run.root, "URL");
    ASSERT_NE(url, nullptr);
    // The URL is stored without its query string, whose pairs become the four rows checked below.
    EXPECT_EQ(url->url.view(), "https://www.httpbin.oth/anything");
    ASSERT_EQ(url->query_params.size(), 4u);
    // Row values keep their templates unresolved, just as the URL does.
    EXPECT_EQ(url->query_params[1].value.view(), "{{value2}}");
    // The per-row disabled flag is carried over, so both a disabled row and an enabled one are
    // checked.
    EXPECT_TRUE(url->query_params[2].disabled);
    EXPECT_FALSE(url->query_params[3].disabled);

    const Request* headers = find_request(*run.root, "Headers");
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(headers->url.view(), "");  // no "url" at all
    ASSERT_EQ(headers->headers.size(), 5u);
    // Headers keep their disabled flag, in the same way that query rows do.
    EXPECT_TRUE(headers->headers[2].disabled);

    const Request* form = find_request(*run.root, "FormData");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->body.type, BodyType::Form);
    // All four form fields are kept, including the file fields whose source could not be used.
    ASSERT_EQ(form->body.structured.size(), 4u);
    EXPECT_EQ(form->body.structured[0].value.view(), "value1");
    // A field of file type stays a file field even when none of its sources is kept.
    EXPECT_TRUE(form->body.structured[1].is_file);
    EXPECT_TRUE(form->body.structured[1].file_paths.empty());  // src was a list
    // A "src" given as a single string becomes the one path, kept byte for byte, spaces included.
    EXPECT_EQ(form->body.structured[2].file_paths,
              std::vector<std::string>{"/Users/bogdannikolic/Desktop/New Collection.postman_collection6.json"});
    // A raw body whose options name the xml language becomes XML.
    EXPECT_EQ(find_request(*run.root, "Raw-XML")->body.type, BodyType::XML);
    // Raw text is kept as it is, with its newlines and the empty line in the middle.
    EXPECT_EQ(find_request(*run.root, "Raw-Text")->body.text, "Hello world\nLine1\nLine2\n\nLine3");
    const Request* binary = find_request(*run.root, "Binary");
    // The body kind stays File even though the file it names is gone.
    EXPECT_EQ(binary->body.type, BodyType::File);
    // The missing file leaves the path empty; RequestMappings shows the warning that names the
    // stat failure.
    EXPECT_EQ(binary->body.binary_path, "");
    // A body in graphql mode becomes None; that is one of the warnings counted for this file in
    // CountsAndWarnings.
    EXPECT_EQ(find_request(*run.root, "GraphQL")->body.type, BodyType::None);
}

TEST(ImportRealFiles, PostmanParamsFixture)
{
    CollectionImport run(read_text(import_data("postman_yaak_params.postman_collection.json")));
    const Request& request = only_request(run);
    // The URL keeps its :name placeholders, which are what the path parameters below are located
    // from.
    EXPECT_EQ(request.url.view(), "example.com/:foo/:bar");
    EXPECT_EQ(request.method, HttpMethod::Post);
    ASSERT_EQ(request.path_params.size(), 2u);
    // Indices are byte offsets into the URL: "example.com/" is 12 bytes long, so the colon of
    // ":foo" sits at 12.
    EXPECT_EQ(request.path_params.at("foo").indices.front().start, 12);
    ASSERT_EQ(request.query_params.size(), 3u);
    EXPECT_TRUE(request.query_params[0].disabled);
    EXPECT_EQ(request.query_params[2].key.view(), "");  // an empty key and a null value
    EXPECT_EQ(request.query_params[2].value.view(), "");
    // A bearer authorization maps to AuthType::Token, with the token kept in bearer_token.
    EXPECT_EQ(request.auth.type, AuthType::Token);
    EXPECT_EQ(request.auth.bearer_token.view(), "my-token");
    ASSERT_EQ(request.body.structured.size(), 1u);
    const FormField& field = request.body.structured.front();
    // The content type of a form field is kept with its letter case exactly as written.
    EXPECT_EQ(field.content_type.view(), "Custom/COntent");
    ASSERT_EQ(field.file_paths.size(), 1u);
    // Three escaped bytes in the file name must survive into the stored path unchanged; find only
    // checks that they are present somewhere in it.
    EXPECT_NE(field.file_paths.front().find("12.05.11\xE2\x80\xAFPM.png"), std::string::npos);
    // Every built request carries a hash computed from the run's hash and its finished fields, so
    // any field changed after the hash is taken would break this equality.
    EXPECT_EQ(request.modification_hash, compute_request_hash(run.hash, request));
}

TEST(ImportRealFiles, PostmanRawBodiesWithoutOptionsTakeTheKindOfTheirContentType)
{
    CollectionImport run(read_text(import_data("postman_codegen_basicCollection.postman_collection.json")));
    ASSERT_NE(run.root, nullptr) << run.error;
    // Each request lacks raw options, so its kind comes from its Content-Type header; a type with
    // no kind of its own, like the javascript one, falls back to Text.
    const std::pair<const char*, BodyType> kinds[] = {
        {"POST Raw Text", BodyType::Text},          {"POST json with raw", BodyType::JSON},
        {"POST javascript with raw", BodyType::Text}, {"POST text/xml with raw", BodyType::XML},
        {"POST text/html with raw", BodyType::HTML},  {"PUT Request", BodyType::Text},
    };
    // The row's name and expected kind are streamed into each failure message to tell the rows
    // apart.
    for (const auto& [name, kind] : kinds) {
        const Request* request = find_request(*run.root, name);
        // A fatal assertion in the loop ends the test at the first name that is not found, so the
        // pointer is never dereferenced while null.
        ASSERT_NE(request, nullptr) << name;
        EXPECT_EQ(request->body.type, kind) << name;
    }
}

TEST(ImportRealFiles, InsomniaSlumberExport)
{
    CollectionImport run(read_text(import_data("insomnia_v4_slumber.json")));
    ASSERT_NE(run.root, nullptr) << run.error;
    // The root takes the workspace's name.
    EXPECT_EQ(run.root->name.view(), "Scratch Pad");
    // The request listed before the workspace lands in it.
    ASSERT_EQ(run.root->requests.size(), 1u);
    // That one request's body has the url-encoded form kind.
    EXPECT_EQ(run.root->requests.front().body.type, BodyType::X_WWW_Form_Urlencoded);
    // The inner folder comes after the requests that use it and is still linked.
    const Collection* inner = find_folder(*run.root, "Inner Folder");
    ASSERT_NE(inner, nullptr);
    // The parent link is set even though the inner folder appears after its requests in the file.
    EXPECT_EQ(inner->parent->name.view(), "My Folder");
    // All four requests that name the inner folder as their parent end up in it.
    EXPECT_EQ(inner->requests.size(), 4u);

    const Request* text = find_request(*run.root, "With Text Body");
    EXPECT_EQ(text->body.type, BodyType::Text);
    // For a text body the text is stored as the body's text.
    EXPECT_EQ(text->body.text, "hello!");
    const Request* multipart = find_request(*run.root, "With Multipart Body");
    ASSERT_EQ(multipart->body.structured.size(), 2u);
    // The second multipart field is the file field.
    const FormField& image = multipart->body.structured[1];
    EXPECT_EQ(image.key.view(), "image");
    EXPECT_TRUE(image.is_file);
    ASSERT_EQ(image.file_paths.size(), 1u);
    // A file field keeps its path and has its value emptied.
    EXPECT_EQ(image.value.view(), "");
    const Request* basic = find_request(*run.root, "Basic Auth");
    EXPECT_EQ(basic->auth.type, AuthType::Basic);
    // Basic authorization keeps both its username and its password.
    EXPECT_EQ(basic->auth.basic_password.view(), "pass");
    // The unsupported digest type falls back to InheritFromParent; that fallback is the one
    // warning counted for this file.
    EXPECT_EQ(find_request(*run.root, "Digest Auth (Unsupported)")->auth.type, AuthType::InheritFromParent);
}

TEST(ImportRealFiles, InsomniaYaakExport)
{
    CollectionImport run(read_text(import_data("insomnia_v4_yaak_basic.json")));
    ASSERT_NE(run.root, nullptr) << run.error;
    const Request* request = find_request(*run.root, "New Request");
    ASSERT_NE(request, nullptr);
    // The URL keeps its template text, spaces inside the braces included.
    EXPECT_EQ(request->url.view(), "{{ _.BASE_URL }}/foo/:id");
    // The value of the path parameter comes from the request's pathParameters entry named "id".
    EXPECT_EQ(request->path_params.at("id").value.view(), "iii");
    ASSERT_EQ(request->query_params.size(), 1u);
    EXPECT_EQ(request->query_params[0].value.view(), "qqq");
    EXPECT_EQ(request->body.type, BodyType::Form);
    EXPECT_EQ(request->headers.size(), 3u);
    // The request sits in its group "Top Level", not in the workspace.
    EXPECT_EQ(request->collection->name.view(), "Top Level");
}

TEST(ImportRealFiles, PostmanEnvironments)
{
    struct Case {
        const char* file;
        const char* name;
        // The expected variables, in file order: name, value, and the enabled flag.
        std::vector<EnvironmentVariableField> variables;
    };
    // The second file has a variable name with a slash and one with a backslash; both keep those
    // characters as they are.
    const Case cases[] = {
        {"env_insomnia_fixture_basic.postman_environment.json", "Production Env",
         {{Text128("foo"), TextValue("production"), true}, {Text128("bar"), TextValue("hahah"), false}}},
        {"env_newman_bom.postman_environment.json", "Variable names with slashes",
         {{Text128("fo/o"), TextValue("alpha"), true}, {Text128("b\\ar"), TextValue("beta"), true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Environments have no single wrapper like CollectionImport, so each step is called in
        // order: parse, detect, typed reading, then import.
        json::Value document;
        std::string error;
        ASSERT_TRUE(parse_import_text(read_text(import_data(c.file)), document, error)) << error;
        // Fatal, so the typed reading is only tried on a document recognised as the Postman kind.
        ASSERT_EQ(detect_environment_schema(document), EnvironmentSchema::Postman);
        PostmanEnvironment typed;
        // The typed reading can fail on wrong member types, as WrongTypesFail shows, and it stops
        // the case here.
        ASSERT_TRUE(read_postman_environment(document, typed, error)) << error;
        ImportReport report;
        // The import returns the Environment itself; anything noteworthy goes into report.warnings
        // rather than into a failure result.
        const Environment environment = import_postman_environment(typed, report);
        EXPECT_TRUE(report.warnings.empty());
        EXPECT_EQ(environment.name.view(), c.name);
        EXPECT_EQ(environment.variables, c.variables);
        // Each imported environment is given a positive id.
        EXPECT_GT(environment.id, 0);
    }
}

// ---- Reading and recognising ------------------------------------------------------------

TEST(ImportFile, ReadFailuresAreNamed)
{
    // A fresh directory for the files created below.
    TempDir dir;
    std::string bytes;
    std::string error;
    // A path that does not exist fails with the name "Not_Exist".
    EXPECT_FALSE(read_import_file(dir.file("missing.json"), bytes, error));
    EXPECT_EQ(error, "Not_Exist");
    // The empty path is reported the same way as a missing file.
    EXPECT_FALSE(read_import_file("", bytes, error));
    EXPECT_EQ(error, "Not_Exist");
    // The directory itself gives "Is_Dir" rather than a failed read.
    EXPECT_FALSE(read_import_file(dir.path(), bytes, error));
    EXPECT_EQ(error, "Is_Dir");
    // Creates a FIFO, which a plain blocking open for reading would wait on until a writer
    // appeared.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(read_import_file(dir.file("pipe"), bytes, error));  // returns at once
    // Anything that is neither a directory nor a regular file is named "Not_Regular_File".
    EXPECT_EQ(error, "Not_Regular_File");
    // Over 64 MiB: refused by its size, without reading it.
    const std::string big = dir.file("big.json");
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate extends the empty file to one byte over the limit without writing any data, so
    // creating this oversized file costs almost nothing.
    ASSERT_EQ(::ftruncate(fd, max_import_file_size + 1), 0);
    ::close(fd);
    EXPECT_FALSE(read_import_file(big, bytes, error));
    // The file size alone makes the read fail with "File_Too_Large".
    EXPECT_EQ(error, "File_Too_Large");
}

TEST(ImportFile, ParseErrorNames)
{
    // Each text breaks the parser in one way; the second row shows that duplicate keys are found
    // inside nested objects, not only at the top level.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"a":1,"a":2})", "Duplicate_Object_Key"},
        {R"({"item":[{"x":1,"x":1}]})", "Duplicate_Object_Key"},
        {R"({"a":)", "EOF"},
        {R"({"a":"b)", "String_Not_Terminated"},
        {R"({"a":01})", "Invalid_Number"},
        {R"({"a":@})", "Illegal_Character"},
        {R"({"a":"\q"})", "Invalid_String"},
        {"{\"a\":\"\xFF\"}", "Invalid_Rune"},
        {R"({"a":1}})", "Unexpected_Token"},
        {R"({1:2})", "Expected_String_For_Object_Key"},
        {R"({"a" 1})", "Expected_Colon_After_Key"},
        {std::string(max_import_nesting + 1, '[') + std::string(max_import_nesting + 1, ']'), "Nesting_Too_Deep"},
    };
    // Every row must fail to parse, and the error must be exactly the given name.
    for (const auto& [text, name] : cases) {
        // Only the first 40 characters go into the trace, because the nesting row is thousands of
        // brackets long.
        SCOPED_TRACE(text.substr(0, 40));
        json::Value document;
        std::string error;
        EXPECT_FALSE(parse_import_text(text, document, error));
        EXPECT_EQ(error, name);
    }
}

TEST(ImportFile, CommentsAndLenientSyntaxImportAlike)
{
    // The same collection twice: once as strict JSON and once with line and block comments,
    // unquoted keys, single quotes and trailing commas.
    const std::string plain = postman(R"({"name":"R","request":{"method":"POST","url":"u"}})");
    const std::string commented = "// exported\n{/* block */info:{name:'C',schema:'" + std::string(postman_v21_schema) +
                                  "',},item:[{name:'R',request:{method:'POST',url:'u',},},],}";
    CollectionImport a(plain);
    CollectionImport b(commented);
    // Both forms must give a POST request, so the lenient syntax is parsed into the same document
    // as the strict one.
    EXPECT_EQ(only_request(a).method, HttpMethod::Post);
    EXPECT_EQ(only_request(b).method, HttpMethod::Post);
    // The single-quoted value comes through without its quotes.
    EXPECT_EQ(only_request(b).url.view(), "u");
}

TEST(ImportFile, CollectionKinds)
{
    const std::string schema(postman_v21_schema);
    // Recognition compares exactly: the schema string with a trailing blank, a 2.0.0 schema, a
    // non-object info, a format that is not the integer 4, a source whose prefix is short by one
    // letter, and a top-level list each give Unknown.
    const std::pair<std::string, CollectionSchema> cases[] = {
        {R"({"info":{"schema":")" + schema + R"("}})", CollectionSchema::PostmanV21},
        {R"({"info":{"schema":")" + schema + R"( "}})", CollectionSchema::Unknown},
        {R"({"info":{"schema":"https://schema.getpostman.com/json/collection/v2.0.0/collection.json"}})", CollectionSchema::Unknown},
        {R"({"info":"x"})", CollectionSchema::Unknown},
        {R"({"__export_format":4,"__export_source":"insomnia.desktop.app"})", CollectionSchema::InsomniaV4},
        {R"({"__export_format":4,"__export_source":"insomnia.desktop.app:v2023.5.8"})", CollectionSchema::InsomniaV4},
        {R"({"__export_format":4.0,"__export_source":"insomnia.desktop.app"})", CollectionSchema::Unknown},
        {R"({"__export_format":"4","__export_source":"insomnia.desktop.app"})", CollectionSchema::Unknown},
        {R"({"__export_format":4,"__export_source":"insomnia.desktop.ap"})", CollectionSchema::Unknown},
        {R"({"__export_format":3,"__export_source":"insomnia.desktop.app"})", CollectionSchema::Unknown},
        {R"([1,2])", CollectionSchema::Unknown},
    };
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        json::Value document;
        std::string error;
        // Every text here parses, so any failure in this loop lies in detection alone.
        ASSERT_TRUE(parse_import_text(text, document, error)) << error;
        // detect_collection_schema looks only at the parsed document; nothing is imported.
        EXPECT_EQ(detect_collection_schema(document), kind);
    }
}

// The typed reading takes the texts out of the parsed document (and lets go of what it has
// read), so the two are never both held whole: what is left of the document is small, and the
// typed document has every text.
TEST(ImportFile, TypedReadingTakesTheTextsOutOfTheDocument)
{
    // 100000 bytes, so whatever is left of the document after reading can be told apart from the
    // original by size alone.
    const std::string body(100000, 'b');
    // A collection with folder F holding request R, whose raw body is the long text.
    const std::string postman = R"({"info":{"name":"C","schema":")" + std::string(postman_v21_schema) +
                                R"("},"item":[{"name":"F","item":[{"name":"R","request":{"url":"http://h/","body":{"mode":"raw","raw":")" +
                                body + R"("}}}]}]})";
    // A workspace followed by a request whose text body is the long text; the workspace is
    // resource 0 and the request is resource 1.
    const std::string insomnia = R"({"__export_format":4,"__export_source":"insomnia.desktop.app","resources":[)"
                                 R"({"_id":"w","_type":"workspace","name":"W"},{"_id":"r","_type":"request","parentId":"w",)"
                                 R"("name":"R","url":"http://h/","body":{"mimeType":"text/plain","text":")" + body + R"("}}]})";
    const auto read_postman = [](json::Value& document, std::string& error) {
        PostmanCollection typed;
        // Success also requires that the raw body reached the typed collection whole: folder item
        // 0, its item 0, and the body that request holds.
        return read_postman_collection(document, typed, error) &&
               typed.items.at(0).items.at(0).request.body.value().raw.size() == 100000;
    };
    const auto read_insomnia = [](json::Value& document, std::string& error) {
        InsomniaV4Collection typed;
        // resources.at(1) is the request, because the workspace comes first in the text.
        return read_insomnia_v4_collection(document, typed, error) && typed.resources.at(1).body.text.size() == 100000;
    };
    // std::function lets the two differently typed lambdas share one array; the texts are bound by
    // reference to the locals above.
    const std::pair<const std::string&, std::function<bool(json::Value&, std::string&)>> cases[] = {
        {postman, read_postman},
        {insomnia, read_insomnia},
    };
    for (const auto& [text, read] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        json::Value document;
        std::string error;
        ASSERT_TRUE(parse_import_text(text, document, error)) << error;
        // Not fatal, so the size of what remains is still checked and reported when the reading
        // fails.
        EXPECT_TRUE(read(document, error)) << error;
        std::string left;
        // Serialises what the reading left in the document.
        json::Writer(left).value(document);
        // Under 1000 bytes left from a text of more than 100000 means the body text no longer sits
        // in the document.
        EXPECT_LT(left.size(), 1000u);
    }
}

TEST(ImportFile, EnvironmentKinds)
{
    // Both markers are required: _postman_exported_using may be null but must be present, and the
    // scope must be "environment"; the globals scope and a bare string are Unknown.
    const std::pair<std::string, EnvironmentSchema> cases[] = {
        {R"({"_postman_exported_using":null,"_postman_variable_scope":"environment"})", EnvironmentSchema::Postman},
        {R"({"_postman_variable_scope":"environment"})", EnvironmentSchema::Unknown},
        {R"({"_postman_exported_using":"x","_postman_variable_scope":"globals"})", EnvironmentSchema::Unknown},
        {R"("environment")", EnvironmentSchema::Unknown},
    };
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        json::Value document;
        std::string error;
        ASSERT_TRUE(parse_import_text(text, document, error)) << error;
        // Only recognition is checked here; none of these texts is read as an environment.
        EXPECT_EQ(detect_environment_schema(document), kind);
    }
}

// ---- Postman collections ----------------------------------------------------------------

TEST(ImportPostman, WrongTypesFailTheWholeReading)
{
    // Each message is the member's path from the document root, then what was expected and what
    // was found; item[0] leads every path because postman() wraps the item in the list.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"name":"R","request":{"header":[{"key":"a","value":5}]}})", "item[0].request.header[0].value: expected text, found a number"},
        {R"({"name":"R","request":{"method":1}})", "item[0].request.method: expected text, found a number"},
        {R"({"name":"R","request":{"url":{"host":7}}})", "item[0].request.url.host: expected text or a list of texts, found a number"},
        {R"({"name":"R","request":{"body":{"disabled":"no"}}})", "item[0].request.body.disabled: expected true or false, found text"},
        {R"({"name":"F","item":[{"name":3}]})", "item[0].item[0].name: expected text, found a number"},
        {R"({"name":"R","item":"x"})", "item[0].item: expected a list, found text"},
        {R"({"name":"R","request":5})", "item[0].request: expected text or an object, found a number"},
        {R"({"name":"R","request":{"url":[]}})", "item[0].request.url: expected text or an object, found a list"},
        {R"({"name":"R","request":{"body":{"formdata":[{"src":true}]}}})", "item[0].request.body.formdata[0].src: expected text or a list, found a boolean"},
        {R"({"name":"R","request":{"url":{"path":[1]}}})", "item[0].request.url.path[0]: expected text or an object, found a number"},
    };
    for (const auto& [item, message] : cases) {
        SCOPED_TRACE(item);
        // The item is wrapped into a complete collection, so only its own wrong-typed member can
        // fail the reading.
        CollectionImport run(postman(item));
        // One wrong type anywhere leaves no root at all, not a partial tree.
        EXPECT_EQ(run.root, nullptr);
        EXPECT_EQ(run.error, message);
        EXPECT_TRUE(run.warnings().empty());
        // The arena is empty, so nothing was built before the reading failed: the whole typed
        // reading finishes before any record is made.
        EXPECT_EQ(run.arena.size(), 0u);
    }
}

TEST(ImportPostman, ValuesOfAnyTypeWhereTheyAreNotUsedAsText)
{
    // Postman writes booleans into Basic lists and numbers into variables.
    CollectionImport run(R"({"info":{"name":"C","schema":")" + std::string(postman_v21_schema) +
                         R"("},"variable":[{"key":"n","value":5}],"item":[{"name":"R","request":{"auth":{"type":"basic",)"
                         R"("basic":[{"key":"showPassword","value":false},{"key":"username","value":"u"}]},)"
                         R"("url":{"raw":"h/:id","variable":[{"key":"id","value":7}]}}}]})");
    // Neither the boolean in the basic list nor the number in the collection variables fails the
    // reading, because neither is read as text.
    const Request& request = only_request(run);
    EXPECT_EQ(request.auth.type, AuthType::Basic);
    EXPECT_EQ(request.auth.basic_username.view(), "u");
    // The number 7 given for the path variable becomes the text "7".
    EXPECT_EQ(request.path_params.at("id").value.view(), "7");
}

TEST(ImportPostman, FoldersAndRequests)
{
    // R1 is a bare URL string, F1 and Empty are folders, R3 has a request and an empty item list,
    // and R4 has only a name.
    CollectionImport run(postman(R"({"name":"R1","request":"u1"},{"name":"F1","item":[{"name":"R2"}]},)"
                                 R"({"name":"Empty","item":[]},{"name":"R3","request":{},"item":[]},{"name":"R4"})"));
    ASSERT_NE(run.root, nullptr) << run.error;
    // Only items with a request, or with neither a request nor an item list, are requests; they
    // keep their document order.
    ASSERT_EQ(run.root->requests.size(), 3u);
    EXPECT_EQ(run.root->requests[0].name.view(), "R1");
    // The "request" member makes R3 a request even though it also has an empty item list.
    EXPECT_EQ(run.root->requests[1].name.view(), "R3");  // a request with an empty item list
    EXPECT_EQ(run.root->requests[2].name.view(), "R4");
    // Each root-level request links back to the root.
    for (const auto& request : run.root->requests) EXPECT_EQ(request.collection, run.root);
    ASSERT_NE(run.root->first, nullptr);
    EXPECT_EQ(run.root->first->name.view(), "F1");
    // A request inside a folder links to that folder, not to the root.
    EXPECT_EQ(run.root->first->requests.front().collection, run.root->first);
    ASSERT_NE(run.root->first->next, nullptr);
    // An item with an empty item list and no request is still a folder.
    EXPECT_EQ(run.root->first->next->name.view(), "Empty");  // an empty folder stays a folder
    // Child folders form a doubly linked list in document order: first and last at the parent,
    // next and prev between siblings.
    EXPECT_EQ(run.root->last, run.root->first->next);
    EXPECT_EQ(run.root->last->prev, run.root->first);
}

// The collection and its folders hold an authorization of their own, imported as a request's
// is, with the same warnings; requests that inherit find it.
TEST(ImportPostman, CollectionAndFolderAuthorization)
{
    // A bearer token on the collection; Keyed with an API key in the query, holding Basic, which
    // holds R1; Open with noauth; Odd with an unsupported type; Empty with bearer but no token;
    // and R0 at the root.
    const std::string text =
        R"({"info":{"name":"C","schema":")" + std::string(postman_v21_schema) + R"("},)"
        R"("auth":{"type":"bearer","bearer":[{"key":"token","value":"top","type":"string"}]},"item":[)"
        R"({"name":"Keyed","auth":{"type":"apikey","apikey":[{"key":"value","value":"V"},{"key":"key","value":"X-Key"},)"
        R"({"key":"in","value":"query"}]},"item":[{"name":"Basic","auth":{"type":"basic","basic":[{"key":"username","value":"u"},)"
        R"({"key":"password","value":"p"}]},"item":[{"name":"R1","request":{"method":"GET","url":"h"}}]}]},)"
        R"({"name":"Open","auth":{"type":"noauth"},"item":[]},)"
        R"({"name":"Odd","auth":{"type":"oauth2"},"item":[]},)"
        R"({"name":"Empty","auth":{"type":"bearer"},"item":[]},)"
        R"({"name":"R0","request":{"method":"GET","url":"h"}}]})";
    CollectionImport run(text);
    ASSERT_NE(run.root, nullptr) << run.error;
    // The collection's own "auth" becomes the root's authorization.
    EXPECT_EQ(run.root->auth.type, AuthType::Token);
    EXPECT_EQ(run.root->auth.bearer_token.view(), "top");
    const Collection* keyed = find_folder(*run.root, "Keyed");
    const Collection* basic = find_folder(*run.root, "Basic");
    ASSERT_TRUE(keyed && basic);
    EXPECT_EQ(keyed->auth.type, AuthType::ApiKey);
    EXPECT_EQ(keyed->auth.api_key_key.view(), "X-Key");
    EXPECT_EQ(keyed->auth.api_key_value.view(), "V");
    // "in":"query" maps to QueryParam, as it does for a request.
    EXPECT_EQ(keyed->auth.api_key_add_to, ApiKeyAddTo::QueryParam);
    EXPECT_EQ(basic->auth.type, AuthType::Basic);
    EXPECT_EQ(basic->auth.basic_username.view(), "u");
    EXPECT_EQ(basic->auth.basic_password.view(), "p");
    // noauth gives the explicit no-authorization state, not inheritance.
    EXPECT_TRUE(is_no_authorization(find_folder(*run.root, "Open")->auth));
    // An unsupported type falls back to InheritFromParent and warns.
    EXPECT_EQ(find_folder(*run.root, "Odd")->auth.type, AuthType::InheritFromParent);
    // A bearer with no token keeps the Token kind and warns.
    EXPECT_EQ(find_folder(*run.root, "Empty")->auth.type, AuthType::Token);
    // The requests keep inheriting: the walk up from each finds its folder's or the collection's.
    EXPECT_EQ(find_request(*run.root, "R1")->auth.type, AuthType::InheritFromParent);
    // R1 has no authorization of its own and links to Basic, so its walk upward finds Basic's
    // username and password first.
    EXPECT_EQ(find_request(*run.root, "R1")->collection, basic);
    // R0 sits at the root, so its walk ends at the collection's bearer token.
    EXPECT_EQ(find_request(*run.root, "R0")->collection, run.root);
    // The warnings name the folder as a collection, in the order the folders appear.
    EXPECT_EQ(run.warnings(), (std::vector<std::string>{
                                  "Unsupported auth type \"oauth2\" for collection \"Odd\". Setting auth to InheritFromParent",
                                  "Bearer auth with no token for collection \"Empty\"."}));
    EXPECT_EQ(run.report.warnings, run.warnings());

    // A folder's authorization of the wrong shape fails the reading as a request's does; an
    // "auth" beside a request is not the format's and is skipped.
    EXPECT_EQ(CollectionImport(postman(R"({"name":"F","auth":"x","item":[]})")).error, "item[0].auth: expected an object, found text");
    // The collection's own "auth" is checked in the same way and is named by the bare path "auth".
    EXPECT_EQ(CollectionImport(R"({"info":{"name":"C","schema":")" + std::string(postman_v21_schema) + R"("},"auth":[],"item":[]})").error,
              "auth: expected an object, found a list");
    CollectionImport beside(postman(R"({"name":"R","auth":"x","request":{"method":"GET"}})"));
    // The text "x" beside the request is not read at all, so the request keeps inheriting.
    EXPECT_EQ(only_request(beside).auth.type, AuthType::InheritFromParent);
}

TEST(ImportPostman, RequestMappings)
{
    // Each row gives an item, the one warning expected (or none) and the checks on the request
    // built.
    struct Case {
        const char* item;
        const char* warning;  // nullptr: none
        // A plain function pointer, which every captureless lambda below converts to.
        void (*check)(const Request&);
    };
    // Each row changes one thing in a single request and gives the one warning it must cause, or
    // none.
    const Case cases[] = {
        {R"({"name":"R","request":"{{base}}/x?a=1"})", nullptr,
         [](const Request& r) {
             // A request given as a bare string keeps its query inside the URL and makes no rows;
             // the method defaults to GET without any warning.
             EXPECT_EQ(r.url.view(), "{{base}}/x?a=1");
             EXPECT_TRUE(r.query_params.empty());
             EXPECT_EQ(r.method, HttpMethod::Get);
         }},
        {R"({"name":"R","request":{"method":"PATCH","url":{"raw":"{{base}}/u/:id/:id?x=1","variable":[{"key":"id","value":"7"}],)"
         R"("query":[{"key":"x","value":"1"},{"key":"y","disabled":true}]}}})",
         nullptr,
         [](const Request& r) {
             // From a URL object with "raw", the query part is cut off and the rows come from
             // "query" instead.
             EXPECT_EQ(r.url.view(), "{{base}}/u/:id/:id");
             EXPECT_EQ(r.method, HttpMethod::Patch);
             ASSERT_EQ(r.path_params.size(), 1u);
             EXPECT_EQ(r.path_params.at("id").value.view(), "7");
             // Both occurrences of ":id" get their own index, and they share the one value:
             // "{{base}}/u/" is 11 bytes, so the first ":id" spans 11 to 14 and the second 15 to
             // 18, with the end exclusive.
             EXPECT_EQ(r.path_params.at("id").indices, (std::vector<PathParamIndex>{{11, 14}, {15, 18}}));
             ASSERT_EQ(r.query_params.size(), 2u);
             EXPECT_EQ(r.query_params[1].key.view(), "y");
             EXPECT_TRUE(r.query_params[1].disabled);
         }},
        {R"({"name":"R","request":{"method":"GET","url":{"raw":"h/:id","variable":[{"key":"","id":"id","value":"v"},{"key":"id","value":"w"}]}}})",
         nullptr, [](const Request& r) { EXPECT_EQ(r.path_params.at("id").value.view(), "v"); }},
        {R"({"name":"R","request":{"method":"get"}})", "Unsupported method \"get\" for request \"R\". Setting method to GET",
         [](const Request& r) { EXPECT_EQ(r.method, HttpMethod::Get); }},
        {R"({"name":"R","request":{"method":"GET","auth":{"type":"basic","basic":[{"key":"password","value":"p"}]}}})", nullptr,
         [](const Request& r) {
             // A basic list holding only the password leaves the username empty, with no warning.
             EXPECT_EQ(r.auth.basic_username.view(), "");
             EXPECT_EQ(r.auth.basic_password.view(), "p");
         }},
        {R"({"name":"R","request":{"method":"GET","auth":{"type":"basic","basic":[]}}})",
         "Basic auth with no fields for request \"R\".", [](const Request& r) { EXPECT_EQ(r.auth.type, AuthType::Basic); }},
        {R"({"name":"R","request":{"method":"GET","auth":{"type":"bearer","bearer":[{"key":"token2","value":"t"}]}}})", nullptr,
         [](const Request& r) {
             // An entry whose key is not "token" still gives the token, and the prefix stays
             // empty, with no warning.
             EXPECT_EQ(r.auth.bearer_token.view(), "t");
             EXPECT_EQ(r.auth.bearer_prefix.view(), "");
         }},
        {R"({"name":"R","request":{"method":"GET","auth":{"type":"bearer"}}})", "Bearer auth with no token for request \"R\".",
         [](const Request& r) { EXPECT_EQ(r.auth.type, AuthType::Token); }},
        {R"({"name":"R","request":{"method":"GET","auth":{"type":"apikey","apikey":[{"key":"in","value":"cookie"},{"key":"key","value":"K"}]}}})",
         nullptr,
         [](const Request& r) {
             // In this format an API key with "in":"cookie" goes to a header silently; the v4
             // export format warns in the same case.
             EXPECT_EQ(r.auth.api_key_add_to, ApiKeyAddTo::Header);
             EXPECT_EQ(r.auth.api_key_key.view(), "K");
         }},
        {R"({"name":"R","request":{"method":"GET","auth":{"type":"noauth"}}})", nullptr,
         [](const Request& r) { EXPECT_TRUE(is_no_authorization(r.auth)); }},
        {R"({"name":"R","request":{"method":"GET","auth":{"type":""}}})",
         "Unsupported auth type \"\" for request \"R\". Setting auth to InheritFromParent",
         [](const Request& r) { EXPECT_EQ(r.auth.type, AuthType::InheritFromParent); }},
        {R"({"name":"R","request":{"method":"GET","body":{"mode":"raw","raw":"q","options":{"raw":{"language":"graphql"}}}}})",
         "Unsupported language for textual body \"graphql\" for request \"R\". Setting body type to text",
         [](const Request& r) {
             // The unsupported graphql language becomes a Text body with its raw text kept.
             EXPECT_EQ(r.body.type, BodyType::Text);
             EXPECT_EQ(r.body.text, "q");
         }},
        {R"({"name":"R","request":{"method":"GET","body":{"mode":"raw","raw":"<a/>","options":{"raw":{"language":"xml"}}}}})", nullptr,
         [](const Request& r) { EXPECT_EQ(r.body.type, BodyType::XML); }},
        {R"({"name":"R","request":{"method":"GET","body":{"mode":"formdata","formdata":[{"key":"f","type":"file","src":"postman-cloud:///1"}]}}})",
         "Can't import postman-cloud file for request \"R\" for form field with key \"f\"",
         [](const Request& r) { EXPECT_TRUE(r.body.structured.at(0).file_paths.empty()); }},
        {R"({"name":"R","request":{"method":"GET","body":{"mode":"formdata","formdata":[{"key":"f","type":"file","src":"/a","value":"v"},{"key":"t","value":"x","disabled":true}]}}})",
         nullptr,
         [](const Request& r) {
             // A field with "src" keeps that path and has its "value" emptied.
             EXPECT_EQ(r.body.structured.at(0).file_paths, std::vector<std::string>{"/a"});
             EXPECT_EQ(r.body.structured.at(0).value.view(), "");
             // Without file type the field is not a file, and its disabled flag is kept.
             EXPECT_FALSE(r.body.structured.at(1).is_file);
             EXPECT_TRUE(r.body.structured.at(1).disabled);
         }},
        {R"({"name":"R","request":{"method":"GET","body":{"mode":"urlencoded","urlencoded":[{"key":"a","value":"1"}]}}})", nullptr,
         [](const Request& r) {
             // urlencoded mode gives the url-encoded form kind, with its rows as the structured
             // fields.
             EXPECT_EQ(r.body.type, BodyType::X_WWW_Form_Urlencoded);
             EXPECT_EQ(r.body.structured.at(0).value.view(), "1");
         }},
        {R"({"name":"R","request":{"method":"GET","body":{"mode":"file","file":{"src":"/no/such/file"}}}})",
         "Failed to stat body file for request \"R\". Setting value to none. Reason: Not_Exist",
         [](const Request& r) {
             // The kind stays File while the path is emptied; the warning ends with the same name
             // that read_import_file gives for a missing path.
             EXPECT_EQ(r.body.type, BodyType::File);
             EXPECT_EQ(r.body.binary_path, "");
         }},
        {R"({"name":"R","request":{"method":"GET","body":{"mode":"file","file":{"src":"/"}}}})", nullptr,
         [](const Request& r) { EXPECT_EQ(r.body.binary_path, "/"); }},
        {R"({"name":"R","request":{"method":"GET","body":{"mode":"graphql"}}})",
         "Unsupported body type \"graphql\" for request \"R\". Setting body to none",
         [](const Request& r) { EXPECT_EQ(r.body.type, BodyType::None); }},
    };
    // Each row's item is wrapped into a whole collection, so every run has exactly one request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        CollectionImport run(postman(c.item));
        // only_request fails the row itself when the item did not become a single request.
        c.check(only_request(run));
        // A row with a warning expects exactly that one warning; a row without one expects an
        // empty list.
        if (c.warning)
            EXPECT_EQ(run.warnings(), std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(run.warnings().empty()) << ::testing::PrintToString(run.warnings());
    }
}

TEST(ImportPostman, UrlWithoutRawIsBuiltFromItsParts)
{
    // Collections generated from API descriptions give the url object's parts and no "raw".
    struct Case {
        const char* url;
        std::string_view expected;
        std::vector<std::string> row_keys;
    };
    // From parts: a host list is joined with dots, path segments with slashes (an object segment
    // gives its value and an empty one gives a trailing slash), then the protocol with "://", the
    // port with ":" and the hash with "#". When a query is given, neither it nor the hash joins
    // the URL, and a URL with only a query is empty.
    const Case cases[] = {
        {R"({"host":["{{baseUrl}}"],"path":["v1","charges",":id"],"query":[{"key":"expand","value":"x"},{"key":"limit","disabled":true}],)"
         R"("variable":[{"key":"id","value":"ch_1"}]})",
         "{{baseUrl}}/v1/charges/:id", {"expand", "limit"}},
        {R"({"protocol":"https","host":["api","example","com"],"port":"8443","path":"/v1/users","hash":"top"})",
         "https://api.example.com:8443/v1/users#top", {}},
        {R"({"protocol":"http","host":"localhost","path":"items/1"})", "http://localhost/items/1", {}},
        {R"({"raw":"","protocol":"https","host":["h"],"path":[{"type":"string","value":"a"},"b",""]})", "https://h/a/b/", {}},
        // A fragment after a query goes with the query, as it does from "raw".
        {R"({"host":["h"],"path":["a"],"query":[{"key":"q"}],"hash":"frag"})", "h/a", {"q"}},
        {R"({"host":["h"],"path":[]})", "h", {}},
        {R"({"query":[{"key":"a","value":"1"}]})", "", {"a"}},
        // Where "raw" is given, it alone makes the URL.
        {R"({"raw":"http://given/x?q=1#f","protocol":"https","host":["other"],"path":["y"],"query":[{"key":"q","value":"1"}]})",
         "http://given/x", {"q"}},
        {R"({"raw":"given#f","host":["other"]})", "given#f", {}},
    };
    // Each URL object goes into an otherwise identical GET request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        CollectionImport run(postman(std::string(R"({"name":"R","request":{"method":"GET","url":)") + c.url + "}}"));
        const Request& request = only_request(run);
        EXPECT_EQ(request.url.view(), c.expected);
        std::vector<std::string> row_keys;
        // The keys of the query rows in order, disabled rows included.
        for (const auto& row : request.query_params) row_keys.emplace_back(row.key.view());
        EXPECT_EQ(row_keys, c.row_keys);
        // Building the URL from its parts never warns.
        EXPECT_TRUE(run.warnings().empty()) << ::testing::PrintToString(run.warnings());
    }
    // The path parameters come from the built URL.
    const CollectionImport run(postman(std::string(R"({"name":"R","request":{"url":)") + cases[0].url + "}}"));
    // The first case's URL, rebuilt without a method, is used to locate its path parameters.
    const Request& request = only_request(run);
    ASSERT_EQ(request.path_params.count("id"), 1u);
    EXPECT_EQ(request.path_params.at("id").value.view(), "ch_1");
    // "{{baseUrl}}/v1/charges/" is 23 bytes, so ":id" spans 23 to 26.
    EXPECT_EQ(request.path_params.at("id").indices, (std::vector<PathParamIndex>{{23, 26}}));
}

TEST(ImportPostman, RawBodyWithoutLanguageTakesTheKindOfItsContentTypeRow)
{
    // The header key matches ignoring case and surrounding blanks; the media type ignores case and
    // parameters, and a +json or +xml suffix counts as JSON or XML. Disabled rows are skipped, the
    // first enabled Content-Type decides (so csv before json gives Text), and other headers such
    // as Accept are not looked at.
    const std::pair<std::string, BodyType> cases[] = {
        {R"([{"key":"Content-Type","value":"application/json"}])", BodyType::JSON},
        {R"([{"key":" content-type","value":"Application/Vnd.Api+JSON; charset=utf-8"}])", BodyType::JSON},
        {R"([{"key":"Content-Type","value":"application/json","disabled":true},{"key":"CONTENT-TYPE","value":"text/xml"}])", BodyType::XML},
        {R"([{"key":"Content-Type","value":"application/atom+xml"}])", BodyType::XML},
        {R"([{"key":"Content-Type","value":"text/html;charset=utf-8"}])", BodyType::HTML},
        {R"([{"key":"Content-Type","value":"text/csv"},{"key":"Content-Type","value":"application/json"}])", BodyType::Text},
        {R"([{"key":"Accept","value":"application/json"}])", BodyType::Text},
    };
    for (const auto& [headers, kind] : cases) {
        SCOPED_TRACE(headers);
        // A raw body with no options, so its headers alone choose its kind.
        CollectionImport run(postman(R"({"name":"R","request":{"method":"POST","header":)" + headers +
                                     R"(,"body":{"mode":"raw","raw":"x"}}})"));
        // The kind chosen from the Content-Type rows when no language is given.
        EXPECT_EQ(only_request(run).body.type, kind);
        // A language, even "text", is the body's kind whatever the rows say.
        CollectionImport text(postman(R"({"name":"R","request":{"method":"POST","header":)" + headers +
                                      R"(,"body":{"mode":"raw","raw":"x","options":{"raw":{"language":"text"}}}}})"));
        // With the language given, the rows are not consulted.
        EXPECT_EQ(only_request(text).body.type, BodyType::Text);
    }
}

// Values are kept whole up to their 64 KiB capacity (a long access token, a long URL); keys and
// names keep their own, and a cut never splits a character.
TEST(ImportPostman, LongValuesAreKeptWholeAndTextsCutAtTheirCapacity)
{
    // A 3000-byte token: far past the caps for names and keys, well within the cap for values.
    const std::string token = "eyJ" + std::string(2997, 't');
    const std::string url = "https://h/" + std::string(5000, 'p');
    const std::string huge = std::string(max_value_bytes - 1, 'v') + "\u00e9";  // the 2-byte character crosses the cap
    // A 200-byte name, a 5000-byte URL with two query pairs, a header with a 600-byte key and the
    // token as its value, a header holding the huge value, and a bearer holding the same token.
    CollectionImport run(postman(R"({"name":")" + std::string(200, 'n') + R"(","request":{"method":"GET","url":{"raw":")" + url +
                                 R"(?a=1&b=2","query":[{"key":"a","value":"1"},{"key":"b","value":"2"}]},"header":[{"key":")" + std::string(600, 'k') + R"(","value":")" + token +
                                 R"("},{"key":"big","value":")" + huge + R"("}],)"
                                 R"("auth":{"type":"bearer","bearer":[{"key":"token","value":")" + token + R"("}]}}})"));
    const Request& request = only_request(run);
    EXPECT_EQ(request.auth.bearer_token.view(), token);
    // The 5010-byte URL is kept whole, and only the query is split off it.
    EXPECT_EQ(request.url.view(), url);
    ASSERT_EQ(request.query_params.size(), 2u);
    EXPECT_EQ(request.query_params[1].value.view(), "2");
    EXPECT_EQ(request.headers.at(0).value.view(), token);
    // Header keys are cut to 512 bytes.
    EXPECT_EQ(request.headers.at(0).key.size(), 512u);
    // The huge value is max_value_bytes - 1 letters plus a 2-byte character, one byte over the
    // cap, so the whole character is dropped and max_value_bytes - 1 bytes remain.
    EXPECT_EQ(request.headers.at(1).value.view(), std::string(max_value_bytes - 1, 'v'));
    // Request names are cut to 128 bytes.
    EXPECT_EQ(request.name.size(), 128u);
}

// Folders one inside the other, `depth` deep, with a request "Bottom" in the deepest.
std::string nested_postman_folders(int depth)
{
    // Reserves about 32 bytes per level up front, since a depth of 16383 makes a text of several
    // hundred kilobytes.
    std::string text;
    text.reserve(static_cast<std::size_t>(depth) * 32 + 256);
    // Opens folders F1 to F<depth>, each one starting its own item list.
    for (int i = 1; i <= depth; ++i) text += R"({"name":"F)" + std::to_string(i) + R"(","item":[)";
    // A request given as a bare URL string, inside the innermost folder.
    text += R"({"name":"Bottom","request":"h"})";
    // Closes each opened list and folder, one pair per level.
    for (int i = 1; i <= depth; ++i) text += "]}";
    // The nested text becomes the item list of a whole collection.
    return postman(text);
}

int folder_depth(const Collection& root)
{
    int depth = 0;
    // Counts folders by following first children only, so the root itself is not counted.
    for (const Collection* node = root.first; node; node = node->first) ++depth;
    return depth;
}

// The name of the first request of the deepest folder along the first children.
std::string_view bottom_request(const Collection& root)
{
    // Starts at the root, so a tree with no folders gives the root's first request.
    const Collection* node = &root;
    while (node->first) node = node->first;
    // An empty view when the deepest folder holds no request.
    return node->requests.empty() ? std::string_view() : node->requests.begin()->name.view();
}

// An import of a tree as deep as an import makes: whole, down to the request "Bottom".
void expect_deepest_tree(const Collection* root)
{
    // A fatal assertion in a void helper returns from the helper only; the test goes on, and its
    // other checks still run.
    ASSERT_NE(root, nullptr);
    // The deepest tree has exactly max_imported_folder_depth folders below the root.
    EXPECT_EQ(folder_depth(*root), max_imported_folder_depth);
    EXPECT_EQ(bottom_request(*root), "Bottom");
}

// An import refused whole: nothing made, nothing logged.
void expect_refused(const CollectionImport& run, const std::string& error)
{
    // A refused import leaves no root and carries exactly the given error.
    EXPECT_EQ(run.root, nullptr);
    EXPECT_EQ(run.error, error);
    // Nothing was allocated for the refused import, and nothing was logged for it.
    EXPECT_EQ(run.arena.size(), 0u);
    EXPECT_TRUE(run.warnings().empty());
}

TEST(ImportPostman, FoldersAsDeepAsTheWorkspacesFileHoldsAndNoDeeper)
{
    // The deepest tree imports whole, reads back from the workspaces file, and exports to a
    // file that imports the same.
    ASSERT_EQ(max_imported_folder_depth, 16383);
    ASSERT_EQ(max_imported_folder_depth + 1, max_collection_depth);
    // The deepest accepted nesting imports whole and without warnings.
    CollectionImport run(nested_postman_folders(max_imported_folder_depth));
    ASSERT_NE(run.root, nullptr) << run.error;
    expect_deepest_tree(run.root);
    EXPECT_TRUE(run.warnings().empty());

    // A single workspace holding the imported tree, written out as a workspaces file.
    std::vector<Workspace> workspaces(1);
    workspaces[0].collections.push_back(run.root);
    std::string text;
    std::string error;
    ASSERT_TRUE(write_workspaces_text(0, workspaces, text, error)) << error;
    CollectionArena arena;
    WorkspacesFile file;
    // The text is read back into a fresh arena with the same run hash.
    ASSERT_TRUE(read_workspaces_text(text, arena, run.hash, file, error)) << error;
    ASSERT_EQ(file.workspaces.at(0).collections.size(), 1u);
    // The tree read back is as deep as the one written, and keeps its bottom request.
    expect_deepest_tree(file.workspaces[0].collections[0]);

    // The tree exported to the v2.1 format imports to the same depth again.
    CollectionImport again(write_export_text(export_collection_to_postman_v21(*run.root)));
    expect_deepest_tree(again.root);

    // A fault at the bottom is named by the first and last steps of its place.
    std::string wrong = nested_postman_folders(max_imported_folder_depth);
    // Swaps the 13 bytes of "request":"h" at the bottom for a number, a wrong type.
    wrong.replace(wrong.find(R"("request":"h")"), 13, R"("request":5)");
    // The path is shortened to its first six steps, "...", and its last six item steps followed by
    // "request", instead of 16000 or more steps.
    expect_refused(CollectionImport(wrong), "item[0].item[0].item[0].item[0].item[0].item[0]...item[0].item[0].item[0].item[0]."
                                            "item[0].item[0].request: expected text or an object, found a number");

    // One level more is refused whole.
    expect_refused(CollectionImport(nested_postman_folders(max_imported_folder_depth + 1)),
                   "folders nested more than 16383 levels deep");
}

// ---- Insomnia exports -------------------------------------------------------------------

TEST(ImportInsomnia, TreeFromParentLinks)
{
    // Children come before their parents; the ids collide (a second g1, and a group using the
    // workspace's id "wrk"); one id is empty; Orphan's parent is missing, with a group and a
    // request below it; RX's parent is missing too; an environment resource, and one of an unknown
    // type.
    CollectionImport run(insomnia(
        R"({"_id":"r1","_type":"request","parentId":"g2","name":"R1","method":"GET"},)"
        R"({"_id":"g2","_type":"request_group","parentId":"g1","name":"G2"},)"
        R"({"_id":"g1","_type":"request_group","parentId":"wrk","name":"G1"},)" +
        insomnia_workspace +
        R"(,{"_id":"r0","_type":"request","parentId":"wrk","name":"R0","method":"POST"},)"
        R"({"_id":"g1","_type":"request_group","parentId":"wrk","name":"Dup"},)"
        R"({"_id":"wrk","_type":"request_group","parentId":"wrk","name":"AsWorkspace"},)"
        R"({"_id":"","_type":"request_group","parentId":"wrk","name":"NoId"},)"
        R"({"_id":"g9","_type":"request_group","parentId":"gone","name":"Orphan"},)"
        R"({"_id":"g10","_type":"request_group","parentId":"g9","name":"BelowOrphan"},)"
        R"({"_id":"r9","_type":"request","parentId":"g10","name":"R9","method":"GET"},)"
        R"({"_id":"rx","_type":"request","parentId":"gone","name":"RX","method":"GET"},)"
        R"({"_id":"e","_type":"environment","parentId":"wrk","name":"Env"},{"_type":"unit_test","name":"T"})"));
    ASSERT_NE(run.root, nullptr) << run.error;
    EXPECT_EQ(run.root->name.view(), "W");
    // Only R0 sits directly in the workspace.
    ASSERT_EQ(run.root->requests.size(), 1u);
    EXPECT_EQ(run.root->requests[0].name.view(), "R0");
    EXPECT_EQ(run.root->requests[0].method, HttpMethod::Post);
    ASSERT_NE(run.root->first, nullptr);
    // Only G1 is a child of the root: the duplicates and the orphan are not linked under it.
    EXPECT_EQ(run.root->first, run.root->last);
    EXPECT_EQ(run.root->first->name.view(), "G1");
    ASSERT_NE(run.root->first->first, nullptr);
    EXPECT_EQ(run.root->first->first->name.view(), "G2");
    EXPECT_EQ(run.root->first->first->requests.at(0).name.view(), "R1");
    // R0 and R1 alone; R9 is lost along with its orphaned ancestors.
    EXPECT_EQ(count_tree(*run.root).requests, 2);
    // The environment resource raises nothing; neither BelowOrphan nor R9 warns, only the orphan
    // at their top; RX's warning comes before Orphan's even though RX is listed after Orphan.
    EXPECT_EQ(run.warnings(), (std::vector<std::string>{
                                  "Unrecognized resource type for insomnia v4: \"unit_test\"",
                                  "Ignoring collection with a duplicate id: \"Dup\"",
                                  "Ignoring collection with a duplicate id: \"AsWorkspace\"",
                                  "Ignoring collection with an empty id: \"NoId\"",
                                  "Failed to find parent collection for request \"RX\"",
                                  "Failed to find parent collection for collection \"Orphan\". We might be leaking memory",
                              }));
}

TEST(ImportInsomnia, NoWorkspaceGivesNothing)
{
    CollectionImport run(insomnia(R"({"_id":"r","_type":"request","parentId":"w","name":"R"})"));
    // A document without a workspace is not an error, and it builds nothing.
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.root, nullptr);
}

TEST(ImportInsomnia, LastWorkspaceWins)
{
    CollectionImport run(insomnia(R"({"_id":"w1","_type":"workspace","name":"First"},)"
                                  R"({"_id":"r","_type":"request","parentId":"w1","name":"R","method":"GET"},)"
                                  R"({"_id":"w2","_type":"workspace","name":"Second"})"));
    ASSERT_NE(run.root, nullptr);
    // The later workspace replaces the earlier one as the root.
    EXPECT_EQ(run.root->name.view(), "Second");
    EXPECT_TRUE(run.root->requests.empty());
    // R's parent w1 is no longer found once Second has replaced First, so R is dropped with a
    // warning.
    EXPECT_EQ(run.warnings(), std::vector<std::string>{"Failed to find parent collection for request \"R\""});
}

TEST(ImportInsomnia, ParentLoopsEndWithAWarning)
{
    // Self is its own parent, A and B are each other's, BelowLoop and InLoop hang from A, and Ok
    // hangs from the workspace.
    CollectionImport run(insomnia(insomnia_workspace +
                                  R"(,{"_id":"self","_type":"request_group","parentId":"self","name":"Self"},)"
                                  R"({"_id":"a","_type":"request_group","parentId":"b","name":"A"},)"
                                  R"({"_id":"b","_type":"request_group","parentId":"a","name":"B"},)"
                                  R"({"_id":"c","_type":"request_group","parentId":"a","name":"BelowLoop"},)"
                                  R"({"_id":"r","_type":"request","parentId":"a","name":"InLoop","method":"GET"},)"
                                  R"({"_id":"ok","_type":"request_group","parentId":"wrk","name":"Ok"})"));
    ASSERT_NE(run.root, nullptr);
    ASSERT_NE(run.root->first, nullptr);
    EXPECT_EQ(run.root->first->name.view(), "Ok");
    // Ok is the only folder linked under the root; nothing from the loops is.
    EXPECT_EQ(run.root->first->next, nullptr);
    // InLoop's parent is in a loop, so it is dropped along with it.
    EXPECT_EQ(count_tree(*run.root).requests, 0);
    // Only the members of a loop warn; what hangs below them is dropped without a word.
    EXPECT_EQ(run.warnings(), (std::vector<std::string>{
                                  "Ignoring collection that is its own ancestor: \"Self\"",
                                  "Ignoring collection that is its own ancestor: \"A\"",
                                  "Ignoring collection that is its own ancestor: \"B\"",
                              }));
    // Walks the parent links for at most 100 steps, so a loop that did get into the built tree
    // makes this false instead of never ending.
    const auto reaches_root = [&](const Collection* node) {
        for (int steps = 0; node && steps < 100; ++steps, node = node->parent)
            if (!node->parent) return true;
        return false;
    };
    // Ok's parent chain ends at the root, which has no parent.
    EXPECT_TRUE(reaches_root(run.root->first));
}

TEST(ImportInsomnia, ChainsOfGroupsAsDeepAsTheWorkspacesFileHoldsAndNoDeeper)
{
    // Children listed before their parents, a request in the deepest group.
    const auto chain = [](int groups) {
        // The request comes first, naming the deepest group, g<groups>.
        std::string resources = insomnia_workspace;
        resources += R"(,{"_id":"r","_type":"request","parentId":"g)" + std::to_string(groups) + R"(","name":"Bottom"})";
        // Groups are appended from the deepest to g1, so every child is listed before its parent.
        for (int i = groups; i >= 1; --i) {
            // g1 hangs from the workspace, and each deeper group from the one before it.
            const std::string parent = i == 1 ? "wrk" : "g" + std::to_string(i - 1);
            resources += R"(,{"_id":"g)" + std::to_string(i) + R"(","_type":"request_group","parentId":")" + parent +
                         R"(","name":"G)" + std::to_string(i) + "\"}";
        }
        return insomnia(resources);
    };
    // The deepest accepted chain builds whole, like the nested folders of the other format.
    expect_deepest_tree(CollectionImport(chain(max_imported_folder_depth)).root);
    // One more group is refused whole, with a message naming groups instead of folders.
    expect_refused(CollectionImport(chain(max_imported_folder_depth + 1)), "groups nested more than 16383 levels deep");
}

TEST(ImportInsomnia, RequestMappings)
{
    struct Case {
        const char* request;  // the members after "_type", "parentId" and "name"
        const char* warning;
        void (*check)(const Request&);
    };
    // Each row fills in the rest of one request under the workspace and gives the one warning it
    // must cause, or none.
    const Case cases[] = {
        {R"("method":"get","url":"{{base}}/users/:id?x=1","pathParameters":[{"name":"id","value":"5"}])",
         "Unsupported method \"get\" for request \"R\". Setting method to GET",
         [](const Request& r) {
             // In this format the URL keeps its query and gives no rows; query rows come only from
             // "parameters".
             EXPECT_EQ(r.url.view(), "{{base}}/users/:id?x=1");
             EXPECT_TRUE(r.query_params.empty());
             EXPECT_EQ(r.path_params.at("id").value.view(), "5");
             // "{{base}}/users/" is 15 bytes, so ":id" spans 15 to 18.
             EXPECT_EQ(r.path_params.at("id").indices, (std::vector<PathParamIndex>{{15, 18}}));
         }},
        {R"("method":"GET","parameters":[{"name":"a","value":"1"},{"name":"b","value":"2","disabled":true}],)"
         R"("headers":[{"name":"H","value":"v","disabled":true},{"name":"I","value":"w"}])",
         nullptr,
         [](const Request& r) {
             // Both parameters become rows, each with its own disabled flag.
             ASSERT_EQ(r.query_params.size(), 2u);
             EXPECT_FALSE(r.query_params[0].disabled);
             EXPECT_TRUE(r.query_params[1].disabled);
             ASSERT_EQ(r.headers.size(), 2u);
             // Headers keep their disabled flag too.
             EXPECT_TRUE(r.headers[0].disabled);
             EXPECT_FALSE(r.headers[1].disabled);
         }},
        // "No Authentication" sends none, whatever a folder above says; an empty one inherits.
        {R"("method":"GET","authentication":{"type":"none"})", nullptr,
         [](const Request& r) { EXPECT_TRUE(is_no_authorization(r.auth)); }},
        {R"("method":"GET","authentication":{})", nullptr,
         [](const Request& r) { EXPECT_EQ(r.auth.type, AuthType::InheritFromParent); }},
        {R"("method":"GET","authentication":{"type":"bearer","token":"t","prefix":"Token"})", nullptr,
         [](const Request& r) {
             // A bearer keeps its given prefix as well as its token.
             EXPECT_EQ(r.auth.type, AuthType::Token);
             EXPECT_EQ(r.auth.bearer_prefix.view(), "Token");
         }},
        {R"("method":"GET","authentication":{"type":"apikey","key":"K","value":"V","addTo":"cookie"})",
         "API key auth with add_to value of cookie is not supported. Adding the API key to Header",
         [](const Request& r) { EXPECT_EQ(r.auth.api_key_add_to, ApiKeyAddTo::Header); }},
        {R"("method":"GET","authentication":{"type":"apikey","key":"K","value":"V","addTo":"queryParams"})", nullptr,
         [](const Request& r) { EXPECT_EQ(r.auth.api_key_add_to, ApiKeyAddTo::QueryParam); }},
        {R"("method":"GET","authentication":{"type":"apikey","addTo":""})",
         "Unsupported API key add_to value \"\" for request \"R\". Setting add_to to Header",
         [](const Request& r) { EXPECT_EQ(r.auth.type, AuthType::ApiKey); }},
        {R"("method":"GET","authentication":{"type":"oauth2"})",
         "Unsupported auth type \"oauth2\" for request \"R\". Setting auth to InheritFromParent",
         [](const Request& r) { EXPECT_EQ(r.auth.type, AuthType::InheritFromParent); }},
        {R"("method":"GET","body":{"mimeType":"text/plain","text":"plain"})", nullptr,
         [](const Request& r) {
             // text/plain gives a Text body holding the text.
             EXPECT_EQ(r.body.type, BodyType::Text);
             EXPECT_EQ(r.body.text, "plain");
         }},
        {R"("method":"GET","body":{"mimeType":"application/xml","text":"<a/>"})", nullptr,
         [](const Request& r) {
             // application/xml gives XML, and the text is kept.
             EXPECT_EQ(r.body.type, BodyType::XML);
             EXPECT_EQ(r.body.text, "<a/>");
         }},
        {R"("method":"GET","body":{"mimeType":"","text":"x"})", nullptr,
         [](const Request& r) { EXPECT_EQ(r.body.type, BodyType::Text); }},
        {R"("method":"GET","body":{})", nullptr, [](const Request& r) { EXPECT_EQ(r.body.type, BodyType::None); }},
        {R"("method":"GET","body":{"mimeType":"application/graphql","text":"{}"})",
         "Unsupported body type \"application/graphql\" for request \"R\"",
         [](const Request& r) { EXPECT_EQ(r.body.type, BodyType::None); }},
        {R"("method":"GET","body":{"mimeType":"multipart/form-data","params":[{"name":"t","value":"v"},)"
         R"({"name":"f","type":"file","fileName":"/tmp/a.png","disabled":true}]})",
         nullptr,
         [](const Request& r) {
             // Both params become form fields.
             ASSERT_EQ(r.body.structured.size(), 2u);
             EXPECT_EQ(r.body.structured[0].value.view(), "v");
             EXPECT_FALSE(r.body.structured[0].is_file);
             EXPECT_TRUE(r.body.structured[1].is_file);
             EXPECT_TRUE(r.body.structured[1].disabled);
             // A file param takes its fileName as its one path, and its disabled flag is kept.
             EXPECT_EQ(r.body.structured[1].file_paths, std::vector<std::string>{"/tmp/a.png"});
         }},
        {R"("method":"GET","parameters":[{"name":"a","value":"1","disabled":"false"}],"headers":[{"name":"H","value":"v","disabled":1}],)"
         R"("body":{"mimeType":"multipart/form-data","params":[{"name":"t","value":"v","type":3,"fileName":{},"disabled":[]}]})",
         nullptr,
         [](const Request& r) {
             // Wrong-typed disabled, type or fileName members fail nothing here: each counts as
             // not disabled or not a file, and the value is still read.
             ASSERT_EQ(r.query_params.size(), 1u);
             EXPECT_FALSE(r.query_params[0].disabled);
             EXPECT_FALSE(r.headers.at(0).disabled);
             ASSERT_EQ(r.body.structured.size(), 1u);
             EXPECT_FALSE(r.body.structured[0].is_file);
             EXPECT_EQ(r.body.structured[0].value.view(), "v");
         }},
        {R"("method":"GET","body":{"mimeType":"application/x-www-form-urlencoded","params":[{"name":"f","type":"file","fileName":"x"}]})",
         nullptr,
         [](const Request& r) {
             // In a url-encoded body a param marked as a file stays an ordinary field.
             EXPECT_EQ(r.body.type, BodyType::X_WWW_Form_Urlencoded);
             EXPECT_FALSE(r.body.structured.at(0).is_file);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // The request has no _id and is built all the same.
        CollectionImport run(insomnia(insomnia_workspace + R"(,{"_type":"request","parentId":"wrk","name":"R",)" +
                                      c.request + "}"));
        c.check(only_request(run));
        if (c.warning)
            EXPECT_EQ(run.warnings(), std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(run.warnings().empty()) << ::testing::PrintToString(run.warnings());
        // The report carries the same list as the log for every row.
        EXPECT_EQ(run.report.warnings, run.warnings());
    }
}

// Insomnia writes the media type with parameters ("application/json; charset=utf-8" in every
// request it generates from an API description) and in any letter case: the body is kept.
TEST(ImportInsomnia, BodyMediaTypeIgnoresParametersCaseAndBlanks)
{
    struct Case {
        const char* mime_type;
        BodyType type;
    };
    // Blanks around the type, parameters after ";" and any letter case do not change the kind.
    const Case cases[] = {
        {"application/json; charset=utf-8", BodyType::JSON},
        {"Application/JSON", BodyType::JSON},
        {" application/json ;charset=UTF-8", BodyType::JSON},
        {"text/plain;charset=us-ascii", BodyType::Text},
        {"TEXT/HTML; charset=utf-8", BodyType::HTML},
        {"text/xml; charset=utf-8", BodyType::XML},
        {"application/xml ; charset=utf-8", BodyType::XML},
        {"application/x-www-form-urlencoded; charset=utf-8", BodyType::X_WWW_Form_Urlencoded},
        {"Multipart/Form-Data; boundary=X", BodyType::Form},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mime_type);
        // The body has both a text and params, so the check below shows which of the two the kind
        // chose.
        CollectionImport run(insomnia(insomnia_workspace + R"(,{"_type":"request","parentId":"wrk","name":"R","method":"POST",)"
                                      R"("body":{"mimeType":")" + c.mime_type +
                                      R"(","text":"t","params":[{"name":"p","value":"v"}]}})"));
        const Request& request = only_request(run);
        EXPECT_EQ(request.body.type, c.type);
        // Form kinds take the params, the other kinds the text.
        if (c.type == BodyType::Form || c.type == BodyType::X_WWW_Form_Urlencoded)
            EXPECT_EQ(request.body.structured.at(0).value.view(), "v");
        else
            EXPECT_EQ(request.body.text, "t");
        // Parameters and letter case raise no warning.
        EXPECT_TRUE(run.warnings().empty()) << ::testing::PrintToString(run.warnings());
        EXPECT_TRUE(run.report.warnings.empty());
    }
}

// ---- Postman environments ---------------------------------------------------------------

TEST(ImportEnvironment, Variables)
{
    // A 200-byte name; two variables with the key "a", one of them with the number 10; an empty
    // key with the value true; a 200-byte key with a null value.
    const std::string text =
        R"({"name":")" + std::string(200, 'n') +
        R"(","values":[{"key":"a","value":"1","enabled":true,"type":"secret"},{"key":"a","value":10},)"
        R"({"key":"","value":true,"enabled":false},{"key":")" +
        std::string(200, 'k') + R"(","value":null}],"_postman_variable_scope":"environment","_postman_exported_using":"x"})";
    json::Value document;
    std::string error;
    ASSERT_TRUE(parse_import_text(text, document, error));
    PostmanEnvironment typed;
    // The number, the boolean and the null are all accepted as values.
    ASSERT_TRUE(read_postman_environment(document, typed, error)) << error;
    ImportReport report;
    const Environment environment = import_postman_environment(typed, report);
    EXPECT_TRUE(report.warnings.empty());  // names and keys are cut without a word
    // The environment name is cut to 128 bytes.
    EXPECT_EQ(environment.name.size(), 128u);
    // All four variables are kept, the repeated key included.
    ASSERT_EQ(environment.variables.size(), 4u);
    // The "secret" type does not stop the variable from being enabled.
    EXPECT_TRUE(environment.variables[0].enabled);
    // A number becomes its text, "10".
    EXPECT_EQ(environment.variables[1].value.view(), "10");
    EXPECT_FALSE(environment.variables[1].enabled);  // no "enabled"
    // The boolean true becomes the text "true".
    EXPECT_EQ(environment.variables[2].value.view(), "true");
    // The variable name is cut to 128 bytes.
    EXPECT_EQ(environment.variables[3].variable.size(), 128u);
    // A null value becomes the empty text.
    EXPECT_EQ(environment.variables[3].value.view(), "");
}

TEST(ImportEnvironment, WrongTypesFail)
{
    // Values may be text, numbers or booleans, but not objects; keys and the name must be text,
    // and "enabled" must be a boolean.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"values":[{"key":"a","value":{"x":1}}]})", "values[0].value: expected text, a number or a boolean, found an object"},
        {R"({"values":[{"key":1}]})", "values[0].key: expected text, found a number"},
        {R"({"name":["x"]})", "name: expected text, found a list"},
        {R"({"values":[{"enabled":"yes"}]})", "values[0].enabled: expected true or false, found text"},
    };
    for (const auto& [text, message] : cases) {
        // Each text parses; only the typed reading fails.
        json::Value document;
        std::string error;
        ASSERT_TRUE(parse_import_text(text, document, error));
        PostmanEnvironment typed;
        EXPECT_FALSE(read_postman_environment(document, typed, error));
        EXPECT_EQ(error, message);
    }
}

// A value longer than a field holds is cut, and each cut is a warning that names the value and
// its request or environment; names and keys are cut to their smaller capacities without one.
TEST(ImportCutValues, CountedAndNamed)
{
    // 71680 bytes, over the 65536-byte cap that max_value_bytes sets for values.
    const std::string big(71680, 'v');
    // The same big value as a query value, a path variable value, a header value, a bearer token
    // and a url-encoded field.
    CollectionImport postman_run(postman(
        R"({"name":"R","request":{"method":"GET","url":{"raw":"http://h/:p","query":[{"key":"q","value":")" + big +
        R"("}],"variable":[{"key":"p","value":")" + big + R"("}]},"header":[{"key":"X-Big","value":")" + big +
        R"("},{"key":"X-Small","value":"s"}],"auth":{"type":"bearer","bearer":[{"key":"token","value":")" + big +
        R"("}]},"body":{"mode":"urlencoded","urlencoded":[{"key":"f","value":")" + big + R"("}]}}})"));
    const Request& request = only_request(postman_run);
    // ASCII only, so the cut falls exactly at max_value_bytes.
    EXPECT_EQ(request.headers.at(0).value.size(), max_value_bytes);
    EXPECT_EQ(request.headers.at(1).value.view(), "s");
    // The warnings come in this order: query, path, bearer, header, then form; the bearer is not
    // placed where it sits in the document.
    EXPECT_EQ(postman_run.report.warnings,
              (std::vector<std::string>{
                  "Value of query parameter \"q\" of request \"R\" cut from 71680 to 65536 bytes",
                  "Value of path parameter \"p\" of request \"R\" cut from 71680 to 65536 bytes",
                  "Bearer token of request \"R\" cut from 71680 to 65536 bytes",
                  "Value of header \"X-Big\" of request \"R\" cut from 71680 to 65536 bytes",
                  "Value of form field \"f\" of request \"R\" cut from 71680 to 65536 bytes",
              }));
    EXPECT_EQ(postman_run.report.warnings, postman_run.warnings());  // each also in the log

    CollectionImport insomnia_run(insomnia(
        insomnia_workspace + R"(,{"_id":"r","_type":"request","parentId":"wrk","name":"I","method":"GET","url":"http://h/)" + big +
        R"(","headers":[{"name":"H","value":")" + big + R"("}],"authentication":{"type":"basic","username":"u","password":")" +
        big + R"("}})"));
    ASSERT_NE(insomnia_run.root, nullptr) << insomnia_run.error;
    EXPECT_EQ(insomnia_run.report.warnings,
              (std::vector<std::string>{
                  "URL of request \"I\" cut from 71689 to 65536 bytes",
                  "Value of header \"H\" of request \"I\" cut from 71680 to 65536 bytes",
                  "Basic auth password of request \"I\" cut from 71680 to 65536 bytes",
              }));

    json::Value document;
    std::string error;
    // A big value and a 200-byte key: the key is cut silently, and only the value warns.
    ASSERT_TRUE(parse_import_text(R"({"name":"E","values":[{"key":"big","value":")" + big + R"("},{"key":")" +
                                      std::string(200, 'k') + R"(","value":"small"}]})",
                                  document, error));
    PostmanEnvironment typed;
    ASSERT_TRUE(read_postman_environment(document, typed, error)) << error;
    ImportReport report;
    const Environment environment = import_postman_environment(typed, report);
    // The variable's value is cut to max_value_bytes.
    EXPECT_EQ(environment.variables.at(0).value.size(), max_value_bytes);
    // The warning names the variable and its environment, in the same wording used for requests.
    EXPECT_EQ(report.warnings,
              std::vector<std::string>{"Value of variable \"big\" of environment \"E\" cut from 71680 to 65536 bytes"});
}
