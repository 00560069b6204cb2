#include "io/exporter.h"

#include "io/file_error_names.h"
#include "io/importer.h"
#include "store/file_io.h"
#include "store/url_params.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

using json::Value;

// Builds an object member by member, in writing order.
class Object {
public:
    Object& add(std::string_view key, Value value)
    {
        members_.push_back(json::Member{std::string(key), std::move(value)});
        return *this;
    }
    Object& text(std::string_view key, std::string_view value) { return add(key, Value(std::string(value))); }
    // A text field that is left out when empty.
    Object& text_unless_empty(std::string_view key, std::string_view value)
    {
        return value.empty() ? *this : text(key, value);
    }
    Object& boolean(std::string_view key, bool value) { return add(key, Value(value)); }
    // A list field that is left out when empty.
    Object& list_unless_empty(std::string_view key, Value::Array items)
    {
        return items.empty() ? *this : add(key, Value(std::move(items)));
    }
    Value done() { return Value(std::move(members_)); }

private:
    Value::Object members_;
};

Value auth_field(std::string_view key, std::string_view value)
{
    return Object().text("key", key).text("value", value).text("type", "string").done();
}

Value export_auth(const Authorization& auth)
{
    Object out;
    if (is_no_authorization(auth)) return out.text("type", "noauth").done();
    switch (auth.type) {
    case AuthType::Basic:
        out.text("type", "basic");
        out.add("basic", Value(Value::Array{auth_field("username", auth.basic_username.view()),
                                            auth_field("password", auth.basic_password.view())}));
        break;
    case AuthType::Token:
        out.text("type", "bearer");
        out.add("bearer", Value(Value::Array{auth_field("token", auth.bearer_token.view())}));
        break;
    case AuthType::ApiKey:
        out.text("type", "apikey");
        out.add("apikey", Value(Value::Array{
                              auth_field("key", auth.api_key_key.view()),
                              auth_field("in", auth.api_key_add_to == ApiKeyAddTo::QueryParam ? "query" : "header"),
                              auth_field("value", auth.api_key_value.view())}));
        break;
    case AuthType::InheritFromParent: break;
    }
    return out.done();
}

// The "auth" field of a request, folder or collection, left out when it inherits.
void add_auth_unless_inherited(Object& out, const Authorization& auth)
{
    if (auth.type != AuthType::InheritFromParent) out.add("auth", export_auth(auth));
}

std::string_view raw_language(BodyType type)
{
    switch (type) {
    case BodyType::Text: return "text";
    case BodyType::JSON: return "json";
    case BodyType::HTML: return "html";
    case BodyType::XML: return "xml";
    default: return "";
    }
}

Value export_form_field(const FormField& field)
{
    Object out;
    out.text("key", field.key.view()).text_unless_empty("contentType", field.content_type.view());
    out.boolean("disabled", field.disabled);
    if (!field.is_file) {
        out.text("type", "text").text_unless_empty("value", field.value.view());
    } else {
        out.text("type", "file");
        if (field.file_paths.size() == 1) {
            out.text("src", field.file_paths.front());
        } else if (field.file_paths.size() > 1) {
            Value::Array paths;
            for (const auto& path : field.file_paths) paths.emplace_back(path);
            out.add("src", Value(std::move(paths)));
        }
    }
    return out.done();
}

Value export_body(const RequestBody& body)
{
    Object out;
    Value::Array urlencoded;
    Value::Array formdata;
    switch (body.type) {
    case BodyType::Text:
    case BodyType::JSON:
    case BodyType::HTML:
    case BodyType::XML: out.text("mode", "raw").text_unless_empty("raw", body.text); break;
    case BodyType::X_WWW_Form_Urlencoded:
        out.text("mode", "urlencoded");
        for (const auto& field : body.structured) {
            if (field.key.empty() && field.value.empty()) continue;
            urlencoded.push_back(Object()
                                     .text("key", field.key.view())
                                     .text("value", field.value.view())
                                     .boolean("disabled", field.disabled)
                                     .done());
        }
        break;
    case BodyType::Form:
        out.text("mode", "formdata");
        for (const auto& field : body.structured) {
            if (field.key.empty() && field.value.empty() && field.content_type.empty()) continue;
            formdata.push_back(export_form_field(field));
        }
        break;
    case BodyType::File: out.text("mode", "file"); break;
    case BodyType::None: break;
    }
    out.list_unless_empty("urlencoded", std::move(urlencoded)).list_unless_empty("formdata", std::move(formdata));
    const bool file_path = body.type == BodyType::File && !body.binary_path.empty();
    out.add("file", Object().add("src", file_path ? Value(body.binary_path) : Value()).text("content", "").done());
    out.add("options", Object().add("raw", Object().text("language", raw_language(body.type)).done()).done());
    out.boolean("disabled", false);
    return out.done();
}

Value export_url(const Request& request)
{
    const PostmanUrlParts parts = split_postman_url(request.url.view());
    // A request without rows whose URL holds a query (as Insomnia keeps it) has that query as its
    // rows, in the URL's order, split by the rule a tab uses; the fragment is not part of the
    // query here, since the exported URL keeps it apart.
    std::vector<QueryParam> rows_of_url;
    if (request.query_params.empty()) {
        const std::string_view url = request.url.view();
        rows_of_url = parse_query_text(url_query_text(url.substr(0, url.find('#'))));
    }
    Value::Array query;
    for (const auto& row : request.query_params.empty() ? rows_of_url : request.query_params) {
        if (row.key.empty()) continue;
        query.push_back(
            Object().text("key", row.key.view()).text("value", row.value.view()).boolean("disabled", row.disabled).done());
    }
    Value::Array variables;
    for (const auto& [name, param] : request.path_params) {
        variables.push_back(Object()
                                .text("id", name)
                                .text("key", name)
                                .text("value", param.value.view())
                                .text("type", "string")
                                .text("name", name)
                                .boolean("system", false)
                                .boolean("disabled", false)
                                .done());
    }
    Object out;
    out.text("raw", parts.raw).text_unless_empty("protocol", parts.protocol).text("host", parts.host);
    out.text("path", parts.path).text_unless_empty("port", parts.port).list_unless_empty("query", std::move(query));
    out.text_unless_empty("hash", parts.hash).list_unless_empty("variable", std::move(variables));
    return out.done();
}

// A folder with its own authorization, which the requests below it inherit.
Value folder_item(const Collection& folder, Value::Array items)
{
    Object out;
    out.text("name", folder.name.view()).add("item", Value(std::move(items)));
    add_auth_unless_inherited(out, folder.auth);
    return out.done();
}

// The items of `collection`: its requests, then a folder item for each child with everything
// below it. Without recursion: `open` holds the collections whose items are being built,
// innermost last, so a deep tree needs no deep stack.
Value::Array export_items(const Collection& collection)
{
    struct Open {
        const Collection* node;
        const Collection* next_child;
        Value::Array items;
    };
    const auto open_node = [](const Collection& node) {
        Open open{&node, node.first, {}};
        open.items.reserve(node.requests.size());
        for (const auto& request : node.requests) open.items.push_back(export_request(request));
        return open;
    };
    std::vector<Open> open;
    open.push_back(open_node(collection));
    for (;;) {
        Open& top = open.back();
        if (const Collection* child = top.next_child) {
            top.next_child = child->next;
            open.push_back(open_node(*child));
            continue;
        }
        if (open.size() == 1) return std::move(top.items);
        Value folder = folder_item(*top.node, std::move(top.items));
        open.pop_back();
        open.back().items.push_back(std::move(folder));
    }
}

// Reserves the first `size` bytes of the file; 0, or the error number of fallocate.
int reserve_room(int fd, off_t size)
{
    if (size == 0) return 0;
#if defined(__linux__)
    while (::fallocate(fd, 0, 0, size) != 0)
        if (errno != EINTR) return errno;
    return 0;
#else
    (void)fd;
    return EOPNOTSUPP;  // no reservation: the text is written all the same
#endif
}

// Writes `text` over the start of the file.
bool write_all_at_start(int fd, std::string_view text)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, text);
}

}  // namespace

PostmanUrlParts split_postman_url(std::string_view url)
{
    PostmanUrlParts parts;
    parts.raw = url;
    std::string_view rest = url;
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.hash = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    rest = rest.substr(0, rest.find('?'));
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        parts.protocol = rest.substr(0, scheme);
        rest = rest.substr(scheme + 3);
    }
    std::string_view authority = rest;
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        parts.path = rest.substr(slash + 1);
        authority = rest.substr(0, slash);
    }
    if (const auto at = authority.find('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            parts.host = authority;
        } else {
            parts.host = authority.substr(0, close + 1);
            if (close + 1 < authority.size() && authority[close + 1] == ':') parts.port = authority.substr(close + 2);
        }
    } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        parts.host = authority.substr(0, colon);
        parts.port = authority.substr(colon + 1);
    } else {
        parts.host = authority;
    }
    return parts;
}

json::Value export_request(const Request& request)
{
    Value::Array headers;
    for (const auto& row : request.headers) {
        if (row.key.empty() && row.value.empty()) continue;
        headers.push_back(
            Object().text("key", row.key.view()).text("value", row.value.view()).boolean("disabled", row.disabled).done());
    }
    Object out;
    out.add("url", export_url(request));
    add_auth_unless_inherited(out, request.auth);
    out.text("method", http_method_name(request.method)).list_unless_empty("header", std::move(headers));
    if (request.body.type != BodyType::None) out.add("body", export_body(request.body));
    return Object().text("name", request.name.view()).add("request", out.done()).done();
}

json::Value export_collection_item(const Collection& collection)
{
    return folder_item(collection, export_items(collection));
}

json::Value export_collection_to_postman_v21(const Collection& collection)
{
    Object info;
    info.text("name", collection.name.view()).text("schema", postman_v21_schema);
    Object out;
    out.add("info", info.done()).add("item", Value(export_items(collection)));
    // A folder exported alone takes along the authorization its requests inherit from above it.
    if (const Authorization* auth = authorization_along(&collection)) add_auth_unless_inherited(out, *auth);
    return out.done();
}

json::Value export_environment(const Environment& environment)
{
    Value::Array values;
    values.reserve(environment.variables.size());
    for (const auto& variable : environment.variables) {
        values.push_back(Object()
                             .text("key", variable.variable.view())
                             .text("value", variable.value.view())
                             .text("type", "default")
                             .boolean("enabled", variable.enabled)
                             .done());
    }
    return Object()
        .text("name", environment.name.view())
        .add("values", Value(std::move(values)))
        .text("_postman_variable_scope", "environment")
        .text("_postman_exported_using", postman_exported_using)
        .done();
}

std::string write_export_text(const json::Value& document)
{
    std::string text;
    json::Writer(text).value(document);
    return text;
}

bool write_export_file(const std::string& path, std::string_view text, std::string& error)
{
    // Written into the file the path names (a link is followed), so its mode, owner and other
    // names stay. Only a regular file is written: a pipe or a device is not even opened for it
    // (and, should one take the file's place meanwhile, the open does not wait on it).
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "Is_Dir" : "Not_Regular_File";
        return false;
    }
    const RegularFile file = open_regular_file(path, O_WRONLY | O_CREAT, 0644);
    if (!file) {
        error = file_error_name(file);
        return false;
    }
    // The room for the new text is taken before a byte of the old one is overwritten, so a full
    // disk (or a file size limit) fails the export with the file as it was. A file system that
    // cannot reserve room (NFSv3, FUSE, older ZFS) is written all the same: fallocate itself,
    // not posix_fallocate, whose stand-in on such a file system reads each block, which this
    // write-only descriptor cannot.
    const auto size = static_cast<off_t>(text.size());
    const off_t old_size = file.info.st_size;
    const int reserved = reserve_room(file.fd, size);
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != ENOSYS && reserved != EINVAL) {
        [[maybe_unused]] const int restored = ::ftruncate(file.fd, old_size);  // a partial reservation may have grown it
        ::close(file.fd);
        error = file_error_name(reserved);
        return false;
    }
    const bool written = write_all_at_start(file.fd, text) && ::ftruncate(file.fd, size) == 0;
    const int write_error = errno;
    if (::close(file.fd) != 0 && written) {
        error = file_error_name(errno);
        return false;
    }
    if (!written) error = file_error_name(write_error);
    return written;
}

}  // namespace tarnwick
