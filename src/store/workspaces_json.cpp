/*
 * Turns workspaces, their collection trees and their requests into JSON text, and reads such text
 * back into the records. Each request's JSON is made once and kept as a shared string on the
 * request. Each collection keeps the list of its requests' strings with their joined length, so a
 * save copies cached text instead of walking every field again. In parts mode the writer leaves
 * each collection's "requests" array empty and notes its offset in WorkspacesTextParts;
 * put_together later splices the cached lists in at those offsets. Reading goes through
 * RecordReader over a json::Reader: required keys are tracked as bits, collection trees are walked
 * with an explicit stack rather than recursion, and warnings pass through NoteOrder so they reach
 * the log in a fixed part order.
 */
#include "store/workspaces_json.h"

#include "base/log.h"

#include <array>
#include <deque>

namespace tarnwick {

// ---- Writing ---------------------------------------------------------------------------

void key_value_marshaller(json::Writer& out, const QueryParam& row)
{
    // Keys come out as id, key, value, disabled; get_rows requires all four for a query parameter,
    // so dropping one makes the file unreadable.
    out.begin_object().key("id").integer(row.id).key("key").string(row.key.view()).key("value").string(row.value.view());
    out.key("disabled").boolean(row.disabled).end_object();
}

// Same shape as a query row; when read back, a header's "disabled" is optional because get_rows
// starts its bits with "disabled" already set.
void key_value_marshaller(json::Writer& out, const RequestHeader& row)
{
    out.begin_object().key("id").integer(row.id).key("key").string(row.key.view()).key("value").string(row.value.view());
    out.key("disabled").boolean(row.disabled).end_object();
}

// get_form_field requires id, key, value and is_file; file_paths, disabled and content_type are
// read only when present.
void form_field_marshaller(json::Writer& out, const FormField& field)
{
    out.begin_object().key("id").integer(field.id).key("key").string(field.key.view());
    out.key("value").string(field.value.view()).key("file_paths").begin_array();
    for (const auto& path : field.file_paths) out.string(path);
    out.end_array().key("disabled").boolean(field.disabled).key("is_file").boolean(field.is_file);
    out.key("content_type").string(field.content_type.view()).end_object();
}

// The parameter's name is not written here: request_marshaller writes it as the member key inside
// "path_params" before calling this.
void path_param_marshaller(json::Writer& out, const PathParam& param)
{
    out.begin_object().key("indices").begin_array();
    for (const auto& index : param.indices)
        out.begin_object().key("start").integer(index.start).key("end").integer(index.end).end_object();
    out.end_array().key("value").string(param.value.view()).end_object();
}

// Both enums go out as their integers; get_auth maps any value outside its range back to 0 with a
// warning. Every key but bearer_prefix is required on reading.
void authorization_marshaller(json::Writer& out, const Authorization& auth)
{
    out.begin_object().key("type").integer(static_cast<std::int64_t>(auth.type));
    out.key("basic_username").string(auth.basic_username.view());
    out.key("basic_password").string(auth.basic_password.view());
    out.key("bearer_token").string(auth.bearer_token.view());
    out.key("bearer_prefix").string(auth.bearer_prefix.view());
    out.key("api_key_key").string(auth.api_key_key.view());
    out.key("api_key_value").string(auth.api_key_value.view());
    out.key("api_key_add_to").integer(static_cast<std::int64_t>(auth.api_key_add_to)).end_object();
}

bool request_marshaller(json::Writer& out, const Request& request, std::string& error)
{
    // An empty name means the method value has no entry in the name table; the check comes before
    // begin_object, so on failure nothing of this request has been written to `out`.
    const std::string_view method = http_method_name(request.method);
    if (method.empty()) {
        error = "request method " + std::to_string(static_cast<std::int64_t>(request.method)) + " has no name";
        return false;
    }
    out.begin_object().key("id").integer(request.id).key("name").string(request.name.view());
    out.key("method").string(method).key("url").string(request.url.view()).key("body");
    const RequestBody& body = request.body;
    // A body of type None is written as null; get_request reads "body" only when it is an object,
    // so the null is skipped and the request keeps the body it was built with.
    if (body.type == BodyType::None) {
        out.null();
    } else {
        // All four members are written for every other type, since get_body requires text,
        // structured and file once the type is in range.
        out.begin_object().key("type").integer(static_cast<std::int64_t>(body.type)).key("text").string(body.text);
        out.key("structured").begin_array();
        for (const auto& field : body.structured) form_field_marshaller(out, field);
        out.end_array().key("file").string(body.binary_path).end_object();
    }
    out.key("query_params").begin_array();
    for (const auto& row : request.query_params) key_value_marshaller(out, row);
    out.end_array().key("path_params").begin_object();
    for (const auto& [name, param] : request.path_params) {
        out.key(name);
        path_param_marshaller(out, param);
    }
    out.end_object().key("headers").begin_array();
    for (const auto& row : request.headers) key_value_marshaller(out, row);
    out.end_array().key("auth");
    authorization_marshaller(out, request.auth);
    // get_request ignores this value and links each request to the collection that holds it; here
    // it matters because a change of collection makes ensure_written_form rebuild the form.
    out.key("collection_id");
    if (request.collection)
        out.integer(request.collection->id);
    else
        out.null();
    out.end_object();
    return true;
}

namespace {

// A request unchanged since the last save is written as it was then; any other is written now.
bool ensure_written_form(const Request& request, std::string& error)
{
    // The cache fields are assigned through a const reference, so they are mutable members. A form
    // made while the request sat in another collection carries the old collection_id and is
    // rebuilt.
    if (request.written_form && request.written_form_collection == request.collection) return true;
    std::string form;
    json::Writer single(form);
    // On failure the old cached form, if any, is left in place and `error` holds the message.
    if (!request_marshaller(single, request, error)) return false;
    // Kept at its exact size: tens of thousands of forms made at once would otherwise hold a
    // third more memory than their text.
    form.shrink_to_fit();
    // Held by a shared pointer to const text: the collection's WrittenRequests list pushes this
    // same pointer rather than a copy of the string.
    request.written_form = std::make_shared<const std::string>(std::move(form));
    request.written_form_collection = request.collection;
    return true;
}

// The collection's requests as the last save wrote them, gathered afresh after a change.
const WrittenRequests* ensure_written_requests(const Collection& collection, std::string& error)
{
    // A list that exists is returned as it is; it is rebuilt only after written_requests has been
    // reset.
    if (collection.written_requests) return collection.written_requests.get();
    auto written = std::make_shared<WrittenRequests>();
    written->forms.reserve(collection.requests.size());
    for (const auto& request : collection.requests) {
        // Returning here drops the partial list, so the collection keeps no written_requests and
        // the next call starts over.
        if (!ensure_written_form(request, error)) return nullptr;
        // bytes counts each form plus one comma before every form but the first: three forms of
        // 10, 20 and 30 bytes give 10 + 21 + 31 = 62, the length put_together appends for them.
        written->bytes += request.written_form->size() + (written->forms.empty() ? 0 : 1);
        written->forms.push_back(request.written_form);
    }
    collection.written_requests = std::move(written);
    return collection.written_requests.get();
}

// A collection up to its list of children, which is left open. With `parts`, the requests are
// not copied: their written list goes in at its place when the parts are put together.
bool collection_head_marshaller(json::Writer& out, const Collection& collection, std::string& error,
                                WorkspacesTextParts* parts)
{
    out.begin_object().key("id").integer(collection.id).key("name").string(collection.name.view());
    out.key("requests").begin_array();
    if (parts) {
        if (!ensure_written_requests(collection, error)) return false;
        // The offset is taken right after "[" so put_together can place the comma-joined forms
        // between the brackets; `written` itself keeps an empty array there.
        parts->inserts.push_back({out.out().size(), collection.written_requests});
    } else {
        for (const auto& request : collection.requests) {
            if (!ensure_written_form(request, error)) return false;
            // Without parts each cached form is put straight into the output as already written
            // JSON.
            out.written(*request.written_form);
        }
    }
    out.end_array().key("auth");
    authorization_marshaller(out, collection.auth);
    // The children array and the collection object stay open; write_collection closes both once
    // the last child is written.
    out.key("children").begin_array();
    return true;
}

// The subtree is written without recursion, so any depth the reader accepts can be written.
bool write_collection(json::Writer& out, const Collection& collection, std::string& error, WorkspacesTextParts* parts)
{
    if (!collection_head_marshaller(out, collection, error, parts)) return false;
    // next_child holds, for each open collection, the next child still to write; a null entry
    // means that collection's children are done.
    std::vector<const Collection*> next_child{collection.first};  // one per open collection
    while (!next_child.empty()) {
        const Collection* child = next_child.back();
        // Trace for a root with children A then B, neither with children: [A], write A, [B, null],
        // close A, [B], write B, [null, null], close B, close the root, []. Each head written gets
        // exactly one close.
        if (!child) {
            out.end_array().end_object();
            next_child.pop_back();
            continue;
        }
        // The sibling is saved before descending, so the parent resumes at it once this child's
        // subtree is closed.
        next_child.back() = child->next;
        if (!collection_head_marshaller(out, *child, error, parts)) return false;
        next_child.push_back(child->first);
    }
    return true;
}

// Environments are always written in full; only request lists go through `parts`.
bool write_workspace(json::Writer& out, const Workspace& workspace, std::string& error, WorkspacesTextParts* parts)
{
    out.begin_object().key("id").integer(workspace.id).key("name").string(workspace.name.view());
    out.key("collections").begin_array();
    for (const Collection* root : workspace.collections)
        if (!write_collection(out, *root, error, parts)) return false;
    out.end_array().key("environments").begin_array();
    for (const auto& environment : workspace.environments) environment_marshaller(out, environment);
    out.end_array().key("selected_environment_id").integer(workspace.selected_environment_id).end_object();
    return true;
}

bool write_workspaces_file_root(json::Writer& out, std::int64_t active_workspace_id, const std::vector<Workspace>& workspaces,
                                std::string& error, WorkspacesTextParts* parts)
{
    // Workspaces files carry schema_version 2; write_collections_text writes 1.
    out.begin_object().key("schema_version").integer(2).key("active_workspace_id").integer(active_workspace_id);
    out.key("workspaces").begin_array();
    for (const auto& workspace : workspaces)
        if (!write_workspace(out, workspace, error, parts)) return false;
    out.end_array().end_object();
    return true;
}

}  // namespace

// With no parts, every request's cached form is copied inline.
bool collection_marshaller(json::Writer& out, const Collection& collection, std::string& error)
{
    return write_collection(out, collection, error, nullptr);
}

// Fills the request caches of a whole subtree in advance. Errors are dropped; when a collection's
// list cannot be built, each request is still tried so the ones that can be written keep their
// form for the next save.
void make_written_forms(const Collection& collection)
{
    std::string error;
    std::vector<const Collection*> pending{&collection};
    while (!pending.empty()) {
        const Collection* node = pending.back();
        pending.pop_back();
        if (!ensure_written_requests(*node, error))
            for (const auto& request : node->requests) ensure_written_form(request, error);
        // Children are pushed in sibling order and taken from the back; the order does not matter
        // because only the caches change.
        for (const Collection* child = node->first; child; child = child->next) pending.push_back(child);
    }
}

void environment_variable_field_marshaller(json::Writer& out, const EnvironmentVariableField& field)
{
    out.begin_object().key("variable").string(field.variable.view()).key("value").string(field.value.view());
    out.key("enabled").boolean(field.enabled).end_object();
}

void environment_marshaller(json::Writer& out, const Environment& environment)
{
    out.begin_object().key("id").integer(environment.id).key("name").string(environment.name.view());
    out.key("variables").begin_array();
    for (const auto& field : environment.variables) environment_variable_field_marshaller(out, field);
    out.end_array().end_object();
}

bool workspace_marshaller(json::Writer& out, const Workspace& workspace, std::string& error)
{
    return write_workspace(out, workspace, error, nullptr);
}

bool workspaces_file_marshaller(json::Writer& out, std::int64_t active_workspace_id, const std::vector<Workspace>& workspaces,
                                std::string& error)
{
    return write_workspaces_file_root(out, active_workspace_id, workspaces, error, nullptr);
}

// Equals the exact length put_together produces, since each insert's bytes already counts its
// commas.
std::size_t WorkspacesTextParts::size() const
{
    std::size_t total = written.size();
    for (const Insert& insert : inserts) total += insert.requests->bytes;
    return total;
}

// Copies `written` piece by piece up to each insert's offset, then that insert's forms joined by
// commas. Inserts are in rising offset order because they were recorded as writing went on.
// Example: written "[][]" with inserts at 1 (form a) and 3 (forms b, c) yields "[a][b,c]".
void WorkspacesTextParts::put_together(std::string& out) const
{
    out.clear();
    out.reserve(size());
    std::size_t from = 0;
    for (const Insert& insert : inserts) {
        // The slice from the previous offset up to this insert's.
        out.append(written, from, insert.at - from);
        from = insert.at;
        bool first = true;
        for (const auto& form : insert.requests->forms) {
            if (!first) out.push_back(',');
            first = false;
            out.append(*form);
        }
    }
    // The rest of `written` after the last insert; with no inserts this is the whole text.
    out.append(written, from);
}

bool write_workspaces_parts(std::int64_t active_workspace_id, const std::vector<Workspace>& workspaces,
                            WorkspacesTextParts& out, std::string& error)
{
    // Written into a local so `out` is replaced only when the whole tree was written.
    WorkspacesTextParts parts;
    json::Writer writer(parts.written);
    if (!write_workspaces_file_root(writer, active_workspace_id, workspaces, error, &parts)) return false;
    out = std::move(parts);
    return true;
}

bool write_workspaces_text(std::int64_t active_workspace_id, const std::vector<Workspace>& workspaces,
                           std::string& out, std::string& error, std::size_t size_hint)
{
    std::string text;
    // Reserves a sixteenth more than the hint plus 4096 bytes: a hint of 160000 reserves 174096. A
    // hint of 0 reserves nothing.
    if (size_hint) text.reserve(size_hint + size_hint / 16 + 4096);
    json::Writer writer(text);
    if (!workspaces_file_marshaller(writer, active_workspace_id, workspaces, error)) return false;
    out = std::move(text);
    return true;
}

bool write_collections_text(const std::vector<Collection*>& roots, std::string& out, std::string& error)
{
    std::string text;
    json::Writer writer(text);
    // The collections file carries schema_version 1 and writes each root's full subtree with
    // request forms inline.
    writer.begin_object().key("schema_version").integer(1).key("collections").begin_array();
    for (const Collection* root : roots)
        if (!collection_marshaller(writer, *root, error)) return false;
    writer.end_array().end_object();
    out = std::move(text);
    return true;
}

// ---- Matching the method ---------------------------------------------------------------

namespace {

// The code points of Unicode's White_Space property; match_http_method drops them like "-" and
// "_".
bool is_method_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// One character of `text` at `i`; a byte that starts no valid sequence is taken alone.
char32_t next_char(std::string_view text, std::size_t& i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    // Length comes from the lead byte alone: below 0x80 one byte, from 0xC0 two, from 0xE0 three,
    // from 0xF0 four; a continuation byte met alone (0x80 to 0xBF) counts as one.
    std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is taken as its lead byte alone, which the check
    // after the loop turns into U+FFFD.
    if (i + length > text.size()) length = 1;
    char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < length; ++k) {
        // A byte not of the form 10xxxxxx ends the sequence: only the lead byte is consumed and
        // U+FFFD stands for it, so the next call starts at the offending byte.
        if ((b(i + k) & 0xC0) != 0x80) {
            length = 1;
            cp = 0xFFFD;
            break;
        }
        // Example: "é" as C3 A9 gives 0x03 from the lead byte, then (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (length == 1 && c >= 0x80) cp = 0xFFFD;
    i += length;
    return cp;
}

}  // namespace

// Reshapes the text to Pascal case in `converted` and looks it up in `names`; the index found is
// cast to HttpMethod, so `names` must list the methods in the enum's order. "get", "GET" and "
// post\n" match; "PaTch" does not.
bool match_http_method(std::string_view text, HttpMethod& method)
{
    static constexpr std::array<std::string_view, http_method_count> names = {
        "Get", "Post", "Delete", "Patch", "Put", "Head", "Connect", "Options", "Trace"};
    // Pascal case; leading and trailing white space vanish with the dropped characters.
    char converted[16];
    std::size_t length = 0;
    // after_dropped upper-cases the next letter (true at the start); after_lower keeps the next
    // letter as it is, so a capital right after a small letter stays capital.
    bool after_dropped = true;
    bool after_lower = false;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = next_char(text, i);
        if (c == '-' || c == '_' || is_method_space(c)) {
            after_dropped = true;
            after_lower = false;
            continue;
        }
        char32_t out = c;
        // Traces: "DELETE" gives D, then each letter follows a capital and is lowered, "Delete";
        // "delete" gives D, then each letter follows a small one and is kept, "Delete"; in "PaTch"
        // the T follows "a" and stays, giving "PaTch", which matches nothing.
        if (after_dropped)
            out = (c >= 'a' && c <= 'z') ? c - 32 : c;
        else if (!after_lower)
            // U+0130 (capital I with dot above) is the one character beyond ASCII whose lower
            // case is a letter of a method name.
            out = (c >= 'A' && c <= 'Z') ? c + 32 : c == 0x130 ? U'i' : c;
        // converted holds 16 bytes and the longest name has 7 letters, so longer input is rejected
        // here before the buffer could overflow; a code point still at 0x80 or above cannot belong
        // to a name either.
        if (out >= 0x80 || length == sizeof converted) return false;  // no method name holds it
        converted[length++] = static_cast<char>(out);
        after_dropped = false;
        // Set from the character as read, not as converted: a "d" after a dropped character is
        // output as "D" yet still counts as small.
        after_lower = c >= 'a' && c <= 'z';
    }
    const std::string_view result(converted, length);
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k] == result) {
            method = static_cast<HttpMethod>(k);
            return true;
        }
    }
    return false;
}

// ---- Reading ---------------------------------------------------------------------------

namespace {

using json::Kind;
using json::Reader;

// Phrases that complete the "must be ..." errors of RecordReader::want; the last return covers a
// value outside the listed kinds.
const char* kind_text(Kind kind)
{
    switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "true or false";
    case Kind::Integer: return "an integer";
    case Kind::Double: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "a list";
    case Kind::Object: return "an object";
    }
    return "a value";
}

// A warning or error met while reading, with the place of the procedure that read the value;
// the texts are fixed and never quote the file.
struct Note {
    logging::Level level;
    logging::Location where;
    // Points at one of the fixed literal messages, so holding a note copies no text.
    const char* text;
};

// The messages of one object whose three parts are read in a fixed order, whatever the order
// of the keys in the text: a collection's own authorization, then its requests, then its
// children; a request's method, then its body, then its authorization. A message goes on (to
// the enclosing object's order, or to the log when there is none) as soon as every part before
// its own has been read, and is held until then. Whatever is held goes on when the object
// ends, also when the reading stops early.
class NoteOrder {
public:
    // `outer` is the enclosing object's order, or null when messages go straight to the log.
    explicit NoteOrder(NoteOrder* outer) : outer_(outer) {}
    ~NoteOrder()
    {
        // Marks every part read so release passes on all held messages, including those of parts
        // never entered.
        done_ = all;
        release();
    }
    NoteOrder(const NoteOrder&) = delete;
    NoteOrder& operator=(const NoteOrder&) = delete;

    // The key of `part` is read from now on.
    void enter(std::size_t part) { current_ = part; }
    // The part entered last has been read whole.
    void leave()
    {
        // current_ is not reset, so a message sent after leave still counts as belonging to the
        // last part entered.
        done_ |= 1u << current_;
        release();
    }
    // Passes a message of the part being read outwards through the orders from `order` on (a
    // loop, however deep the objects nest), until one holds it or it reaches the log.
    static void send(NoteOrder* order, const Note& note)
    {
        // Example: a request whose "auth" (part 2) comes before "method" (part 0) holds the auth
        // warning in held_[2]; reading the method does not free it, since part 1 is still unread,
        // so it goes out once the body is read or the request object ends.
        for (; order; order = order->outer_) {
            if (!order->ready(order->current_)) {
                order->held_[order->current_].push_back(note);
                return;
            }
        }
        // Reached when no order holds the message: every enclosing order is ready for its current
        // part, or there is none.
        logging::log(note.level, note.where, note.text);
    }

private:
    static constexpr std::size_t parts = 3;
    static constexpr unsigned all = (1u << parts) - 1;

    bool ready(std::size_t part) const
    {
        // before has the bits of every earlier part: for part 2 that is 0b011, and for part 0 it
        // is empty, so part 0 never waits.
        const unsigned before = (1u << part) - 1;
        return (done_ & before) == before;
    }
    void release()
    {
        // Parts are released in order; once one part waits, every later part waits too, since it
        // needs the same earlier bits.
        for (std::size_t part = 0; part < parts && ready(part); ++part) {
            for (const Note& note : held_[part]) send(outer_, note);
            held_[part].clear();
        }
    }

    NoteOrder* outer_;
    std::array<std::vector<Note>, parts> held_;
    std::size_t current_ = 0;
    // One bit per part read: bit 0 the method or the collection's auth, bit 1 the body or the
    // requests, bit 2 the auth or the children.
    unsigned done_ = 0;
};

// Makes `order` the innermost order while it lives.
class InnerOrder {
public:
    // Saves the current innermost order and installs `order`; the destructor puts the saved one
    // back on every way out of the scope, early returns included.
    InnerOrder(NoteOrder*& innermost, NoteOrder& order) : innermost_(innermost), saved_(innermost) { innermost = &order; }
    ~InnerOrder() { innermost_ = saved_; }
    InnerOrder(const InnerOrder&) = delete;
    InnerOrder& operator=(const InnerOrder&) = delete;

private:
    NoteOrder*& innermost_;
    NoteOrder* saved_;
};

// One collection object being read: its node, where it starts, the required keys seen so far,
// whether its list of children is being read, and the order of its messages.
struct OpenCollection {
    // order is chained to `outer`, the enclosing collection's order or whatever order_ was when
    // the tree began.
    OpenCollection(Collection* collection, std::size_t at, NoteOrder* outer) : node(collection), start(at), order(outer) {}
    Collection* node;
    std::size_t start;
    // One bit per required key in the order require checks them: 1 id, 2 name, 4 requests, 8
    // children.
    unsigned seen = 0;
    // True from the "children" key until the end of that array; while set, get_collection reads
    // array elements instead of keys.
    bool in_children = false;
    NoteOrder order;
};

// Reads records from a reader; every function returns false once the reader holds an error.
class RecordReader {
public:
    // New collection nodes come from `arena`; `hash` is used for each request's modification hash.
    RecordReader(CollectionArena& arena, HashState& hash) : arena_(arena), hash_(hash) {}

    bool read_workspaces_file(Reader& r, WorkspacesFile& out);
    bool read_collections_file(Reader& r, CollectionsFile& out);

private:
    // The value at the reader must be of `kind`; otherwise an error names the record and key.
    static bool want(Reader& r, Kind kind, const char* record, std::string_view key)
    {
        // A failed peek means the reader already holds an error, which is passed on as false.
        Kind found;
        if (!r.peek(found)) return false;
        if (found == kind) return true;
        // fail_at records the error at the value's position, for example `request: "url" must be a
        // string`.
        return r.fail_at(r.position(), std::string(record) + ": \"" + std::string(key) + "\" must be " + kind_text(kind));
    }
    static bool element(Reader& r, const char* list)
    {
        Kind found;
        if (!r.peek(found)) return false;
        if (found == Kind::Object) return true;
        return r.fail_at(r.position(), std::string(list) + ": each element must be an object");
    }
    // Reads each element of the array at the reader with `read`; every element must be an object.
    template <class Read>
    static bool each_object(Reader& r, const char* list, Read read)
    {
        // A false next_element ends the loop with true; get_collection_member and get_body check
        // r.ok() afterwards to tell the array's end from a reader error.
        while (r.next_element())
            if (!element(r, list) || !read()) return false;
        return true;
    }
    // Used for optional keys: a value of another kind fails nothing and falls to the caller's
    // skipping branch.
    static bool is(Reader& r, Kind kind)
    {
        Kind found;
        return r.peek(found) && found == kind;
    }
    template <std::size_t N>
    static bool text(Reader& r, TextBuf<N>& out, const char* record, std::string_view key)
    {
        std::string_view value;
        if (!want(r, Kind::String, record, key) || !r.read_string(value)) return false;
        out.set(value);
        return true;
    }
    static bool string(Reader& r, std::string& out, const char* record, std::string_view key)
    {
        return want(r, Kind::String, record, key) && r.read_string(out);
    }
    static bool integer(Reader& r, std::int64_t& out, const char* record, std::string_view key)
    {
        return want(r, Kind::Integer, record, key) && r.read_integer(out);
    }
    static bool boolean(Reader& r, bool& out, const char* record, std::string_view key)
    {
        return want(r, Kind::Bool, record, key) && r.read_bool(out);
    }
    // Required keys: `seen` has one bit per entry of `keys`.
    static bool require(Reader& r, std::size_t start, unsigned seen, const char* record,
                        std::initializer_list<const char*> keys)
    {
        // Checked first so an error the reader already holds is not replaced by a missing-key
        // error.
        if (!r.ok()) return false;
        unsigned bit = 1;
        for (const char* key : keys) {
            // Example: seen 0b101 with keys id, name, requests fails on "name". The error points
            // at the object's start, not at a key.
            if (!(seen & bit)) return r.fail_at(start, std::string(record) + ": \"" + key + "\" is missing");
            bit <<= 1;
        }
        return true;
    }

    bool get_workspace(Reader& r, Workspace& out);
    bool get_environment(Reader& r, Environment& out);
    bool get_variable(Reader& r, EnvironmentVariableField& out);
    bool get_collection(Reader& r, Collection*& out);
    bool get_collections(Reader& r, const char* record, std::string_view key, std::vector<Collection*>& out);
    bool get_collection_member(Reader& r, OpenCollection& open, std::string_view key);
    bool get_request(Reader& r, Request& out, Collection* node);
    bool get_body(Reader& r, RequestBody& out);
    bool get_form_field(Reader& r, FormField& out);
    template <class Row>
    bool get_rows(Reader& r, std::vector<Row>& out, const char* record, bool disabled_required);
    bool get_path_params(Reader& r, PathParamMap& out);
    bool get_auth(Reader& r, Authorization& out, bool of_collection);

    // Logs a message of the value being read, in the order of the enclosing objects' parts.
    void note(logging::Level level, const logging::Location& where, const char* text)
    {
        // With order_ null, outside any collection or request, the message goes straight to the
        // log.
        NoteOrder::send(order_, Note{level, where, text});
    }

    CollectionArena& arena_;
    HashState& hash_;
    NoteOrder* order_ = nullptr;  // the innermost object's order; none outside collections
};

bool RecordReader::read_workspaces_file(Reader& r, WorkspacesFile& out)
{
    // When peek itself failed, the reader's own error stands; otherwise the wrong root kind is
    // recorded here.
    if (!is(r, Kind::Object)) return r.ok() && r.fail_at(r.position(), "the file must hold an object");
    r.begin_object();
    std::string_view key;
    // No root key is required and unknown ones are skipped; a repeated "workspaces" appends more
    // workspaces, while a repeated integer key keeps its last value.
    while (r.next_key(key)) {
        if (key == "schema_version") {
            if (!integer(r, out.schema_version, "file", key)) return false;
        } else if (key == "active_workspace_id") {
            if (!integer(r, out.active_workspace_id, "file", key)) return false;
        } else if (key == "workspaces") {
            if (!want(r, Kind::Array, "file", key) || !r.begin_array()) return false;
            if (!each_object(r, "workspaces", [&] { return get_workspace(r, out.workspaces.emplace_back()); })) return false;
        } else if (!r.skip_value()) {
            return false;
        }
    }
    return r.ok() && r.finish();
}

bool RecordReader::read_collections_file(Reader& r, CollectionsFile& out)
{
    if (!is(r, Kind::Object)) return r.ok() && r.fail_at(r.position(), "the file must hold an object");
    r.begin_object();
    std::string_view key;
    while (r.next_key(key)) {
        if (key == "schema_version") {
            if (!integer(r, out.schema_version, "file", key)) return false;
        } else if (key == "collections") {
            if (!get_collections(r, "file", key, out.collections)) return false;
        } else if (!r.skip_value()) {
            return false;
        }
    }
    return r.ok() && r.finish();
}

// A list of top-level collections, appended to `out` in file order.
bool RecordReader::get_collections(Reader& r, const char* record, std::string_view key, std::vector<Collection*>& out)
{
    // The roots are appended to `out`, so a repeated key adds more roots to the same list.
    if (!want(r, Kind::Array, record, key) || !r.begin_array()) return false;
    return each_object(r, "collections", [&] {
        Collection* node = nullptr;
        if (!get_collection(r, node)) return false;
        out.push_back(node);
        return true;
    });
}

bool RecordReader::get_workspace(Reader& r, Workspace& out)
{
    const std::size_t start = r.position();
    // No check needed: element() has already seen an object here.
    r.begin_object();
    unsigned seen = 0;
    std::string_view key;
    while (r.next_key(key)) {
        if (key == "id") {
            if (!integer(r, out.id, "workspace", key)) return false;
            seen |= 1;
        } else if (key == "name") {
            if (!text(r, out.name, "workspace", key)) return false;
            seen |= 2;
        } else if (key == "collections") {
            if (!get_collections(r, "workspace", key, out.collections)) return false;
            seen |= 4;
        } else if (key == "environments" && is(r, Kind::Array)) {
            r.begin_array();
            if (!each_object(r, "environments", [&] { return get_environment(r, out.environments.emplace_back()); })) return false;
        } else if (key == "selected_environment_id" && is(r, Kind::Integer)) {
            r.read_integer(out.selected_environment_id);
        } else if (!r.skip_value()) {
            return false;
        }
    }
    // id, name and collections are required; environments may be absent.
    return require(r, start, seen, "workspace", {"id", "name", "collections"});
}

bool RecordReader::get_environment(Reader& r, Environment& out)
{
    const std::size_t start = r.position();
    r.begin_object();
    unsigned seen = 0;
    std::string_view key;
    while (r.next_key(key)) {
        if (key == "id") {
            if (!integer(r, out.id, "environment", key)) return false;
            seen |= 1;
        } else if (key == "name") {
            if (!text(r, out.name, "environment", key)) return false;
            seen |= 2;
        } else if (key == "variables") {
            // Unlike in a workspace, "variables" here is required and must be a list.
            if (!want(r, Kind::Array, "environment", key) || !r.begin_array()) return false;
            if (!each_object(r, "variables", [&] { return get_variable(r, out.variables.emplace_back()); })) return false;
            seen |= 4;
        } else if (!r.skip_value()) {
            return false;
        }
    }
    return require(r, start, seen, "environment", {"id", "name", "variables"});
}

bool RecordReader::get_variable(Reader& r, EnvironmentVariableField& out)
{
    const std::size_t start = r.position();
    r.begin_object();
    unsigned seen = 0;
    // A variable without an "enabled" bool stays enabled.
    out.enabled = true;
    std::string_view key;
    while (r.next_key(key)) {
        if (key == "variable") {
            if (!text(r, out.variable, "variable", key)) return false;
            seen |= 1;
        } else if (key == "value") {
            if (!text(r, out.value, "variable", key)) return false;
            seen |= 2;
        } else if (key == "enabled" && is(r, Kind::Bool)) {
            r.read_bool(out.enabled);
        } else if (!r.skip_value()) {
            return false;
        }
    }
    return require(r, start, seen, "variable", {"variable", "value"});
}

// The whole subtree is read without recursion: `open` holds the collections around the
// reader's position, so a deep tree needs no deep stack.
bool RecordReader::get_collection(Reader& r, Collection*& out)
{
    std::deque<OpenCollection> open;  // a deque: an element keeps its place while others come
    // The order active when the tree starts, null for lists read from a file or a workspace;
    // close_all restores it on every return.
    NoteOrder* const outer = order_;
    // When the reading stops early, the held messages go out innermost first.
    struct CloseAll {
        std::deque<OpenCollection>& open;
        NoteOrder*& innermost;
        NoteOrder* outer;
        // Popping from the back destroys each NoteOrder while its outer order still lives, so held
        // messages move outward innermost first before order_ is restored.
        ~CloseAll()
        {
            while (!open.empty()) open.pop_back();
            innermost = outer;
        }
    } close_all{open, order_, outer};
    // Pushes a fresh arena node whose order is chained to the current innermost order and then
    // becomes it. At most max_collection_depth collections are open at once, the root included;
    // the next nested one fails.
    const auto begin = [&] {
        if (open.size() == static_cast<std::size_t>(max_collection_depth))
            return r.fail_at(r.position(), "collections: nesting too deep");
        open.emplace_back(arena_.make(), r.position(), order_);
        order_ = &open.back().order;
        return r.begin_object();
    };

    if (!begin()) return false;
    for (;;) {
        OpenCollection& top = open.back();
        // Inside "children" each element starts a nested collection and the loop continues with it
        // on top; when the array ends, part 2 is marked read and the parent's remaining keys are
        // read.
        if (top.in_children) {
            if (r.next_element()) {
                if (!element(r, "children") || !begin()) return false;
                continue;
            }
            if (!r.ok()) return false;
            top.in_children = false;
            top.order.leave();
        }
        std::string_view key;
        if (r.next_key(key)) {
            if (!get_collection_member(r, top, key)) return false;
            continue;
        }
        // The object has ended: id, name, requests and children must all have appeared.
        if (!require(r, top.start, top.seen, "collection", {"id", "name", "requests", "children"})) return false;
        Collection* node = top.node;
        // Popping destroys the collection's NoteOrder, which passes its held messages to the
        // parent's order, still alive below it.
        open.pop_back();
        order_ = open.empty() ? outer : &open.back().order;
        if (open.empty()) {
            out = node;
            return true;
        }
        // Only finished collections are linked; siblings finish in file order.
        append_child(open.back().node, node);
    }
}

// One member of a collection object; "children" only starts its list.
bool RecordReader::get_collection_member(Reader& r, OpenCollection& open, std::string_view key)
{
    // The seen bits match OpenCollection::seen: 1 id, 2 name, 4 requests, 8 children.
    Collection* node = open.node;
    if (key == "id") {
        if (!integer(r, node->id, "collection", key)) return false;
        open.seen |= 1;
    } else if (key == "name") {
        if (!text(r, node->name, "collection", key)) return false;
        open.seen |= 2;
    } else if (key == "requests") {
        // Part 1 is entered before the type check so any message from the requests is held until
        // the collection's auth has been read.
        open.order.enter(1);
        if (!want(r, Kind::Array, "collection", key) || !r.begin_array()) return false;
        if (!each_object(r, "requests", [&] { return get_request(r, node->requests.emplace_back(), node); })) return false;
        // each_object returns true when next_element stops on a reader error, so the reader is
        // checked before the part is marked read.
        if (!r.ok()) return false;
        open.order.leave();
        open.seen |= 4;
    } else if (key == "children") {
        open.order.enter(2);
        if (!want(r, Kind::Array, "collection", key) || !r.begin_array()) return false;
        // Only opens the list; get_collection reads the children in its own loop and marks part 2
        // read when the list ends.
        open.in_children = true;
        open.seen |= 8;
    } else if (key == "auth" && is(r, Kind::Object)) {
        open.order.enter(0);
        if (!get_auth(r, node->auth, true)) return false;
        open.order.leave();
    } else {
        return r.skip_value();
    }
    return true;
}

bool RecordReader::get_request(Reader& r, Request& out, Collection* node)
{
    const std::size_t start = r.position();
    r.begin_object();
    // The request's own order, chained into the enclosing collection's; InnerOrder makes it
    // innermost so the note calls below go to it.
    NoteOrder order(order_);  // method, body, auth
    const InnerOrder inner(order_, order);
    unsigned seen = 0;
    std::string_view key;
    while (r.next_key(key)) {
        if (key == "id") {
            if (!integer(r, out.id, "request", key)) return false;
            seen |= 1;
        } else if (key == "name") {
            if (!text(r, out.name, "request", key)) return false;
            seen |= 2;
        } else if (key == "method") {
            std::string_view method;
            order.enter(0);
            if (!want(r, Kind::String, "request", key) || !r.read_string(method)) return false;
            // An unknown method name is not an error: a message is logged and the request falls
            // back to GET, while a method that is not a string still fails.
            if (!match_http_method(method, out.method)) {
                note(logging::Level::Error, TW_HERE, "Failed to retrieve request method from config. Defaulting to GET");
                out.method = HttpMethod::Get;
            }
            order.leave();
            seen |= 4;
        } else if (key == "url") {
            if (!text(r, out.url, "request", key)) return false;
            seen |= 8;
        } else if (key == "body" && is(r, Kind::Object)) {
            order.enter(1);
            if (!get_body(r, out.body)) return false;
            order.leave();
        } else if (key == "headers" && is(r, Kind::Array)) {
            if (!get_rows(r, out.headers, "header", false)) return false;
        } else if (key == "query_params" && is(r, Kind::Array)) {
            if (!get_rows(r, out.query_params, "query parameter", true)) return false;
        } else if (key == "auth" && is(r, Kind::Object)) {
            order.enter(2);
            if (!get_auth(r, out.auth, false)) return false;
            order.leave();
        } else if (key == "path_params" && is(r, Kind::Object)) {
            if (!get_path_params(r, out.path_params)) return false;
        } else if (!r.skip_value()) {
            return false;
        }
    }
    // Checked after the object ends, whatever order the keys came in.
    if (!require(r, start, seen, "request", {"id", "name", "method", "url"})) return false;
    // A stored request belongs to the collection that holds it, whatever its "collection_id"
    // says (an integer of another node, null, or nothing): the tabs find it through that link.
    out.collection = node;
    // The hash is taken of the fully read request, after its collection is set, and the request
    // starts out as not modified.
    out.modification_hash = compute_request_hash(hash_, out);
    out.is_modified = false;
    return true;
}

// The body's type decides whether the rest is read at all, and it may come last: the other
// members are first only checked for syntax, then read from their place once the type is
// known.
bool RecordReader::get_body(Reader& r, RequestBody& out)
{
    // npos marks a member not seen.
    constexpr std::size_t none = std::string_view::npos;
    const std::size_t start = r.position();
    r.begin_object();
    bool has_type = false;
    std::int64_t type = 0;
    std::size_t text_at = none, structured_at = none, file_at = none;
    std::string_view key;
    while (r.next_key(key)) {
        if (key == "type") {
            if (!integer(r, type, "body", key)) return false;
            has_type = true;
            continue;
        }
        // For text, structured and file only the offset is kept; any other key is just skipped. A
        // repeated key keeps its last offset.
        std::size_t* place = key == "text" ? &text_at : key == "structured" ? &structured_at : key == "file" ? &file_at : nullptr;
        Kind kind;
        // Peeking first lets a reader error stop the loop before an offset is recorded.
        if (!r.peek(kind)) return false;
        if (place) *place = r.position();
        if (!r.skip_value()) return false;
    }
    if (!r.ok()) return false;
    // Only "type" is required before the range check; with an unknown type the other three members
    // may be absent.
    if (!has_type) return r.fail_at(start, "body: \"type\" is missing");
    // Out of range means negative or above BodyType::File; the body is then reset to a default
    // RequestBody and the other members are never read.
    if (type < 0 || type > static_cast<std::int64_t>(BodyType::File)) {
        note(logging::Level::Warning, TW_HERE, "Unknown request body type. defaulting to None");
        out = RequestBody{};
        return true;
    }
    if (text_at == none) return r.fail_at(start, "body: \"text\" is missing");
    if (structured_at == none) return r.fail_at(start, "body: \"structured\" is missing");
    if (file_at == none) return r.fail_at(start, "body: \"file\" is missing");
    // Reads one member with a fresh reader over the same text at the saved offset and with the
    // same depth limit; its error is copied into `r`, with the offset in the whole text.
    const auto at = [&](std::size_t offset, auto&& read) {
        Reader sub(r.text(), offset, r.depth_limit());
        if (read(sub)) return true;
        return r.fail_at(sub.error().offset, sub.error().message);
    };
    // Built aside so `out` is replaced only when all three members read well.
    RequestBody body;
    body.type = static_cast<BodyType>(type);
    // The members are read as text, file, then structured, whatever their order in the file; the
    // first failure stops the rest.
    const bool ok = at(text_at, [&](Reader& s) { return string(s, body.text, "body", "text"); }) &&
                    at(file_at, [&](Reader& s) { return string(s, body.binary_path, "body", "file"); }) &&
                    at(structured_at, [&](Reader& s) {
                        if (!want(s, Kind::Array, "body", "structured") || !s.begin_array()) return false;
                        return each_object(s, "structured",
                                           [&] { return get_form_field(s, body.structured.emplace_back()); }) &&
                               s.ok();
                    });
    if (!ok) return false;
    out = std::move(body);
    return true;
}

// Values of optional keys are still checked for kind, except file_paths, which is skipped unless
// it is an array; each path inside must be a string.
bool RecordReader::get_form_field(Reader& r, FormField& out)
{
    const std::size_t start = r.position();
    r.begin_object();
    unsigned seen = 0;
    std::string_view key;
    while (r.next_key(key)) {
        if (key == "id") {
            if (!integer(r, out.id, "form field", key)) return false;
            seen |= 1;
        } else if (key == "key") {
            if (!text(r, out.key, "form field", key)) return false;
            seen |= 2;
        } else if (key == "value") {
            if (!text(r, out.value, "form field", key)) return false;
            seen |= 4;
        } else if (key == "is_file") {
            if (!boolean(r, out.is_file, "form field", key)) return false;
            seen |= 8;
        } else if (key == "file_paths" && is(r, Kind::Array)) {
            r.begin_array();
            while (r.next_element()) {
                out.file_paths.emplace_back();
                if (!string(r, out.file_paths.back(), "form field", "file_paths")) return false;
            }
        } else if (key == "content_type") {
            if (!text(r, out.content_type, "form field", key)) return false;
        } else if (key == "disabled") {
            if (!boolean(r, out.disabled, "form field", key)) return false;
        } else if (!r.skip_value()) {
            return false;
        }
    }
    // disabled, content_type and file_paths may be absent.
    return require(r, start, seen, "form field", {"id", "key", "value", "is_file"});
}

template <class Row>
bool RecordReader::get_rows(Reader& r, std::vector<Row>& out, const char* record, bool disabled_required)
{
    // Callers have checked for an array, so begin_array is not tested.
    r.begin_array();
    while (r.next_element()) {
        // disabled_required also tells the two lists apart for the element error.
        if (!element(r, disabled_required ? "query_params" : "headers")) return false;
        // The row is added before it is read; if reading fails the partial row is thrown away with
        // everything else, since read_file_root replaces its output only on success.
        Row& row = out.emplace_back();
        const std::size_t start = r.position();
        r.begin_object();
        // For headers bit 8 ("disabled") starts set, so that key may be absent; for query
        // parameters all four keys are required.
        unsigned seen = disabled_required ? 0 : 8;
        std::string_view key;
        while (r.next_key(key)) {
            if (key == "id") {
                if (!integer(r, row.id, record, key)) return false;
                seen |= 1;
            } else if (key == "key") {
                if (!text(r, row.key, record, key)) return false;
                seen |= 2;
            } else if (key == "value") {
                if (!text(r, row.value, record, key)) return false;
                seen |= 4;
            } else if (key == "disabled") {
                if (!boolean(r, row.disabled, record, key)) return false;
                seen |= 8;
            } else if (!r.skip_value()) {
                return false;
            }
        }
        if (!require(r, start, seen, record, {"id", "key", "value", "disabled"})) return false;
    }
    // next_element may end the loop on a reader error, so the result comes from the reader's
    // state.
    return r.ok();
}

bool RecordReader::get_path_params(Reader& r, PathParamMap& out)
{
    r.begin_object();
    std::string_view name;
    while (r.next_key(name)) {
        // The map entry is made from the member name before its value is checked.
        auto& param = out[std::string(name)];
        if (!is(r, Kind::Object)) return r.ok() && r.fail_at(r.position(), "path_params: each member must be an object");
        const std::size_t start = r.position();
        r.begin_object();
        unsigned seen = 0;
        std::string_view key;
        while (r.next_key(key)) {
            if (key == "value") {
                if (!text(r, param.value, "path parameter", key)) return false;
                seen |= 1;
            } else if (key == "indices") {
                // Each position needs both start and end; an empty list is accepted.
                if (!want(r, Kind::Array, "path parameter", key) || !r.begin_array()) return false;
                while (r.next_element()) {
                    if (!element(r, "indices")) return false;
                    PathParamIndex& index = param.indices.emplace_back();
                    const std::size_t index_start = r.position();
                    r.begin_object();
                    unsigned index_seen = 0;
                    std::string_view index_key;
                    while (r.next_key(index_key)) {
                        if (index_key == "start") {
                            if (!integer(r, index.start, "position", index_key)) return false;
                            index_seen |= 1;
                        } else if (index_key == "end") {
                            if (!integer(r, index.end, "position", index_key)) return false;
                            index_seen |= 2;
                        } else if (!r.skip_value()) {
                            return false;
                        }
                    }
                    if (!require(r, index_start, index_seen, "position", {"start", "end"})) return false;
                }
                // Set once the list has ended, however many positions it held.
                seen |= 2;
            } else if (!r.skip_value()) {
                return false;
            }
        }
        if (!require(r, start, seen, "path parameter", {"value", "indices"})) return false;
    }
    return r.ok();
}

// of_collection only picks the warning text.
bool RecordReader::get_auth(Reader& r, Authorization& out, bool of_collection)
{
    const std::size_t start = r.position();
    r.begin_object();
    unsigned seen = 0;
    // type and add_to are read into integers and range-checked before the cast, so `out` gets no
    // enum value outside the named range.
    std::int64_t type = 0;
    std::int64_t add_to = 0;
    std::string_view key;
    while (r.next_key(key)) {
        if (key == "type") {
            if (!integer(r, type, "auth", key)) return false;
            seen |= 1;
        } else if (key == "basic_username") {
            if (!text(r, out.basic_username, "auth", key)) return false;
            seen |= 2;
        } else if (key == "basic_password") {
            if (!text(r, out.basic_password, "auth", key)) return false;
            seen |= 4;
        } else if (key == "bearer_token") {
            if (!text(r, out.bearer_token, "auth", key)) return false;
            seen |= 8;
        } else if (key == "api_key_key") {
            if (!text(r, out.api_key_key, "auth", key)) return false;
            seen |= 16;
        } else if (key == "api_key_value") {
            if (!text(r, out.api_key_value, "auth", key)) return false;
            seen |= 32;
        } else if (key == "api_key_add_to") {
            if (!integer(r, add_to, "auth", key)) return false;
            seen |= 64;
        } else if (key == "bearer_prefix" && is(r, Kind::String)) {
            if (!text(r, out.bearer_prefix, "auth", key)) return false;
        } else if (!r.skip_value()) {
            return false;
        }
    }
    // The seven required keys map to bits 1 through 64 in the listed order.
    if (!require(r, start, seen, "auth",
                 {"type", "basic_username", "basic_password", "bearer_token", "api_key_key", "api_key_value", "api_key_add_to"}))
        return false;
    if (type < 0 || type > static_cast<std::int64_t>(AuthType::ApiKey)) {
        if (of_collection)
            note(logging::Level::Warning, TW_HERE, "Unknown collection auth type. defaulting to InheritFromParent");
        else
            note(logging::Level::Warning, TW_HERE, "Unknown auth type. defaulting to InheritFromParent");
        // Falls back to the first enum value, 0, after one warning; api_key_add_to is checked the
        // same way on its own.
        type = 0;
    }
    if (add_to < 0 || add_to > static_cast<std::int64_t>(ApiKeyAddTo::QueryParam)) {
        note(logging::Level::Warning, TW_HERE, "Unknown API key add to value. defaulting to Header");
        add_to = 0;
    }
    out.type = static_cast<AuthType>(type);
    out.api_key_add_to = static_cast<ApiKeyAddTo>(add_to);
    return true;
}

}  // namespace

namespace {

// Reads a whole file root with `read` (a RecordReader member); `out` changes only on success.
template <class File>
bool read_file_root(std::string_view text, CollectionArena& arena, HashState& hash, File& out, std::string& error,
                    bool (RecordReader::*read)(Reader&, File&))
{
    // The root starts at offset 0 with max_workspaces_nesting as the depth limit, which get_body's
    // sub-readers take over through depth_limit.
    Reader reader(text, 0, max_workspaces_nesting);
    RecordReader records(arena, hash);
    File file;
    // A file without "schema_version" reads as 0.
    file.schema_version = 0;
    if (!(records.*read)(reader, file)) {
        // On failure `out` is left untouched and `error` takes the reader's message.
        error = reader.error().text();
        return false;
    }
    out = std::move(file);
    return true;
}

}  // namespace

// Reads a workspaces file root; `out` is replaced only on success.
bool read_workspaces_text(std::string_view text, CollectionArena& arena, HashState& hash, WorkspacesFile& out,
                          std::string& error)
{
    return read_file_root(text, arena, hash, out, error, &RecordReader::read_workspaces_file);
}

// Reads a collections file root with its list of top-level collections; `out` is replaced only on
// success.
bool read_collections_text(std::string_view text, CollectionArena& arena, HashState& hash, CollectionsFile& out,
                           std::string& error)
{
    return read_file_root(text, arena, hash, out, error, &RecordReader::read_collections_file);
}

}  // namespace tarnwick
