// Export files: the exact documents, the URL split, writing the file, and export followed by import.
#include "io/exporter.h"

#include "base/failed_writes.h"
#include "io_test_support.h"
#include "support/child_report.h"

#include <cstring>
#include <fcntl.h>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iostream>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#if __has_include(<sys/sysmacros.h>)
#include <sys/sysmacros.h>  // makedev
#endif
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const std::string schema(postman_v21_schema);

// Exports a collection and serializes it, so the document tests and the round trip can compare
// whole texts exactly. Every expected document splices the shared schema string between raw
// literals.
std::string collection_text(const Collection& collection)
{
    return write_export_text(export_collection_to_postman_v21(collection));
}

// Each call takes a fresh id from generate_id; the round trip relies on this when it checks that
// an imported request gets an id different from the one it was exported with.
Request make_request(std::string_view name, HttpMethod method, std::string_view url)
{
    Request request;
    request.id = generate_id();
    request.name.set(name);
    request.method = method;
    request.url.set(url);
    return request;
}

// Reads in binary mode so the bytes compare exactly with what was written, with no newline
// translation.
std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Each expected row leaves raw empty because raw is compared with the URL itself. For
// "h/a/b?x=1/c#f?g": the host is "h", the path stops at the first '?' to give "a/b", and the hash
// is everything after the first '#', so it keeps its own '?'. User info before '@' is dropped, and
// a bracketed host keeps its brackets even when unclosed.
TEST(ExportUrl, SplitTable)
{
    struct Case {
        const char* url;
        PostmanUrlParts parts;  // raw is the URL itself
    };
    const Case cases[] = {
        {"https://{{host}}:8443/v1/users?active=1#top", {"", "https", "{{host}}", "v1/users", "8443", "top"}},
        {"{{base}}/users", {"", "", "{{base}}", "users", "", ""}},
        {"https://{{host}}", {"", "https", "{{host}}", "", "", ""}},
        {"https://user:pw@example.com:81/p", {"", "https", "example.com", "p", "81", ""}},
        {"http://[a:b::c]:8080/x", {"", "http", "[a:b::c]", "x", "8080", ""}},
        {"http://[a:b::c]x/y", {"", "http", "[a:b::c]", "y", "", ""}},
        {"http://[a:b::c/y", {"", "http", "[a:b::c", "y", "", ""}},
        {"h/a/b?x=1/c#f?g", {"", "", "h", "a/b", "", "f?g"}},
        {"", {"", "", "", "", "", ""}},
        {"/p", {"", "", "", "p", "", ""}},
    };
    for (const auto& c : cases) {
        // Labels each failure with the URL of its row, since all rows share one set of
        // expectations.
        SCOPED_TRACE(c.url);
        const PostmanUrlParts parts = split_postman_url(c.url);
        EXPECT_EQ(parts.raw, c.url);
        EXPECT_EQ(parts.protocol, c.parts.protocol);
        EXPECT_EQ(parts.host, c.parts.host);
        EXPECT_EQ(parts.path, c.parts.path);
        EXPECT_EQ(parts.port, c.parts.port);
        EXPECT_EQ(parts.hash, c.parts.hash);
    }
}

// Even with no requests and no folders, the document still carries an empty "item" array.
TEST(ExportDocument, EmptyCollection)
{
    Collection collection;
    collection.name.set("N");
    EXPECT_EQ(collection_text(collection), R"({"info":{"name":"N","schema":")" + schema + R"("},"item":[]})");
}

// The folder is appended before the request is pushed, yet the request comes first in "item". Rows
// with an empty key are dropped from the query. A header is dropped only when both its key and its
// value are empty. Disabled rows are kept, with "disabled":true.
TEST(ExportDocument, RequestsThenFolders)
{
    Collection root;
    root.name.set("Root");
    Collection folder;
    folder.name.set("F");
    append_child(&root, &folder);
    root.requests.push_back(make_request("R", HttpMethod::Delete, "https://{{host}}:8443/v1/users?active=1#top"));
    Request& request = root.requests.back();
    // Row fields in order: id, key, value, disabled.
    request.query_params.push_back({1, Text512("active"), TextValue("1"), false});
    request.query_params.push_back({2, Text512(""), TextValue("x"), false});
    request.query_params.push_back({3, Text512("off"), TextValue(""), true});
    request.headers.push_back({4, Text512(""), TextValue("x"), false});
    request.headers.push_back({5, Text512(""), TextValue(""), false});
    request.headers.push_back({6, Text512("H"), TextValue("v\n\xC3\xA9\xE4\xB8\xAD"), true});
    EXPECT_EQ(collection_text(root),
              R"({"info":{"name":"Root","schema":")" + schema + R"("},"item":[)"
              R"({"name":"R","request":{"url":{"raw":"https://{{host}}:8443/v1/users?active=1#top","protocol":"https",)"
              R"("host":"{{host}}","path":"v1/users","port":"8443","query":[{"key":"active","value":"1","disabled":false},)"
              R"({"key":"off","value":"","disabled":true}],"hash":"top"},"method":"DELETE","header":[)"
              R"({"key":"","value":"x","disabled":false},{"key":"H","value":"v\n)"
              "\xC3\xA9"
              R"(\u4e2d","disabled":true}]}},)"
              R"({"name":"F","item":[]}]})");
}

// When no query row is written, the query is taken from the request's URL instead. Any row at all,
// even one that is itself dropped, stops this.
TEST(ExportDocument, QueryOfTheUrlWhenNoRowIsWritten)
{
    struct Case {
        const char* url;
        bool row_without_key;  // a row that is not written
        bool row;              // a row "r" = "1"
        const char* query;     // the "query" member written, or nullptr for none
    };
    // The first row's URL shows the rules. Duplicate keys are kept in their order, and "flag" with
    // no '=' gets an empty value. "=x" with an empty key and the empty pair between "&&" are
    // dropped, and "%20" is kept as is. The "no=1" after '#' belongs to the hash, not to the
    // query.
    const Case cases[] = {
        {"{{base}}/s?b=2&a=1&b=3&flag&empty=&=x&&c=%20d#h?no=1", false, false,
         R"("query":[{"key":"b","value":"2","disabled":false},{"key":"a","value":"1","disabled":false},)"
         R"({"key":"b","value":"3","disabled":false},{"key":"flag","value":"","disabled":false},)"
         R"({"key":"empty","value":"","disabled":false},{"key":"c","value":"%20d","disabled":false}])"},
        {"h/s?a=1", false, true, R"("query":[{"key":"r","value":"1","disabled":false}])"},
        {"h/s?a=1", true, false, nullptr},  // there are rows: they are the query
        {"h/s?", false, false, nullptr},
        {"h/s#a=1", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Request request = make_request("R", HttpMethod::Get, c.url);
        // This keyless row is itself not written, but its presence alone suppresses the URL's
        // query, so no "query" member appears.
        if (c.row_without_key) request.query_params.push_back({1, Text512(""), TextValue("x"), false});
        if (c.row) request.query_params.push_back({2, Text512("r"), TextValue("1"), false});
        const std::string text = write_export_text(export_request(request));
        if (c.query)
            EXPECT_NE(text.find(c.query), std::string::npos) << text;
        else
            EXPECT_EQ(text.find(R"("query")"), std::string::npos) << text;
    }
}

TEST(ExportDocument, AuthorizationAndPathVariables)
{
    Collection root;
    root.name.set("C");
    root.requests.push_back(make_request("B", HttpMethod::Get, "h/:id"));
    Request& basic = root.requests.back();
    basic.path_params["id"].value.set("7");
    // The span {2, 5} covers ":id" in "h/:id", counting the start but not the end. The round
    // trip's {31, 34} marks ":id" in its URL the same way.
    basic.path_params["id"].indices.push_back({2, 5});
    basic.auth.type = AuthType::Basic;
    basic.auth.basic_username.set("u");
    root.requests.push_back(make_request("T", HttpMethod::Get, "h"));
    root.requests.back().auth.type = AuthType::Token;
    root.requests.back().auth.bearer_token.set("t");
    root.requests.back().auth.bearer_prefix.set("Token");
    root.requests.push_back(make_request("K", HttpMethod::Get, "h"));
    root.requests.back().auth.type = AuthType::ApiKey;
    root.requests.back().auth.api_key_key.set("k");
    root.requests.back().auth.api_key_add_to = ApiKeyAddTo::QueryParam;
    // The path variable is written with id, key and name all set to its key. Basic auth writes a
    // password entry even though none was set. Token auth is written as "bearer" with no trace of
    // the prefix. An API key added to the query is written as "in":"query", with its unset value
    // written as "".
    const std::string text = collection_text(root);
    EXPECT_NE(text.find(R"("variable":[{"id":"id","key":"id","value":"7","type":"string","name":"id","system":false,"disabled":false}])"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("auth":{"type":"basic","basic":[{"key":"username","value":"u","type":"string"},)"
                        R"({"key":"password","value":"","type":"string"}]},"method":"GET")"),
              std::string::npos);
    EXPECT_NE(text.find(R"("auth":{"type":"bearer","bearer":[{"key":"token","value":"t","type":"string"}]})"), std::string::npos);
    EXPECT_NE(text.find(R"("auth":{"type":"apikey","apikey":[{"key":"key","value":"k","type":"string"},)"
                        R"({"key":"in","value":"query","type":"string"},{"key":"value","value":"","type":"string"}]})"),
              std::string::npos);
}

// A request or folder with no authorization says so; the file of a folder exported alone holds
// the authorization that applies to it: its own, else the nearest one above it.
TEST(ExportDocument, NoAuthorizationAndTheAuthorizationAFolderInherits)
{
    Collection root, users, inner;
    root.name.set("Root");
    users.name.set("Users");
    inner.name.set("Inner");
    append_child(&root, &users);
    append_child(&users, &inner);
    users.requests.push_back(make_request("none", HttpMethod::Get, "h"));
    users.requests.back().auth = no_authorization();
    // A URL with no '/' gives host "h" and an empty path; a request with no authorization writes
    // "auth":{"type":"noauth"}.
    const std::string none = R"({"name":"none","request":{"url":{"raw":"h","host":"h","path":""},"auth":{"type":"noauth"},)";
    EXPECT_NE(collection_text(users).find(none), std::string::npos) << collection_text(users);

    // The file's own "auth", as written; "none" when it has none.
    const auto file_auth = [](const Collection& exported) {
        json::Value document;
        std::string error;
        EXPECT_TRUE(parse_import_text(collection_text(exported), document, error)) << error;
        const json::Value* auth = document.find("auth");
        return auth ? R"("auth":)" + write_export_text(*auth) : std::string("none");
    };
    // Every collection above inner still inherits, so the file holds no "auth" member at all.
    EXPECT_EQ(file_auth(inner), "none");  // nothing set anywhere above
    root.auth.type = AuthType::Token;
    root.auth.bearer_token.set("root-tok");
    const std::string bearer = R"("auth":{"type":"bearer","bearer":[{"key":"token","value":"root-tok","type":"string"}]})";
    // root's token is the nearest authorization above users and above inner, so each of them,
    // exported alone, carries a copy of it.
    EXPECT_EQ(file_auth(root), bearer);
    EXPECT_EQ(file_auth(users), bearer);
    EXPECT_EQ(file_auth(inner), bearer);
    // An explicit no-authorization on users is itself the nearest setting for inner, so inherited
    // auth from root stops there.
    users.auth = no_authorization();
    EXPECT_EQ(file_auth(users), R"("auth":{"type":"noauth"})");
    EXPECT_EQ(file_auth(inner), R"("auth":{"type":"noauth"})");
    inner.auth.type = AuthType::Basic;
    inner.auth.basic_username.set("u");
    // 23 is the length of the prefix `"auth":{"type":"basic",`: inner's own authorization wins
    // over the noauth above it.
    EXPECT_EQ(file_auth(inner).substr(0, 23), R"("auth":{"type":"basic",)");
}

TEST(ExportDocument, Bodies)
{
    // Finds the "body" member and cuts off its 7-character name. The trailing 4 characters removed
    // are the `}}]}` that close the request, the item, the item array and the document, so body
    // must be the request's last member. A missing body gives "".
    const auto body_text = [](RequestBody body) {
        Collection root;
        root.requests.push_back(make_request("R", HttpMethod::Post, "h"));
        root.requests.back().body = std::move(body);
        const std::string text = collection_text(root);
        const auto at = text.find(R"("body":)");
        return at == std::string::npos ? std::string() : text.substr(at + 7, text.size() - at - 7 - 4);
    };
    // An empty raw text omits the "raw" member. The file source is written as null whenever no
    // file is set, and the language follows the body type.
    EXPECT_EQ(body_text(RequestBody{BodyType::JSON, "", {}, ""}),
              R"({"mode":"raw","file":{"src":null,"content":""},"options":{"raw":{"language":"json"}},"disabled":false})");
    EXPECT_EQ(body_text(RequestBody{BodyType::XML, "<a/>", {}, ""}),
              R"({"mode":"raw","raw":"<a/>","file":{"src":null,"content":""},"options":{"raw":{"language":"xml"}},"disabled":false})");
    // A file body writes its path as "src"; the next row shows an empty path written as null.
    EXPECT_EQ(body_text(RequestBody{BodyType::File, "", {}, "/tmp/f.bin"}),
              R"({"mode":"file","file":{"src":"/tmp/f.bin","content":""},"options":{"raw":{"language":""}},"disabled":false})");
    EXPECT_EQ(body_text(RequestBody{BodyType::File, "", {}, ""}),
              R"({"mode":"file","file":{"src":null,"content":""},"options":{"raw":{"language":""}},"disabled":false})");
    // With type None no body member is written, even though the text is set.
    EXPECT_EQ(body_text(RequestBody{BodyType::None, "ignored", {}, ""}), "");

    // FormField order: id, key, value, file paths, disabled, is-file, content type. Here the
    // disabled row "a" is kept, while the row with an empty key is dropped.
    RequestBody urlencoded{BodyType::X_WWW_Form_Urlencoded, "", {}, ""};
    urlencoded.structured.push_back(FormField{1, Text512("a"), TextValue(""), {}, true, false, Text128("")});
    urlencoded.structured.push_back(FormField{2, Text512(""), TextValue(""), {}, false, false, Text128("")});
    EXPECT_EQ(body_text(urlencoded),
              R"({"mode":"urlencoded","urlencoded":[{"key":"a","value":"","disabled":true}],)"
              R"("file":{"src":null,"content":""},"options":{"raw":{"language":""}},"disabled":false})");

    // Text fields carry their content type and value. A file field carries "src" only when it has
    // a path, so "none" has none. The keyless file field is dropped despite its path.
    RequestBody form{BodyType::Form, "", {}, ""};
    form.structured.push_back(FormField{1, Text512("t"), TextValue("v"), {}, false, false, Text128("text/plain")});
    form.structured.push_back(FormField{2, Text512("f"), TextValue(""), {"/a"}, false, true, Text128("")});
    form.structured.push_back(FormField{3, Text512("none"), TextValue(""), {}, false, true, Text128("")});
    form.structured.push_back(FormField{4, Text512(""), TextValue(""), {"/ignored"}, false, true, Text128("")});
    EXPECT_EQ(body_text(form),
              R"({"mode":"formdata","formdata":[{"key":"t","contentType":"text/plain","disabled":false,"type":"text","value":"v"},)"
              R"({"key":"f","disabled":false,"type":"file","src":"/a"},{"key":"none","disabled":false,"type":"file"}],)"
              R"("file":{"src":null,"content":""},"options":{"raw":{"language":""}},"disabled":false})");
}

// Every variable is written with type "default" and its enabled flag. Unlike request rows, a
// variable with an empty key and value is kept, and an empty list still writes "values":[].
TEST(ExportDocument, Environment)
{
    Environment environment;
    environment.name.set("Dev");
    environment.variables.push_back({Text128("host"), TextValue("h"), true});
    EXPECT_EQ(write_export_text(export_environment(environment)),
              R"({"name":"Dev","values":[{"key":"host","value":"h","type":"default","enabled":true}],)"
              R"("_postman_variable_scope":"environment","_postman_exported_using":"tarnwick-v0.4.0"})");
    environment.variables.clear();
    environment.variables.push_back({Text128(""), TextValue(""), false});
    EXPECT_EQ(write_export_text(export_environment(environment)),
              R"({"name":"Dev","values":[{"key":"","value":"","type":"default","enabled":false}],)"
              R"("_postman_variable_scope":"environment","_postman_exported_using":"tarnwick-v0.4.0"})");
    environment.variables.clear();
    EXPECT_NE(write_export_text(export_environment(environment)).find(R"("values":[],)"), std::string::npos);
}

// Also checked: a newly created file gets mode 0644 and exactly the given content.
TEST(ExportFile, WrittenWholeWithItsMode)
{
    TempDir dir;
    std::string error;
    const std::string path = dir.file("out.json");
    ASSERT_TRUE(write_export_file(path, "new", error)) << error;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(file_text(path), "new");

    // An existing file keeps its mode; a link is written through.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // Writing through the link must leave the link a link and keep the target's mode of 0600,
    // which the checks below confirm.
    ASSERT_EQ(::symlink(path.c_str(), dir.file("link.json").c_str()), 0);
    ASSERT_TRUE(write_export_file(dir.file("link.json"), "second", error)) << error;
    EXPECT_EQ(file_text(path), "second");
    ASSERT_EQ(::lstat(dir.file("link.json").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A folder that does not exist: nothing is created.
    EXPECT_FALSE(write_export_file(dir.file("no/such/out.json"), "x", error));
    // Errors are reported as short codes such as this one, not as system message text.
    EXPECT_EQ(error, "Not_Exist");
    // A failed write leaves the old file whole (a file cannot be written below a file).
    EXPECT_FALSE(write_export_file(path + "/x.json", "x", error));
    // The old content must still be there after the failed write below it.
    EXPECT_EQ(file_text(path), "second");
}

TEST(ExportFile, WrittenIntoTheFileItself)
{
    // A second name of the file sees the new content: the file was written, not replaced.
    TempDir dir;
    std::string error;
    const std::string path = dir.file("out.json");
    write_file(path, "old content");
    // The second hard link shares the inode: it can only see "new" if the export wrote into that
    // inode rather than replacing it with a new one.
    ASSERT_EQ(::link(path.c_str(), dir.file("other-name.json").c_str()), 0);
    ASSERT_TRUE(write_export_file(path, "new", error)) << error;
    EXPECT_EQ(file_text(dir.file("other-name.json")), "new");

    // What is not a regular file is refused and left as it is; a pipe does not make the call wait.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    const bool has_device = ::mknod(dir.file("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // as /dev/null
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    // Each name is paired with the error code the export must report for it.
    const std::pair<const char*, const char*> refused[] = {
        {"pipe", "Not_Regular_File"}, {"device", "Not_Regular_File"}, {"folder", "Is_Dir"}};
    for (const auto& [name, message] : refused) {
        if (std::string_view(name) == "device" && !has_device) continue;  // reported below, once the others ran
        SCOPED_TRACE(name);
        // Comparing inode and mode before and after proves the node was neither replaced nor
        // changed in mode.
        struct stat before {};
        ASSERT_EQ(::stat(dir.file(name).c_str(), &before), 0);
        EXPECT_FALSE(write_export_file(dir.file(name), "x", error));
        EXPECT_EQ(error, message);
        struct stat after {};
        ASSERT_EQ(::stat(dir.file(name).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    if (!has_device) GTEST_SKIP() << "the device row was not run: no device file can be made here (mknod needs root)";
}

TEST(ExportFile, NoRoomLeavesTheOldFileWhole)
{
    // An export that does not fit fails before the file it replaces loses a byte, and the file
    // keeps its mode and its other names. Two ways to run out of room, each in a child process:
    // a full file system (a small tmpfs, mounted where the child may mount one) and a limit on
    // the size of the files the process writes.
    struct Case {
        const char* name;
        const char* error;
        // Makes the child run out of room. It returns "" on success, or the reason when that way
        // cannot be set up here.
        std::function<std::string(const std::string& disk)> run_out;  // "" or why it cannot be made
    };
    const Case cases[] = {
        {"full file system", "No space left on device",
         [](const std::string& disk) -> std::string {
             // A new mount namespace, made recursively private, keeps the 64 KiB tmpfs from
             // propagating back to the parent's mounts. Any failure's strerror text becomes a
             // skip.
             if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
                 return std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
             return {};
         }},
        {"file size limit", "File_Too_Large",
         [](const std::string&) -> std::string {
             // Exceeding RLIMIT_FSIZE sends SIGXFSZ, whose default action ends the process. This
             // call comes first so the child can return a report instead of dying.
             ignore_signals_of_failed_writes();  // as the program's start-up does
             rlimit limit {};
             if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return std::strerror(errno);
             // Only the soft limit is lowered, which needs no privilege; 64 KiB is well below the
             // new text of over 256 KiB.
             limit.rlim_cur = 64 * 1024;
             if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::strerror(errno);
             return {};
         }},
    };
    // The old text fits in both limits, while the new one is more than four times either limit.
    const std::string old_text = R"({"info":{"name":"Old","schema":")" + schema + R"("},"item":[]})";
    const std::string new_text = R"({"info":{"name":")" + std::string(256 * 1024, 'n') + R"("},"item":[]})";
    std::size_t skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string disk = dir.file("disk");
        ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
        // Only the returned string crosses back. The namespace, the mount and the file-size limit
        // all stay inside the child.
        const std::string report = report_of_child([&]() -> std::string {
            const std::string why = c.run_out(disk);
            if (!why.empty()) return "skip " + why;
            const std::string path = disk + "/out.json";
            // Mode 0640 and a second name give the old file a mode and a link count of 2, which
            // the report later checks were kept.
            write_file(path, old_text);
            if (::chmod(path.c_str(), 0640) != 0 || ::link(path.c_str(), (disk + "/other.json").c_str()) != 0)
                return "the old file cannot be made";
            // Whatever room is left is taken.
            const int filler = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
            const std::string block(4096, 'f');
            // Fills 4 KiB at a time until write returns 0 or fails. Under the size limit this
            // stops at 64 KiB of the filler. If open failed, the loop is skipped.
            while (filler >= 0 && ::write(filler, block.data(), block.size()) > 0) {}
            std::string error;
            if (write_export_file(path, new_text, error)) return "written";
            struct stat info {};
            ::stat(path.c_str(), &info);
            // Report format: error|text state|mode|link count, with the first 40 characters shown
            // if the text changed.
            return error + "|" + (file_text(path) == old_text ? "old text" : "changed: " + file_text(path).substr(0, 40)) +
                   "|" + std::to_string(info.st_mode & 0777) + "|" + std::to_string(info.st_nlink);
        });
        // rfind with position 0 tests whether the report starts with "skip ".
        if (report.rfind("skip ", 0) == 0) {
            std::cout << c.name << " not run: " << report.substr(5) << std::endl;
            ++skipped;
            continue;
        }
        // std::to_string(0640) is "416", the same decimal the child printed from st_mode, e.g.
        // "File_Too_Large|old text|416|2".
        EXPECT_EQ(report, std::string(c.error) + "|old text|" + std::to_string(0640) + "|2");
    }
    // Reported skipped when a way could not be made here (failed when another failed).
    if (skipped > 0) GTEST_SKIP() << skipped << " of " << std::size(cases) << " ways to run out of room cannot be made here";
}

TEST(ExportFile, ReadOnlyFileIsRefusedAndKept)
{
    // Mode bits do not stop root, so as root the export runs in a child process as "nobody",
    // in a folder that user may write (where replacing the file would succeed).
    TempDir dir;
    const std::string path = dir.file("read-only.json");
    write_file(path, "kept");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // The folder is opened to every user, so replacing the file would succeed there; a refusal can
    // only come from the file's own mode.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const auto export_to_it = [&] {
        std::string error;
        return write_export_file(path, "replaced", error) ? std::string("written") : error;
    };
    std::string result;
    // As a non-root user, mode bits already apply, so no child process is needed.
    if (::geteuid() != 0) {
        result = export_to_it();
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is dropped before the user, since once the uid is no longer root the
            // process may not change its gid. Exit code 3 reports that either call failed.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            const std::string outcome = export_to_it();
            ::_exit(outcome == "written" ? 0 : outcome == "Permission_Denied" ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        ASSERT_NE(code, 3) << "cannot become another user";
        // Maps the child's exit codes back to the outcomes it could report: 0 written, 1
        // permission denied, 2 any other error.
        result = code == 0 ? "written" : code == 1 ? "Permission_Denied" : "another error";
    }
    EXPECT_EQ(result, "Permission_Denied");
    EXPECT_EQ(file_text(path), "kept");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The refused export must also leave the file's read-only mode unchanged.
    EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST(ExportFile, WrittenWhereNoRoomCanBeReserved)
{
    // A file system that cannot reserve room (NFSv3, FUSE, older ZFS) refuses fallocate with
    // EOPNOTSUPP; there the export is written all the same, over an existing file too. The child
    // process refuses fallocate to itself so, whatever file system the test runs on.
    TempDir dir;
    const std::string path = dir.file("out.json");
    // The old file is longer than the new text, so an equal comparison also proves the old tail
    // was cut off.
    write_file(path, std::string(64 * 1024, 'o'));  // longer than the new text
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(::link(path.c_str(), dir.file("other.json").c_str()), 0);
    const std::string new_text = R"({"info":{"name":")" + std::string(8 * 1024, 'n') + R"("},"item":[]})";
    const std::string report = report_of_child([&]() -> std::string {
        // Every fallocate fails with EOPNOTSUPP; every other call is let through.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fallocate, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        // The filter loads the syscall number and returns EOPNOTSUPP when it equals fallocate.
        // Otherwise it jumps over that return to ALLOW. The length is the number of instructions.
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        // No-new-privileges must be set before a filter can be installed without extra privileges;
        // failing either step skips the test.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return std::string("skip no seccomp filter can be set here: ") + std::strerror(errno);
        // On fd -1, fallocate would normally fail with EBADF, so only an active filter yields
        // EOPNOTSUPP; this proves the filter is in place.
        if (::fallocate(-1, 0, 0, 1) == 0 || errno != EOPNOTSUPP) return "fallocate is not refused";
        std::string error;
        return write_export_file(path, new_text, error) ? "written" : error;
    });
    if (report.rfind("skip ", 0) == 0) GTEST_SKIP() << report.substr(5);
    EXPECT_EQ(report, "written");
    // Compared as truth values: a failure would print both texts whole.
    EXPECT_TRUE(file_text(path) == new_text) << file_text(path).substr(0, 40);
    // The other hard link sees the new text, so the export wrote into the existing inode.
    EXPECT_TRUE(file_text(dir.file("other.json")) == new_text);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(ExportRoundTrip, ImportGivesBackTheCollectionApartFromTheListedLosses)
{
    // The arena owns the collections; the tree links them by raw pointer through append_child.
    CollectionArena arena;
    HashState hash;
    Collection* root = arena.make();
    // The name mixes an escaped quote with non-ASCII bytes, so both the escaping and the UTF-8
    // must survive export and import.
    root->name.set("Round \"trip\" \xE2\x9C\x93");
    root->auth.type = AuthType::Basic;
    root->auth.basic_username.set("top");
    Collection* folder = arena.make();
    folder->name.set("Folder");
    folder->auth.type = AuthType::Token;
    // A 3000-character token checks that long values come back whole.
    folder->auth.bearer_token.set(std::string(3000, 't'));
    append_child(root, folder);
    Collection* empty = arena.make();
    empty->name.set("Empty");
    append_child(folder, empty);

    root->requests.push_back(make_request("Get", HttpMethod::Get, "https://api.example.com:8443/u/:id"));
    Request& get = root->requests.back();
    // Span {31, 34} covers ":id" in the URL above.
    get.path_params["id"] = PathParam{{{31, 34}}, TextValue("42")};
    get.query_params.push_back({1, Text512("q"), TextValue("a b"), false});
    get.query_params.push_back({2, Text512("off"), TextValue("1"), true});
    get.headers.push_back({3, Text512("X-One"), TextValue("1"), false});
    get.headers.push_back({4, Text512("X-Off"), TextValue("0"), true});
    get.auth.type = AuthType::Token;
    get.auth.bearer_token.set("tok");
    get.auth.bearer_prefix.set("Token");  // not written

    folder->requests.push_back(make_request("Post", HttpMethod::Post, "{{base}}/items"));
    Request& post = folder->requests.back();
    post.body = RequestBody{BodyType::JSON, "{\"a\":\"\\u00e9\xE2\x82\xAC\"}\n", {}, ""};
    post.auth.type = AuthType::ApiKey;
    post.auth.api_key_key.set("X-Key");
    post.auth.api_key_value.set("secret");
    post.auth.api_key_add_to = ApiKeyAddTo::QueryParam;
    folder->requests.push_back(make_request("Form", HttpMethod::Put, "h"));
    Request& form = folder->requests.back();
    form.body.type = BodyType::Form;
    form.body.structured.push_back(FormField{5, Text512("t"), TextValue("v"), {}, true, false, Text128("text/plain")});
    form.body.structured.push_back(FormField{6, Text512("f"), TextValue(""), {"/"}, false, true, Text128("")});
    folder->requests.push_back(make_request("Url", HttpMethod::Options, "h"));
    folder->requests.back().body.type = BodyType::X_WWW_Form_Urlencoded;
    folder->requests.back().body.structured.push_back(FormField{7, Text512("a"), TextValue("1"), {}, false, false, Text128("")});
    folder->requests.push_back(make_request("Basic", HttpMethod::Head, "h"));
    folder->requests.back().auth.type = AuthType::Basic;
    folder->requests.back().auth.basic_username.set("user");
    folder->requests.back().auth.basic_password.set("pw");

    // The import parses the exported text; a null root means failure, with run.error giving the
    // reason.
    CollectionImport run(collection_text(*root));
    ASSERT_NE(run.root, nullptr) << run.error;
    EXPECT_TRUE(run.warnings().empty()) << ::testing::PrintToString(run.warnings());
    EXPECT_EQ(run.root->name, root->name);
    // The collection's and the folders' own authorization come back; an empty folder has none.
    EXPECT_EQ(run.root->auth, root->auth);
    ASSERT_NE(run.root->first, nullptr);
    EXPECT_EQ(run.root->first->auth, folder->auth);
    EXPECT_EQ(run.root->first->first->auth.type, AuthType::InheritFromParent);
    ASSERT_NE(run.root->first->first, nullptr);
    EXPECT_EQ(run.root->first->first->name.view(), "Empty");  // an empty folder comes back as a folder

    // Compares the fields the export is expected to preserve, field by field, so a failure names
    // the field and the request.
    const auto same = [](const Request& a, const Request& b) {
        SCOPED_TRACE(a.name.view());
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.method, b.method);
        EXPECT_EQ(a.url, b.url);
        EXPECT_EQ(a.path_params, b.path_params);
        ASSERT_EQ(a.query_params.size(), b.query_params.size());
        for (std::size_t i = 0; i < a.query_params.size(); ++i) {
            EXPECT_EQ(a.query_params[i].key, b.query_params[i].key);
            EXPECT_EQ(a.query_params[i].value, b.query_params[i].value);
            EXPECT_EQ(a.query_params[i].disabled, b.query_params[i].disabled);
        }
        ASSERT_EQ(a.headers.size(), b.headers.size());
        for (std::size_t i = 0; i < a.headers.size(); ++i) {
            EXPECT_EQ(a.headers[i].key, b.headers[i].key);
            EXPECT_EQ(a.headers[i].disabled, b.headers[i].disabled);
        }
        EXPECT_EQ(a.body.type, b.body.type);
        EXPECT_EQ(a.body.text, b.body.text);
        EXPECT_EQ(a.body.binary_path, b.body.binary_path);
        ASSERT_EQ(a.body.structured.size(), b.body.structured.size());
        for (std::size_t i = 0; i < a.body.structured.size(); ++i) {
            // The form field's id is copied over before comparing, since ids are not carried
            // through the round trip.
            FormField x = a.body.structured[i];
            x.id = b.body.structured[i].id;
            EXPECT_EQ(x, b.body.structured[i]);
        }
        Authorization auth = a.auth;
        auth.bearer_prefix.clear();  // the prefix is not written
        EXPECT_EQ(auth, b.auth);
    };
    // The root holds only the "Get" request; the folder's requests must come back in the same
    // order.
    ASSERT_EQ(run.root->requests.size(), 1u);
    same(get, run.root->requests[0]);
    ASSERT_EQ(run.root->first->requests.size(), folder->requests.size());
    for (std::size_t i = 0; i < folder->requests.size(); ++i) same(folder->requests[i], run.root->first->requests[i]);
    // Import gives the request a fresh id instead of reusing the original one.
    EXPECT_NE(run.root->requests[0].id, get.id);
}
