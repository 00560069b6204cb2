// Import files: reading, parsing, recognising and the typed reading of each kind.
#include "io/importer.h"

#include "io/file_error_names.h"
#include "store/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace tarnwick {

// Replaces each "%s" or "%v" in pattern with the next entry of parts, in order. A "%" before any
// other letter is copied as is, and markers left after parts run out stay as written: "%s at %v"
// with {"x"} gives "x at %v".
std::string format_message(std::string_view pattern, std::initializer_list<std::string_view> parts)
{
    std::string out;
    out.reserve(pattern.size() + 64);
    auto next = parts.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'v') &&
            next != parts.end()) {
            out.append(*next++);
            // Steps past the marker's letter as well.
            ++i;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

// ---- Reading and recognising ---------------------------------------------------------

bool read_import_file(const std::string& path, std::string& bytes, std::string& error)
{
    // Only a regular file is opened; a missing path, a folder or any other kind of file fails with
    // the short name from file_error_name.
    const RegularFile file = open_regular_file(path, O_RDONLY);
    if (!file) {
        error = file_error_name(file);
        return false;
    }
    std::string out;
    // A file over max_import_file_size is never read and is reported as EFBIG, "File_Too_Large".
    const bool fits = file.info.st_size <= max_import_file_size;
    if (fits) out.reserve(static_cast<std::size_t>(file.info.st_size));
    // The same limit goes to read_all, since the size seen when the file was examined need not be
    // the size that is read.
    const bool read = fits && read_all(file.fd, out, static_cast<std::size_t>(max_import_file_size));
    // errno is taken before close, which may set it again.
    const int read_error = fits ? errno : EFBIG;
    ::close(file.fd);
    if (!read) {
        error = file_error_name(read_error);
        return false;
    }
    // bytes is assigned only on success, so a failed read leaves the caller's buffer as it was.
    bytes = std::move(out);
    return true;
}

namespace {

// The reader's messages by their names.
std::string parse_error_name(const std::string& message)
{
    struct Name {
        const char* message;
        const char* name;
    };
    // Exact parser messages with their short names; the five unterminated forms all mean the text
    // ended early and share "EOF".
    static constexpr Name names[] = {
        {"unexpected end of text, expected a value", "EOF"},
        {"unterminated object", "EOF"},
        {"unterminated array", "EOF"},
        {"unterminated value", "EOF"},
        {"unterminated comment", "EOF"},
        {"unterminated string", "String_Not_Terminated"},
        {"duplicate key", "Duplicate_Object_Key"},
        {"invalid number", "Invalid_Number"},
        {"unexpected character, expected a value", "Illegal_Character"},
        {"invalid \\u escape", "Invalid_String"},
        {"invalid escape in a string", "Invalid_String"},
        {"control character in a string", "Invalid_String"},
        {"invalid UTF-8 in a string", "Invalid_Rune"},
        {"expected a key", "Expected_String_For_Object_Key"},
        {"expected ':'", "Expected_Colon_After_Key"},
        {"unexpected text after the value", "Unexpected_Token"},
        {"nesting too deep", "Nesting_Too_Deep"},
    };
    for (const auto& entry : names)
        if (message == entry.message) return entry.name;
    // Any message not in the table, including one worded even slightly differently, becomes
    // "Unexpected_Token".
    return "Unexpected_Token";
}

}  // namespace

bool parse_import_text(std::string_view bytes, json::Value& document, std::string& error)
{
    json::ParseError parse_error;
    // On failure only the parser's message is kept, turned into a short name.
    if (json::parse(bytes, document, parse_error, max_import_nesting)) return true;
    error = parse_error_name(parse_error.message);
    return false;
}

CollectionSchema detect_collection_schema(const json::Value& document)
{
    // Postman is tried first, so a document whose info.schema equals postman_v21_schema counts as
    // Postman even if it also carries the Insomnia markers.
    if (!document.is_object()) return CollectionSchema::Unknown;
    const json::Value& schema = document["info"]["schema"];
    if (schema.is_string() && schema.as_string() == postman_v21_schema) return CollectionSchema::PostmanV21;
    const json::Value& format = document["__export_format"];
    const json::Value& source = document["__export_source"];
    // Insomnia v4 needs both markers: "__export_format" the integer 4 and "__export_source"
    // beginning with insomnia_export_marker.
    if (format.is_integer() && format.as_integer() == 4 && source.is_string() &&
        source.as_string().starts_with(insomnia_export_marker))
        return CollectionSchema::InsomniaV4;
    return CollectionSchema::Unknown;
}

EnvironmentSchema detect_environment_schema(const json::Value& document)
{
    // find rather than given: "_postman_exported_using" only has to be present, so even a null
    // value counts, while the scope must be the text "environment".
    if (!document.is_object() || !document.find("_postman_exported_using")) return EnvironmentSchema::Unknown;
    const json::Value& scope = document["_postman_variable_scope"];
    return scope.is_string() && scope.as_string() == "environment" ? EnvironmentSchema::Postman : EnvironmentSchema::Unknown;
}

// ---- Typed reading -------------------------------------------------------------------

namespace {

using json::Kind;
using json::Value;

// A phrase for the kind found, read after "found" in Typed::fail's message; both number kinds read
// as "a number".
const char* kind_name(Value& value)
{
    switch (value.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Integer:
    case Kind::Double: return "a number";
    case Kind::String: return "text";
    case Kind::Array: return "a list";
    case Kind::Object: return "an object";
    }
    return "a value";
}

// Where the reading is, for the error text: keys joined by ".", list positions as "[n]".
class Typed {
public:
    // Messages are written straight into the caller's string, so they are in place when a reader
    // returns false.
    explicit Typed(std::string& error) : error_(error) {}

    // A place deep in a tree is named by its first and last steps, so the message stays short.
    bool fail(Value& found, const char* expected)
    {
        // A path longer than 24 steps keeps its first 12 and last 12, joined by "..."; tail then
        // moves back past list positions so the kept end starts with a key. Example: 30 steps
        // "item", "[0]", "item", "[1]", ... give tail 18, a key, so steps 0 to 11, "..." and steps
        // 18 to 29 are written. With 24 steps or fewer, tail equals the size and nothing is cut.
        constexpr std::size_t ends = 12;
        std::size_t tail = path_.size() > 2 * ends ? path_.size() - ends : path_.size();
        while (tail < path_.size() && path_[tail].front() == '[') --tail;  // begins with a key
        std::string where;
        for (std::size_t i = 0; i < path_.size(); ++i) {
            // At step 12 the middle is skipped: "..." is written and the step at tail follows it
            // with no dot.
            if (i == ends && tail < path_.size()) {
                where.append("...");
                i = tail;
            } else if (!where.empty() && path_[i].front() != '[') {
                where.push_back('.');
            }
            where.append(path_[i]);
        }
        // Keys are joined by "." and positions follow directly, giving for instance
        // "item[2].request.url: expected text or an object, found a number"; with no steps the
        // place is "document".
        error_ = (where.empty() ? std::string("document") : where) + ": expected " + expected + ", found " + kind_name(found);
        return false;
    }
    // Fails with `message` alone, for a fault of the whole document rather than of one value.
    bool refuse(std::string message)
    {
        // No path is added: the message stands as given.
        error_ = std::move(message);
        return false;
    }
    // Pushes and pops must pair; Step pairs them for a scope, read_item_tree pairs them by hand.
    void push(std::string step) { path_.push_back(std::move(step)); }
    void pop() { path_.pop_back(); }

private:
    std::string& error_;
    std::vector<std::string> path_;
};

class Step {
public:
    // The step stays pushed while the Step lives, and fail is called while it still exists, so the
    // failing key or position is in the message before the destructor removes it on any return.
    Step(Typed& typed, std::string step) : typed_(typed) { typed_.push(std::move(step)); }
    ~Step() { typed_.pop(); }
    // Not copyable, so no step is popped twice.
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    Typed& typed_;
};

// A member that counts as given: present and not null.
Value* given(Value& object, std::string_view key)
{
    Value* value = object.find(key);
    // A null member counts as absent, so "key": null leaves the target at whatever it held, just
    // as a missing key does.
    return value && !value->is_null() ? value : nullptr;
}

// A number or a boolean as its JSON text.
std::string scalar_text(Value& value)
{
    // Written by json::Writer, so the value keeps its JSON spelling: true becomes "true", the
    // integer 5 becomes "5".
    std::string out;
    json::Writer writer(out);
    writer.value(value);
    return out;
}

// A text or a boolean; absent or null leaves `out` as it is.
template <class T>
bool scalar(Typed& t, Value& object, std::string_view key, T& out)
{
    // Only std::string and bool are used, through text and boolean; any other T would be read as a
    // boolean.
    constexpr bool is_text = std::is_same_v<T, std::string>;
    Value* value = given(object, key);
    if (!value) return true;
    // A kind mismatch fails with the key added to the path, so a boolean under "name" gives a
    // message ending in "name: expected text, found a boolean".
    if (is_text ? !value->is_string() : !value->is_bool()) {
        Step step(t, std::string(key));
        return t.fail(*value, is_text ? "text" : "true or false");
    }
    if constexpr (is_text)
        out = value->take_string();
    else
        out = value->as_bool();
    return true;
}

bool text(Typed& t, Value& object, std::string_view key, std::string& out) { return scalar(t, object, key, out); }
bool boolean(Typed& t, Value& object, std::string_view key, bool& out) { return scalar(t, object, key, out); }

bool optional_text(Typed& t, Value& object, std::string_view key, std::optional<std::string>& out)
{
    std::string value;
    // Absent or null leaves out untouched, even if it already holds text; a given "" becomes an
    // engaged empty string.
    if (!given(object, key)) return true;
    if (!text(t, object, key, value)) return false;
    out = std::move(value);
    return true;
}

// A record: an object (null or absent leave it empty). `present` tells whether it was given.
template <class T, class Read>
bool record(Typed& t, Value& object, std::string_view key, T& out, Read read, bool* present = nullptr)
{
    // The key is pushed before the kind is checked, so both a wrong kind here and any failure
    // inside read are reported under it.
    Value* value = given(object, key);
    if (!value) return true;
    Step step(t, std::string(key));
    if (!value->is_object()) return t.fail(*value, "an object");
    // present is set only once the value is known to be an object, before read runs.
    if (present) *present = true;
    return read(t, *value, out);
}

template <class T, class Read>
bool optional_record(Typed& t, Value& object, std::string_view key, std::optional<T>& out, Read read)
{
    // Read into a fresh T so out is engaged only when the key held an object; absent or null leave
    // out as it was, without resetting it.
    T value{};
    bool present = false;
    if (!record(t, object, key, value, read, &present)) return false;
    if (present) out = std::move(value);
    return true;
}

// A text or a record; `shape` tells which was given. Absent or null leave everything as it is.
template <class T, class Read>
bool text_or_record(Typed& t, Value& object, std::string_view key, ValueShape& shape, std::string& text_out,
                    T& out, Read read)
{
    Value* value = given(object, key);
    if (!value) return true;
    // Text cannot fail, so no path step is needed; shape tells the caller which target was filled.
    if (value->is_string()) {
        shape = ValueShape::Text;
        text_out = value->take_string();
        return true;
    }
    if (value->is_object()) {
        // record looks the key up again and pushes its step itself; shape is set only after the
        // object reads fully.
        if (!record(t, object, key, out, read)) return false;
        shape = ValueShape::Object;
        return true;
    }
    // Any other kind, whether number, boolean or list, fails.
    Step step(t, std::string(key));
    return t.fail(*value, "text or an object");
}

// A list of records; a null element is an empty record.
template <class T, class Read>
bool list(Typed& t, Value& object, std::string_view key, std::vector<T>& out, Read read, bool* present = nullptr)
{
    Value* value = given(object, key);
    if (!value) return true;
    // The key stays on the path for every element, each position added below it.
    Step step(t, std::string(key));
    if (!value->is_array()) return t.fail(*value, "a list");
    if (present) *present = true;
    out.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
        Value& element = value->items()[i];
        // Each element is appended before it is checked, so out's positions match the JSON list's
        // and a null element stays a default record.
        T& item = out.emplace_back();
        if (element.is_null()) continue;
        Step at(t, "[" + std::to_string(i) + "]");
        if (!element.is_object()) return t.fail(element, "an object");
        if (!read(t, element, item)) return false;
    }
    return true;
}

// A text (one entry of `out`) or a list of texts (an entry each; a null element is empty).
bool text_or_text_list(Typed& t, Value& object, std::string_view key, std::vector<std::string>& out)
{
    // out is appended to, not replaced. "host": "a" gives one entry; ["a", null, "b"] gives "a",
    // "" and "b"; a number inside the list fails at its position.
    Value* value = given(object, key);
    if (!value) return true;
    if (value->is_string()) {
        out.push_back(value->take_string());
        return true;
    }
    Step step(t, std::string(key));
    if (!value->is_array()) return t.fail(*value, "text or a list of texts");
    out.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
        Value& element = value->items()[i];
        if (element.is_string()) {
            out.push_back(element.take_string());
        } else if (element.is_null()) {
            out.emplace_back();
        } else {
            Step at(t, "[" + std::to_string(i) + "]");
            return t.fail(element, "text");
        }
    }
    return true;
}

// ---- Postman collection ----

bool read_variable(Typed& t, Value& v, PostmanVariable& out)
{
    // Text is kept, a number or boolean is kept as its JSON text, and any other kind is ignored
    // without failing, unlike an environment variable's value.
    if (Value* value = given(v, "value")) {
        if (value->is_string())
            out.value = value->take_string();
        else if (value->is_number() || value->is_bool())
            out.value = scalar_text(*value);
    }
    // The chain stops at the first failing member, so the earliest bad key in this order is the
    // one reported.
    return text(t, v, "id", out.id) && text(t, v, "key", out.key) && text(t, v, "type", out.type) &&
           text(t, v, "name", out.name) && boolean(t, v, "system", out.system) && boolean(t, v, "disabled", out.disabled);
}

bool read_query_param(Typed& t, Value& v, PostmanQueryParam& out)
{
    // key and value are optional: absent or null gives none, told apart from an empty text.
    return optional_text(t, v, "key", out.key) && optional_text(t, v, "value", out.value) &&
           boolean(t, v, "disabled", out.disabled);
}

bool read_header(Typed& t, Value& v, PostmanHeader& out)
{
    return text(t, v, "key", out.key) && text(t, v, "value", out.value) && boolean(t, v, "disabled", out.disabled);
}

bool read_auth_field(Typed& t, Value& v, AuthField& out)
{
    // value is taken only when it is text, and a null or any other kind is ignored rather than
    // failing, while key and type must be text.
    if (Value* value = v.find("value"); value && value->is_string()) out.value = value->take_string();
    return text(t, v, "key", out.key) && text(t, v, "type", out.type);
}

bool read_auth(Typed& t, Value& v, PostmanAuth& out)
{
    // Only the basic, bearer and apikey lists are read; fields under any other type are not kept.
    return text(t, v, "type", out.type) && list(t, v, "basic", out.basic, read_auth_field) &&
           list(t, v, "bearer", out.bearer, read_auth_field) && list(t, v, "apikey", out.apikey, read_auth_field);
}

bool read_url_path(Typed& t, Value& object, PostmanUrl& out)
{
    Value* value = given(object, "path");
    if (!value) return true;
    // A single text is one segment with shape Text; a list gives shape List and one segment per
    // element.
    if (value->is_string()) {
        out.path_shape = ValueShape::Text;
        out.path.push_back(value->take_string());
        return true;
    }
    Step step(t, "path");
    if (!value->is_array()) return t.fail(*value, "text or a list");
    out.path_shape = ValueShape::List;
    out.path.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
        Value& element = value->items()[i];
        // The segment is appended first, so a null element stays an empty segment at its position.
        std::string& segment = out.path.emplace_back();
        if (element.is_string()) {
            segment = element.take_string();
            continue;
        }
        if (element.is_null()) continue;
        Step at(t, "[" + std::to_string(i) + "]");
        if (!element.is_object()) return t.fail(element, "text or an object");
        // An object element must hold text "type" and "value"; its value becomes the segment, and
        // the type is read only to check its kind, then dropped.
        std::string type;
        if (!text(t, element, "type", type) || !text(t, element, "value", segment)) return false;
    }
    return true;
}

bool read_url(Typed& t, Value& v, PostmanUrl& out)
{
    // "query" and "variable" are accepted only as lists, with no text form, unlike "host" and
    // "path".
    return text(t, v, "raw", out.raw) && text(t, v, "protocol", out.protocol) &&
           text_or_text_list(t, v, "host", out.host) && read_url_path(t, v, out) && text(t, v, "port", out.port) &&
           list(t, v, "query", out.query, read_query_param) && text(t, v, "hash", out.hash) &&
           list(t, v, "variable", out.variables, read_variable);
}

bool read_urlencoded(Typed& t, Value& v, PostmanUrlEncodedParameter& out)
{
    return text(t, v, "key", out.key) && text(t, v, "value", out.value) && boolean(t, v, "disabled", out.disabled);
}

bool read_form_parameter(Typed& t, Value& v, PostmanFormParameter& out)
{
    if (!text(t, v, "key", out.key) || !text(t, v, "contentType", out.content_type) ||
        !boolean(t, v, "disabled", out.disabled) || !text(t, v, "type", out.type) || !text(t, v, "value", out.value))
        return false;
    // src is looked at only after the other members have read.
    Value* src = given(v, "src");
    if (!src) return true;
    if (src->is_string()) {
        out.src_shape = ValueShape::Text;
        out.src = src->take_string();
        return true;
    }
    // For a list only the shape is kept; its entries are neither read nor checked.
    if (src->is_array()) {
        out.src_shape = ValueShape::List;
        return true;
    }
    Step step(t, "src");
    return t.fail(*src, "text or a list");
}

bool read_file(Typed& t, Value& v, PostmanFile& out)
{
    // src is optional, so an absent or null source stays none, told apart from an empty one.
    return optional_text(t, v, "src", out.src) && text(t, v, "content", out.content);
}

bool read_body(Typed& t, Value& v, PostmanBody& out)
{
    // The "options" record is read straight into the language string: only options.raw.language is
    // taken, and a non-object "raw" fails under "options.raw".
    const auto read_options = [&](Typed& t2, Value& options, std::string& language) {
        return record(t2, options, "raw", language,
                      [](Typed& t3, Value& raw, std::string& lang) { return text(t3, raw, "language", lang); });
    };
    return text(t, v, "mode", out.mode) && text(t, v, "raw", out.raw) &&
           list(t, v, "urlencoded", out.urlencoded, read_urlencoded) &&
           list(t, v, "formdata", out.formdata, read_form_parameter) && record(t, v, "file", out.file, read_file) &&
           record(t, v, "options", out.raw_language, read_options) && boolean(t, v, "disabled", out.disabled);
}

bool read_request(Typed& t, Value& v, PostmanRequest& out)
{
    // url can be text, kept in url_text with shape Text, or an object read into url; auth and body
    // are engaged only when given as objects.
    return text_or_record(t, v, "url", out.url_shape, out.url_text, out.url, read_url) &&
           optional_record(t, v, "auth", out.auth, read_auth) && text(t, v, "method", out.method) &&
           list(t, v, "header", out.headers, read_header) && optional_record(t, v, "body", out.body, read_body);
}

// The "item" list of `holder` and the lists below it. Without recursion: `open` holds the lists
// being read, innermost last, so a deep tree needs no deep stack. A folder deeper than the
// import takes fails the reading.
bool read_item_tree(Typed& t, Value& holder, std::vector<PostmanCollectionItem>& out)
{
    // One open "item" list: the JSON list, the typed vector it fills (sized to match), and the
    // JSON value to clear when the list is done.
    struct Open {
        Value* list;
        std::vector<PostmanCollectionItem>* items;
        Value* owner;  // the item whose list it is; null for the collection's own list
        // Position of the next element to read in list.
        std::size_t next = 0;
    };
    // Lists being read, outermost first; only the last one is worked on.
    std::vector<Open> open;
    // Enters the "item" list of `object`, if it has one; its items are made (empty) at once.
    const auto enter = [&](Value& object, std::vector<PostmanCollectionItem>& items, bool& has_items, Value* owner) {
        Value* list = given(object, "item");
        if (!list) return true;
        // "item" is pushed before the kind check so a non-list is reported at it; on success the
        // step stays until the list is finished.
        t.push("item");
        if (!list->is_array()) return t.fail(*list, "a list");
        has_items = true;
        // Each typed vector is resized once, before any pointer to it is stored, and never again,
        // so the pointers in open and the items they hold stay valid.
        items.resize(list->size());
        open.push_back({list, &items, owner});
        return true;
    };
    bool has_items = false;
    // The collection keeps no flag of its own, so has_items is dropped here.
    if (!enter(holder, out, has_items, nullptr)) return false;
    while (!open.empty()) {
        Open& top = open.back();
        // Every element of the innermost list has been read.
        if (top.next == top.list->size()) {
            // What has been read is released at once: the parsed and the typed tree are never
            // both whole.
            *(top.owner ? top.owner : top.list) = Value();
            // Pops the "item" step and, for a nested list, the owning item's position, which was
            // pushed when that item was read.
            open.pop_back();
            t.pop();                       // "item"
            if (!open.empty()) t.pop();  // the position of the item that holds the list
            continue;
        }
        // next moves on before the element is read; top is not used after enter below, since
        // push_back on open may move it.
        const std::size_t at = top.next++;
        Value& element = top.list->items()[at];
        PostmanCollectionItem& item = (*top.items)[at];
        // A null element stays a default item and no step is pushed for it.
        if (element.is_null()) continue;
        // Popped below for an item without a list, or when its list is finished.
        t.push("[" + std::to_string(at) + "]");
        if (!element.is_object()) return t.fail(element, "an object");
        if (!text(t, element, "name", item.name) ||
            !text_or_record(t, element, "request", item.request_shape, item.request_text, item.request, read_request))
            return false;
        // A folder's own authorization: an item that has "item" is a folder in the format.
        if (given(element, "item") && !optional_record(t, element, "auth", item.auth, read_auth)) return false;
        // The number of open lists at this item: 1 for a top-level item, 2 for one inside it, and
        // so on.
        const std::size_t depth = open.size();
        if (!enter(element, item.items, item.has_items, &element)) return false;
        // A folder at a depth above max_imported_folder_depth ends the whole read through refuse,
        // so the message carries no path.
        if (is_postman_folder(item) && depth > static_cast<std::size_t>(max_imported_folder_depth))
            return t.refuse("folders nested more than " + std::to_string(max_imported_folder_depth) + " levels deep");
        // No list was opened, since "item" was absent or null, so the item's JSON is released now
        // and its position popped; an empty list is opened and then closed on the next pass
        // instead.
        if (open.size() == depth) {  // no list below: done with the item
            element = Value();
            t.pop();
        }
    }
    return true;
}

// ---- Insomnia ----

// A key the format does not declare but the import makes use of: taken when it holds a value
// of the expected kind, skipped otherwise, like any other undeclared key.
void if_given_as(Value& object, std::string_view key, bool& out)
{
    // A value of another kind is skipped, leaving out unchanged.
    if (Value* value = given(object, key); value && value->is_bool()) out = value->as_bool();
}

void if_given_as(Value& object, std::string_view key, std::string& out)
{
    if (Value* value = given(object, key); value && value->is_string()) out = value->take_string();
}

bool read_insomnia_parameter(Typed& t, Value& v, InsomniaV4Parameter& out)
{
    // "disabled" is taken leniently, while name and value must be text if given.
    if_given_as(v, "disabled", out.disabled);
    return text(t, v, "name", out.name) && text(t, v, "value", out.value);
}

bool read_insomnia_body_param(Typed& t, Value& v, InsomniaV4BodyParam& out)
{
    if_given_as(v, "disabled", out.disabled);
    if_given_as(v, "type", out.type);
    if_given_as(v, "fileName", out.file_name);
    return text(t, v, "name", out.name) && text(t, v, "value", out.value);
}

bool read_insomnia_body(Typed& t, Value& v, InsomniaV4Body& out)
{
    return text(t, v, "mimeType", out.mime_type) && text(t, v, "text", out.text) &&
           list(t, v, "params", out.params, read_insomnia_body_param);
}

bool read_insomnia_authentication(Typed& t, Value& v, InsomniaV4Authentication& out)
{
    return text(t, v, "type", out.type) && boolean(t, v, "disabled", out.disabled) &&
           boolean(t, v, "useISO88591", out.useISO8559_1) && text(t, v, "username", out.username) &&
           text(t, v, "password", out.password) && text(t, v, "token", out.token) && text(t, v, "prefix", out.prefix) &&
           text(t, v, "key", out.key) && text(t, v, "value", out.value) && text(t, v, "addTo", out.add_to);
}

bool read_insomnia_resource(Typed& t, Value& v, InsomniaV4Resource& out)
{
    // Every resource is read with the same members whatever its "_type", so members a kind lacks
    // stay empty.
    return text(t, v, "_id", out.id) && text(t, v, "parentId", out.parent_id) && text(t, v, "name", out.name) &&
           text(t, v, "_type", out.type) && text(t, v, "url", out.url) && text(t, v, "method", out.method) &&
           record(t, v, "body", out.body, read_insomnia_body) &&
           list(t, v, "parameters", out.parameters, read_insomnia_parameter) &&
           list(t, v, "pathParameters", out.path_parameters, read_insomnia_parameter) &&
           list(t, v, "headers", out.headers, read_insomnia_parameter) &&
           record(t, v, "authentication", out.authentication, read_insomnia_authentication) &&
           text(t, v, "scope", out.scope);
}

// ---- Postman environment ----

bool read_environment_variable(Typed& t, Value& v, PostmanEnvironmentVariable& out)
{
    // Unlike a collection variable, a value that is a list or an object fails here instead of
    // being ignored.
    if (Value* value = given(v, "value")) {
        if (value->is_string()) {
            out.value = value->take_string();
        } else if (value->is_number() || value->is_bool()) {
            out.value = scalar_text(*value);
        } else {
            Step step(t, "value");
            return t.fail(*value, "text, a number or a boolean");
        }
    }
    return text(t, v, "key", out.key) && text(t, v, "type", out.type) && boolean(t, v, "enabled", out.enabled);
}

template <class T, class Read>
bool read_root(Value& document, T& out, std::string& error, Read read)
{
    Typed t(error);
    // A document that is not an object fails as "document: expected an object, found ...".
    if (!document.is_object()) return t.fail(document, "an object");
    // Read into a fresh value and moved into out only on success, so a failed read leaves out as
    // it was and drops any half-read items.
    T value{};
    if (!read(t, document, value)) return false;
    out = std::move(value);
    return true;
}

}  // namespace

bool read_postman_collection(json::Value& document, PostmanCollection& out, std::string& error)
{
    // The document is changed as it is read: each item subtree is reset once read, so it no longer
    // holds the items afterwards.
    return read_root(document, out, error, [](Typed& t, Value& v, PostmanCollection& c) {
        // Members are read in the order info, auth, item, variable, and the first failure ends the
        // read.
        return record(t, v, "info", c.info,
                      [](Typed& t2, Value& info, PostmanCollectionInfo& i) {
                          return text(t2, info, "name", i.name) && text(t2, info, "schema", i.schema);
                      }) &&
               optional_record(t, v, "auth", c.auth, read_auth) && read_item_tree(t, v, c.items) &&
               list(t, v, "variable", c.variables, read_variable);
    });
}

bool read_insomnia_v4_collection(json::Value& document, InsomniaV4Collection& out, std::string& error)
{
    return read_root(document, out, error, [](Typed& t, Value& v, InsomniaV4Collection& c) {
        if (!list(t, v, "resources", c.resources, read_insomnia_resource)) return false;
        // The depth limit is checked over all resources once every one has been read, through
        // insomnia_v4_folder_depth; above it the read fails without a path.
        if (insomnia_v4_folder_depth(c) <= max_imported_folder_depth) return true;
        return t.refuse("groups nested more than " + std::to_string(max_imported_folder_depth) + " levels deep");
    });
}

bool read_postman_environment(json::Value& document, PostmanEnvironment& out, std::string& error)
{
    return read_root(document, out, error, [](Typed& t, Value& v, PostmanEnvironment& e) {
        return text(t, v, "name", e.name) && list(t, v, "values", e.values, read_environment_variable);
    });
}

}  // namespace tarnwick
