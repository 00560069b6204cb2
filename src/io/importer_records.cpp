// Import files: turning a typed document into the system's records.
#include "io/importer.h"

#include "base/ascii.h"
#include "base/log.h"
#include "io/file_error_names.h"
#include "store/url_params.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unordered_map>

namespace tarnwick {

void ImportReport::warn(const logging::Location& where, std::string message)
{
    logging::log(logging::Level::Warning, where, message);
    warnings.push_back(std::move(message));
}

namespace {

constexpr const char* postman_request_location = "import_request";
constexpr const char* insomnia_location = "import_insomnia_v4_collection";
constexpr std::string_view postman_cloud_prefix = "postman-cloud:///";

// A Warning of the import, `pattern` with each "%s" or "%v" replaced by the next of the parts,
// logged at the line that gives it under the name of `function`.
#define IMPORT_WARN(report, function, pattern, ...)                                                                 \
    (report).warn(::tarnwick::logging::Location{__FILE__, __LINE__, function},                            \
                  ::tarnwick::format_message(pattern, __VA_ARGS__))

// Whose value is being set, for the warning of a value cut: the log names the field and the
// request or environment it belongs to.
struct ValueOwner {
    ImportReport& report;
    const char* function;
    std::string_view kind;  // "request" or "environment"
    std::string_view name;
};

// Sets a value field; a value longer than the field holds (or with a zero byte, where the field
// ends it) is cut, and the cut is reported as a part left out.
template <std::size_t N>
void set_value(TextBuf<N>& field, std::string_view text, const ValueOwner& owner, std::string_view what)
{
    field.set(text);
    if (field.size() == text.size()) return;
    IMPORT_WARN(owner.report, owner.function, "%s of %s \"%s\" cut from %v to %v bytes",
         {what, owner.kind, owner.name, std::to_string(text.size()), std::to_string(field.size())});
}

// "value of header \"X\"": what a warning of a cut row value names.
std::string row_value(std::string_view row_kind, std::string_view key)
{
    return "Value of " + std::string(row_kind) + " \"" + std::string(key) + "\"";
}

Collection* new_collection(CollectionArena& arena, std::string_view name)
{
    Collection* node = arena.make();
    node->id = generate_id();
    node->name.set(name);
    return node;
}

// The method named exactly (case-sensitive) by `text`; Warning and GET for anything else.
HttpMethod import_method(std::string_view text, std::string_view request_name, const char* location, ImportReport& report)
{
    for (std::int64_t i = 0; i < http_method_count; ++i) {
        const auto method = static_cast<HttpMethod>(i);
        if (http_method_name(method) == text) return method;
    }
    IMPORT_WARN(report, location, "Unsupported method \"%s\" for request \"%s\". Setting method to GET", {text, request_name});
    return HttpMethod::Get;
}

// A row of the key, value and disabled kind (query parameter, header, text form field);
// `row_kind` names it in the warning of a cut value.
template <class Row>
Row key_value_row(std::string_view key, std::string_view value, bool disabled, const ValueOwner& owner,
                  std::string_view row_kind)
{
    Row row;
    row.id = generate_id();
    row.key.set(key);
    set_value(row.value, value, owner, row_value(row_kind, key));
    row.disabled = disabled;
    return row;
}

void set_text_body(RequestBody& body, BodyType type, std::string_view text)
{
    body.type = type;
    body.text.reserve(std::max<std::size_t>(1024, text.size()));
    body.text.assign(text.data(), text.size());
}

// The path parameters of the stored URL, each valued by `value_of(name)` on its first occurrence.
template <class ValueOf>
void import_path_params(Request& request, ValueOf value_of, const ValueOwner& owner)
{
    for (auto& occurrence : scan_path_params(request.url.view())) {
        auto [entry, created] = request.path_params.try_emplace(occurrence.name);
        if (created) set_value(entry->second.value, value_of(occurrence.name), owner, row_value("path parameter", occurrence.name));
        for (const auto& position : occurrence.indices) entry->second.indices.push_back(position);
    }
}

void finish_request(Request& request, Collection* node, HashState& hash)
{
    request.collection = node;
    request.modification_hash = compute_request_hash(hash, request);
    request.is_modified = false;
}

// ---- Postman ----

void import_path_params_from_url(Request& request, const std::vector<PostmanVariable>& variables, const ValueOwner& owner)
{
    import_path_params(
        request,
        [&](const std::string& name) -> std::string_view {
            for (const auto& variable : variables)
                if (variable.key == name || (variable.key.empty() && variable.id == name)) return variable.value;
            return {};
        },
        owner);
}

// The URL of a url object without "raw", from its parts, as Postman writes a URL: protocol
// with "://", the host's labels joined by ".", ":" and the port, and each path segment after
// a "/" (a path given as text has one "/" before it, unless it begins with one). The query
// goes to the rows, as with "raw". The fragment is kept only where there is no query, as a
// "raw" cut at its query keeps it: beside query rows it would take in the query built from
// them.
std::string postman_url_of_parts(const PostmanUrl& url)
{
    std::string out;
    if (!url.protocol.empty()) out.append(url.protocol).append(url.protocol.ends_with("://") ? "" : "://");
    for (std::size_t i = 0; i < url.host.size(); ++i) out.append(i == 0 ? "" : ".").append(url.host[i]);
    if (!url.port.empty()) out.append(":").append(url.port);
    if (url.path_shape == ValueShape::Text) {
        const std::string& path = url.path.front();
        if (!path.empty()) out.append(path.starts_with('/') ? "" : "/").append(path);
    } else {
        for (const auto& segment : url.path) out.append("/").append(segment);
    }
    if (!url.hash.empty() && url.query.empty()) out.append("#").append(url.hash);
    return out;
}

// The authorization Postman gives a request, a folder or the collection itself; `owner` says
// whose it is in the warnings ("request" or "collection" and its name).
void import_postman_auth(Authorization& auth, const std::optional<PostmanAuth>& source, const ValueOwner& owner)
{
    if (!source) return;
    const PostmanAuth& in = *source;
    ImportReport& report = owner.report;
    const std::string whose = std::string(owner.kind) + " \"%s\"";
    const std::string_view name = owner.name;
    if (in.type == "noauth") {
        // None, not inherited: below a collection with an authorization, inheriting would send
        // credentials the file withholds.
        auth = no_authorization();
        return;
    }
    if (in.type == "basic") {
        auth.type = AuthType::Basic;
        if (in.basic.empty()) IMPORT_WARN(report, postman_request_location, "Basic auth with no fields for " + whose + ".", {name});
        for (const auto& field : in.basic) {
            if (field.value.empty()) continue;
            if (field.key == "username")
                auth.basic_username.set(field.value);
            else if (field.key == "password")
                set_value(auth.basic_password, field.value, owner, "Basic auth password");
        }
    } else if (in.type == "bearer") {
        auth.type = AuthType::Token;
        if (in.bearer.empty())
            IMPORT_WARN(report, postman_request_location, "Bearer auth with no token for " + whose + ".", {name});
        else
            set_value(auth.bearer_token, in.bearer.front().value, owner, "Bearer token");
    } else if (in.type == "apikey") {
        auth.type = AuthType::ApiKey;
        for (const auto& field : in.apikey) {
            if (field.value.empty()) continue;
            if (field.key == "key") {
                auth.api_key_key.set(field.value);
            } else if (field.key == "value") {
                set_value(auth.api_key_value, field.value, owner, "API key value");
            } else if (field.key == "in") {
                if (field.value == "header") auth.api_key_add_to = ApiKeyAddTo::Header;
                if (field.value == "query") auth.api_key_add_to = ApiKeyAddTo::QueryParam;
            }
        }
    } else {
        IMPORT_WARN(report, postman_request_location,
             "Unsupported auth type \"%s\" for " + whose + ". Setting auth to InheritFromParent", {in.type, name});
    }
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The media type of a Content-Type value: the part before any ";" (its parameters), in lower
// case, without the blanks around it.
std::string media_type(std::string_view content_type)
{
    return ascii_lower(trimmed(content_type.substr(0, content_type.find(';'))));
}

// The kind of text body the request's own first enabled Content-Type row names (Text when it
// names none of the others, or when there is no such row). Older Postman files give a raw body
// no language and say what it holds only there.
BodyType text_body_type_of_headers(const Request& request)
{
    for (const auto& header : request.headers) {
        if (header.disabled || ascii_lower(trimmed(header.key.view())) != "content-type") continue;
        const std::string type = media_type(header.value.view());
        if (type == "application/json" || type.ends_with("+json")) return BodyType::JSON;
        if (type == "application/xml" || type == "text/xml" || type.ends_with("+xml")) return BodyType::XML;
        if (type == "text/html") return BodyType::HTML;
        return BodyType::Text;
    }
    return BodyType::Text;
}

void import_postman_body(Request& request, const PostmanBody& in, const ValueOwner& owner)
{
    RequestBody& body = request.body;
    ImportReport& report = owner.report;
    const std::string_view name = owner.name;
    if (in.mode == "raw") {
        set_text_body(body, BodyType::Text, in.raw);
        const std::string& language = in.raw_language;
        if (language.empty()) {
            body.type = text_body_type_of_headers(request);
        } else if (language == "json") {
            body.type = BodyType::JSON;
        } else if (language == "html") {
            body.type = BodyType::HTML;
        } else if (language == "xml") {
            body.type = BodyType::XML;
        } else if (!language.empty() && language != "text") {
            IMPORT_WARN(report, postman_request_location,
                        "Unsupported language for textual body \"%s\" for request \"%s\". Setting body type to text",
                        {language, name});
        }
    } else if (in.mode == "urlencoded") {
        body.type = BodyType::X_WWW_Form_Urlencoded;
        for (const auto& entry : in.urlencoded) body.structured.push_back(key_value_row<FormField>(entry.key, entry.value, entry.disabled, owner, "form field"));
    } else if (in.mode == "formdata") {
        body.type = BodyType::Form;
        for (const auto& entry : in.formdata) {
            FormField field;
            field.id = generate_id();
            field.key.set(entry.key);
            field.content_type.set(entry.content_type);
            field.disabled = entry.disabled;
            if (entry.type == "file") {
                field.is_file = true;
                if (entry.src_shape == ValueShape::List) {
                    IMPORT_WARN(report, postman_request_location,
                                "Unsupported array value for body file type for request \"%s\" for form field with key "
                                "\"%s\". Setting value to none",
                                {name, entry.key});
                } else if (entry.src_shape == ValueShape::Text) {
                    if (entry.src.starts_with(postman_cloud_prefix))
                        IMPORT_WARN(report, postman_request_location,
                                    "Can't import postman-cloud file for request \"%s\" for form field with key \"%s\"",
                                    {name, entry.key});
                    else
                        field.file_paths.push_back(entry.src);
                }
            } else {
                set_value(field.value, entry.value, owner, row_value("form field", entry.key));
            }
            body.structured.push_back(std::move(field));
        }
    } else if (in.mode == "file") {
        body.type = BodyType::File;
        if (!in.file.src) return;
        const std::string& src = *in.file.src;
        if (src.starts_with(postman_cloud_prefix)) {
            IMPORT_WARN(report, postman_request_location, "Can't import postman-cloud file for request \"%s\"", {name});
            return;
        }
        struct stat info {};
        if (::stat(src.c_str(), &info) != 0) {
            IMPORT_WARN(report, postman_request_location,
                        "Failed to stat body file for request \"%s\". Setting value to none. Reason: %v",
                        {name, file_error_name(errno)});
            return;
        }
        body.binary_path = src;
    } else {
        IMPORT_WARN(report, postman_request_location, "Unsupported body type \"%s\" for request \"%s\". Setting body to none",
                    {in.mode, name});
    }
}

Request import_request(const PostmanCollectionItem& item, ImportReport& report)
{
    Request request;
    request.id = generate_id();
    request.name.set(item.name);
    const ValueOwner owner{report, postman_request_location, "request", item.name};
    if (item.request_shape == ValueShape::Text) {
        set_value(request.url, item.request_text, owner, "URL");
        return request;
    }
    if (item.request_shape != ValueShape::Object) return request;
    const PostmanRequest& in = item.request;
    if (in.url_shape == ValueShape::Text) {
        set_value(request.url, in.url_text, owner, "URL");
    } else if (in.url_shape == ValueShape::Object) {
        const std::string_view raw = in.url.raw;
        if (raw.empty())
            set_value(request.url, postman_url_of_parts(in.url), owner, "URL");
        else
            set_value(request.url, raw.substr(0, raw.find('?')), owner, "URL");
        for (const auto& query : in.url.query)
            request.query_params.push_back(key_value_row<QueryParam>(query.key.value_or(""), query.value.value_or(""),
                                                                     query.disabled, owner, "query parameter"));
        import_path_params_from_url(request, in.url.variables, owner);
    }
    request.method = import_method(in.method, item.name, postman_request_location, report);
    import_postman_auth(request.auth, in.auth, owner);
    for (const auto& header : in.headers)
        request.headers.push_back(key_value_row<RequestHeader>(header.key, header.value, header.disabled, owner, "header"));
    if (in.body) import_postman_body(request, *in.body, owner);
    return request;
}

// The items below `root`, without recursion: `open` holds the lists being added, innermost
// last, each with the node it fills.
void add_items(Collection* root, const std::vector<PostmanCollectionItem>& items, CollectionArena& arena, HashState& hash,
               ImportReport& report)
{
    struct Open {
        Collection* node;
        const std::vector<PostmanCollectionItem>* items;
        std::size_t next = 0;
    };
    std::vector<Open> open{{root, &items}};
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.items->size()) {
            open.pop_back();
            continue;
        }
        const PostmanCollectionItem& item = (*top.items)[top.next++];
        if (!is_postman_folder(item)) {
            Request request = import_request(item, report);
            finish_request(request, top.node, hash);
            top.node->requests.push_back(std::move(request));
        } else {
            Collection* child = new_collection(arena, item.name);
            import_postman_auth(child->auth, item.auth, {report, postman_request_location, "collection", item.name});
            append_child(top.node, child);
            open.push_back({child, &item.items});
        }
    }
}

// ---- Insomnia ----

void import_insomnia_auth(Request& request, const InsomniaV4Authentication& in, const ValueOwner& owner)
{
    Authorization& auth = request.auth;
    ImportReport& report = owner.report;
    const std::string_view name = owner.name;
    // An empty authentication inherits; "none" is Insomnia's "No Authentication", which sends
    // nothing whatever the folders above say.
    if (in.type.empty()) return;
    if (in.type == "none") {
        auth = no_authorization();
    } else if (in.type == "basic") {
        auth.type = AuthType::Basic;
        auth.basic_username.set(in.username);
        set_value(auth.basic_password, in.password, owner, "Basic auth password");
    } else if (in.type == "bearer") {
        auth.type = AuthType::Token;
        set_value(auth.bearer_token, in.token, owner, "Bearer token");
        auth.bearer_prefix.set(in.prefix);
    } else if (in.type == "apikey") {
        auth.type = AuthType::ApiKey;
        auth.api_key_key.set(in.key);
        set_value(auth.api_key_value, in.value, owner, "API key value");
        if (in.add_to == "queryParams") {
            auth.api_key_add_to = ApiKeyAddTo::QueryParam;
        } else if (in.add_to == "cookie") {
            IMPORT_WARN(report, insomnia_location, "API key auth with add_to value of cookie is not supported. Adding the API key to Header", {});
        } else if (in.add_to != "header") {
            IMPORT_WARN(report, insomnia_location, "Unsupported API key add_to value \"%s\" for request \"%s\". Setting add_to to Header",
                        {in.add_to, name});
        }
    } else {
        IMPORT_WARN(report, insomnia_location, "Unsupported auth type \"%s\" for request \"%s\". Setting auth to InheritFromParent",
                    {in.type, name});
    }
}

void import_insomnia_body(Request& request, const InsomniaV4Body& in, const ValueOwner& owner)
{
    RequestBody& body = request.body;
    ImportReport& report = owner.report;
    const std::string_view name = owner.name;
    const std::string mime = media_type(in.mime_type);
    if (mime.empty()) {
        if (!in.text.empty()) set_text_body(body, BodyType::Text, in.text);
    } else if (mime == "text/plain") {
        set_text_body(body, BodyType::Text, in.text);
    } else if (mime == "application/json") {
        set_text_body(body, BodyType::JSON, in.text);
    } else if (mime == "text/html") {
        set_text_body(body, BodyType::HTML, in.text);
    } else if (mime == "text/xml" || mime == "application/xml") {
        set_text_body(body, BodyType::XML, in.text);
    } else if (mime == "multipart/form-data" || mime == "application/x-www-form-urlencoded") {
        const bool multipart = mime == "multipart/form-data";
        body.type = multipart ? BodyType::Form : BodyType::X_WWW_Form_Urlencoded;
        for (const auto& param : in.params) {
            FormField field = key_value_row<FormField>(param.name, "", param.disabled, owner, "form field");
            if (multipart && param.type == "file") {
                field.is_file = true;
                if (!param.file_name.empty()) field.file_paths.push_back(param.file_name);
            } else {
                set_value(field.value, param.value, owner, row_value("form field", param.name));
            }
            body.structured.push_back(std::move(field));
        }
    } else {
        IMPORT_WARN(report, insomnia_location, "Unsupported body type \"%s\" for request \"%s\"", {in.mime_type, name});
    }
}

Request import_insomnia_request(const InsomniaV4Resource& in, ImportReport& report)
{
    Request request;
    request.id = generate_id();
    request.name.set(in.name);
    const ValueOwner owner{report, insomnia_location, "request", in.name};
    set_value(request.url, in.url, owner, "URL");
    for (const auto& param : in.parameters)
        request.query_params.push_back(
            key_value_row<QueryParam>(param.name, param.value, param.disabled, owner, "query parameter"));
    request.method = import_method(in.method, in.name, insomnia_location, report);
    for (const auto& header : in.headers)
        request.headers.push_back(key_value_row<RequestHeader>(header.name, header.value, header.disabled, owner, "header"));
    import_insomnia_auth(request, in.authentication, owner);
    import_path_params(
        request,
        [&](const std::string& param_name) -> std::string_view {
            for (const auto& param : in.path_parameters)
                if (param.name == param_name) return param.value;
            return {};
        },
        owner);
    import_insomnia_body(request, in.body, owner);
    return request;
}

// Where each registered group's chain of parents leads. Groups on a loop never reach the
// workspace; every other group gets its depth below the workspace, or -1 when its chain ends
// at a parent that is missing or on a loop.
struct GroupChains {
    std::vector<int> depth;
    std::vector<bool> on_loop;
};

constexpr int parent_is_workspace = -1;
constexpr int parent_is_missing = -2;

GroupChains follow_group_chains(const std::vector<int>& parent_of)
{
    const std::size_t n = parent_of.size();
    GroupChains chains{std::vector<int>(n, -1), std::vector<bool>(n, false)};
    std::vector<char> state(n, 0);  // 0 not seen, 1 on the walk in progress, 2 settled
    std::vector<int> walk;
    for (std::size_t first = 0; first < n; ++first) {
        if (state[first]) continue;
        walk.clear();
        int at = static_cast<int>(first);
        while (at >= 0 && state[static_cast<std::size_t>(at)] == 0) {
            state[static_cast<std::size_t>(at)] = 1;
            walk.push_back(at);
            at = parent_of[static_cast<std::size_t>(at)];
        }
        const bool met_itself = at >= 0 && state[static_cast<std::size_t>(at)] == 1;
        for (const int member : walk) state[static_cast<std::size_t>(member)] = 2;
        int depth = -1;  // of the group the walk ended at
        if (at == parent_is_workspace) {
            depth = 0;
        } else if (met_itself) {
            // The walk met itself: the groups from `at` to the end of the walk form a loop.
            auto loop_start = std::find(walk.begin(), walk.end(), at);
            for (auto it = loop_start; it != walk.end(); ++it) chains.on_loop[static_cast<std::size_t>(*it)] = true;
            walk.erase(loop_start, walk.end());
        } else if (at >= 0) {
            depth = chains.depth[static_cast<std::size_t>(at)];
        }
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            depth = depth < 0 ? -1 : depth + 1;
            chains.depth[static_cast<std::size_t>(*it)] = depth;
        }
    }
    return chains;
}

// What the import of an export makes, worked out before anything is made or logged.
struct InsomniaV4Plan {
    const InsomniaV4Resource* workspace = nullptr;  // the last one
    std::vector<const InsomniaV4Resource*> requests;
    std::vector<const InsomniaV4Resource*> groups;
    std::vector<const InsomniaV4Resource*> unrecognized;
    std::vector<int> group_entry;  // per group: its index among the registered, or one of the two below
    std::vector<const InsomniaV4Resource*> registered;
    std::unordered_map<std::string_view, int> registered_index;
    std::vector<int> parent_of;  // per registered group
    GroupChains chains;
};

constexpr int group_without_id = -1;
constexpr int group_with_duplicate_id = -2;

InsomniaV4Plan make_insomnia_plan(const InsomniaV4Collection& document)
{
    InsomniaV4Plan plan;
    for (const auto& resource : document.resources) {
        if (resource.type == "request")
            plan.requests.push_back(&resource);
        else if (resource.type == "request_group")
            plan.groups.push_back(&resource);
        else if (resource.type == "workspace")
            plan.workspace = &resource;
        else if (resource.type != "environment" && resource.type != "cookie_jar" && resource.type != "api_spec")
            plan.unrecognized.push_back(&resource);
    }
    if (!plan.workspace) return plan;
    for (const InsomniaV4Resource* group : plan.groups) {
        if (group->id.empty()) {
            plan.group_entry.push_back(group_without_id);
        } else if (group->id == plan.workspace->id || plan.registered_index.contains(group->id)) {
            plan.group_entry.push_back(group_with_duplicate_id);
        } else {
            plan.group_entry.push_back(static_cast<int>(plan.registered.size()));
            plan.registered_index.emplace(group->id, static_cast<int>(plan.registered.size()));
            plan.registered.push_back(group);
        }
    }
    plan.parent_of.assign(plan.registered.size(), parent_is_missing);
    for (std::size_t i = 0; i < plan.registered.size(); ++i) {
        const std::string_view parent_id = plan.registered[i]->parent_id;
        if (const auto group = plan.registered_index.find(parent_id); group != plan.registered_index.end())
            plan.parent_of[i] = group->second;
        else if (parent_id == plan.workspace->id)
            plan.parent_of[i] = parent_is_workspace;
    }
    plan.chains = follow_group_chains(plan.parent_of);
    return plan;
}

}  // namespace

bool is_postman_folder(const PostmanCollectionItem& item)
{
    return !item.items.empty() || (item.has_items && item.request_shape == ValueShape::Absent);
}

PostmanCollection::~PostmanCollection()
{
    // Each item is released once the items below it have been moved out to `pending`.
    std::vector<PostmanCollectionItem> pending = std::move(items);
    while (!pending.empty()) {
        PostmanCollectionItem item = std::move(pending.back());
        pending.pop_back();
        for (auto& child : item.items) pending.push_back(std::move(child));
    }
}

Collection* import_postman_collection(const PostmanCollection& document, CollectionArena& arena, HashState& hash,
                                      ImportReport& report)
{
    Collection* root = new_collection(arena, document.info.name);
    import_postman_auth(root->auth, document.auth, {report, postman_request_location, "collection", document.info.name});
    add_items(root, document.items, arena, hash, report);
    return root;
}

int insomnia_v4_folder_depth(const InsomniaV4Collection& document)
{
    const InsomniaV4Plan plan = make_insomnia_plan(document);
    int deepest = 0;
    for (const int depth : plan.chains.depth) deepest = std::max(deepest, depth);
    return deepest;
}

Collection* import_insomnia_v4_collection(const InsomniaV4Collection& document, CollectionArena& arena, HashState& hash,
                                         ImportReport& report)
{
    const InsomniaV4Plan plan = make_insomnia_plan(document);
    // Pass 1: the resources by kind, in file order.
    for (const InsomniaV4Resource* resource : plan.unrecognized)
        IMPORT_WARN(report, insomnia_location, "Unrecognized resource type for insomnia v4: \"%s\"", {resource->type});
    // Pass 2: the top-level collection.
    if (!plan.workspace) return nullptr;
    Collection* root = new_collection(arena, plan.workspace->name);

    // Pass 3: every group gets a node, not linked yet.
    std::vector<Collection*> group_nodes;
    for (std::size_t i = 0; i < plan.groups.size(); ++i) {
        const std::string& name = plan.groups[i]->name;
        if (plan.group_entry[i] == group_without_id)
            IMPORT_WARN(report, insomnia_location, "Ignoring collection with an empty id: \"%s\"", {name});
        else if (plan.group_entry[i] == group_with_duplicate_id)
            IMPORT_WARN(report, insomnia_location, "Ignoring collection with a duplicate id: \"%s\"", {name});
        else
            group_nodes.push_back(new_collection(arena, name));
    }

    // Pass 4: the requests, each into the node of its parent.
    for (const InsomniaV4Resource* resource : plan.requests) {
        Collection* parent = nullptr;
        if (resource->parent_id == plan.workspace->id)
            parent = root;
        else if (const auto group = plan.registered_index.find(resource->parent_id); group != plan.registered_index.end())
            parent = group_nodes[static_cast<std::size_t>(group->second)];
        if (!parent) {
            IMPORT_WARN(report, insomnia_location, "Failed to find parent collection for request \"%s\"", {resource->name});
            continue;
        }
        Request request = import_insomnia_request(*resource, report);
        finish_request(request, parent, hash);
        parent->requests.push_back(std::move(request));
    }

    // Pass 5: the groups linked under their parents. A group that is its own ancestor stays
    // out, so the nodes never form a loop.
    for (std::size_t i = 0; i < plan.registered.size(); ++i) {
        const std::string& name = plan.registered[i]->name;
        const int parent = plan.parent_of[i];
        if (parent == parent_is_missing) {
            IMPORT_WARN(report, insomnia_location, "Failed to find parent collection for collection \"%s\". We might be leaking memory",
                        {name});
        } else if (plan.chains.on_loop[i]) {
            IMPORT_WARN(report, insomnia_location, "Ignoring collection that is its own ancestor: \"%s\"", {name});
        } else {
            append_child(parent == parent_is_workspace ? root : group_nodes[static_cast<std::size_t>(parent)], group_nodes[i]);
        }
    }
    return root;
}

Environment import_postman_environment(const PostmanEnvironment& document, ImportReport& report)
{
    Environment environment;
    environment.id = generate_id();
    environment.name.set(document.name);
    environment.variables.reserve(document.values.size());
    for (const auto& value : document.values) {
        EnvironmentVariableField field;
        field.variable.set(value.key);
        set_value(field.value, value.value, {report, "import_postman_environment", "environment", document.name},
                  row_value("variable", value.key));
        field.enabled = value.enabled;
        environment.variables.push_back(std::move(field));
    }
    return environment;
}

}  // namespace tarnwick
