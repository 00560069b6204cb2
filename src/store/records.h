// The records that make up the user's stored data and the live state of open requests.
#pragma once

#include <array>
#include <cstddef>
#include <compare>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Longest prefix of `text` that is at most `capacity` bytes long and does not end inside
// a UTF-8 sequence (a cut never leaves half a character behind).
std::string_view utf8_prefix(std::string_view text, std::size_t capacity);

// A text field with a byte capacity. Setting it keeps the bytes before the first zero byte,
// cut to the capacity at a character boundary; the text is then all the bytes held.
template <std::size_t N>
class TextBuf {
public:
    static constexpr std::size_t capacity = N;

    TextBuf() = default;
    explicit TextBuf(std::string_view text) { set(text); }

    void set(std::string_view text)
    {
        const auto nul = text.find('\0');
        if (nul != std::string_view::npos) text = text.substr(0, nul);
        text = utf8_prefix(text, N);
        value_.assign(text.data(), text.size());
    }
    void clear() { value_.clear(); }

    std::string_view view() const { return value_; }
    const std::string& str() const { return value_; }
    const char* c_str() const { return value_.c_str(); }
    std::size_t size() const { return value_.size(); }
    bool empty() const { return value_.empty(); }

    bool operator==(const TextBuf&) const = default;

private:
    std::string value_;
};

// The most a value holds (a header's, a parameter's, a token, a password, a variable's, the URL):
// far more than any real request carries, yet a bound on what a file or a paste can put in one
// field. Keys and names keep their smaller capacities.
inline constexpr std::size_t max_value_bytes = std::size_t{64} << 10;

using Text128 = TextBuf<128>;
using Text512 = TextBuf<512>;
using TextValue = TextBuf<max_value_bytes>;

// A random id: 64 random bits with the top bit cleared, so never negative.
std::int64_t generate_id();

enum class HttpMethod : std::int64_t { Get, Post, Delete, Patch, Put, Head, Connect, Options, Trace };
inline constexpr std::int64_t http_method_count = 9;
// "GET" ... "TRACE"
std::string_view http_method_name(HttpMethod method);

enum class BodyType : std::int64_t { None, Text, JSON, HTML, XML, Form, X_WWW_Form_Urlencoded, File };
enum class AuthType : std::int64_t { InheritFromParent, Basic, Token, ApiKey };
enum class ApiKeyAddTo : std::int64_t { Header, QueryParam };
enum class RequestStatus : std::int64_t { Initial, Running, Success, Error };
enum class RequestOptionsTab : std::int64_t { Parameters, Body, Authorization, Headers };
enum class RequestResponseTab : std::int64_t { Pretty, Body, Headers };
enum class WorkspacesSchemaVersion : std::int64_t { V0, V1, V2 };

struct QueryParam {
    std::int64_t id = 0;
    Text512 key;
    TextValue value;
    bool disabled = false;
    bool operator==(const QueryParam&) const = default;
};

struct RequestHeader {
    std::int64_t id = 0;
    Text512 key;
    TextValue value;
    bool disabled = false;
    bool operator==(const RequestHeader&) const = default;
};

struct FormField {
    std::int64_t id = 0;
    Text512 key;
    TextValue value;
    std::vector<std::string> file_paths;
    bool disabled = false;
    bool is_file = false;
    Text128 content_type;
    bool operator==(const FormField&) const = default;
};

struct PathParamIndex {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool operator==(const PathParamIndex&) const = default;
};

struct PathParam {
    std::vector<PathParamIndex> indices;
    TextValue value;
    bool operator==(const PathParam&) const = default;
};

// Path parameters by name. Kept sorted by name, which is also the order the content hash uses.
using PathParamMap = std::map<std::string, PathParam, std::less<>>;

struct RequestBody {
    BodyType type = BodyType::None;
    std::string text;
    std::vector<FormField> structured;
    std::string binary_path;  // stored as "file"
    bool operator==(const RequestBody&) const = default;
};

struct Authorization {
    AuthType type = AuthType::InheritFromParent;
    Text128 basic_username;
    TextValue basic_password;
    TextValue bearer_token;
    Text128 bearer_prefix;
    Text128 api_key_key;
    TextValue api_key_value;
    ApiKeyAddTo api_key_add_to = ApiKeyAddTo::Header;
    bool operator==(const Authorization&) const = default;
};

struct ResponseHeader {
    std::string key;
    std::string value;
    bool operator==(const ResponseHeader&) const = default;
};

struct ResponseTime {
    std::int64_t total = 0;  // microseconds
};

// Where the user left a response viewer: its scroll position, in pixels.
struct ResponseViewPosition {
    double x = 0;
    double y = 0;
};

struct Response {
    std::uint16_t status_code = 0;
    ResponseTime time;
    std::int64_t size = 0;
    std::string data;
    std::string pretty_data;
    std::string raw_data;
    std::string raw_pretty_data;
    bool has_escaped_unicode = false;
    bool show_escaped_unicode = false;
    std::vector<ResponseHeader> headers;
    // The four texts as the UI shows them, prepared off the UI thread when a transfer ends
    // (a large body is then not converted again on every read); none until then.
    std::shared_ptr<const struct ResponseDisplay> display;
    // Where its Pretty and its Raw viewer were left (view state, never saved): a new response
    // opens at the top of each.
    std::array<ResponseViewPosition, 2> view_positions{};
};

struct Hash128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const Hash128&) const = default;
};

struct Collection;

// The stored requests of one collection as a save writes them: each request's JSON, in the
// order of the list. Never changed once made, so a thread that writes a save may read it while
// the records go on changing.
struct WrittenRequests {
    std::vector<std::shared_ptr<const std::string>> forms;
    std::size_t bytes = 0;  // the forms and a comma between each two
};

// The five table models of an open request tab; defined with the models, which also
// supply the deleter when they create them.
struct RequestModels;
using RequestModelsPtr = std::unique_ptr<RequestModels, void (*)(RequestModels*)>;

struct Request {
    // Stored part, in the order of the file's keys.
    std::int64_t id = 0;
    Text128 name;
    HttpMethod method = HttpMethod::Get;
    TextValue url;
    RequestBody body;
    std::vector<QueryParam> query_params;
    PathParamMap path_params;
    std::vector<RequestHeader> headers;
    Authorization auth;
    Collection* collection = nullptr;  // not owned; stored as "collection_id"

    // Live part, never stored.
    Hash128 modification_hash;
    bool is_modified = false;
    std::uint64_t transfer_serial = 0;  // the running transfer, 0 when none
    RequestStatus status = RequestStatus::Initial;
    Response response;
    RequestModelsPtr models{nullptr, nullptr};
    RequestOptionsTab active_options_tab = RequestOptionsTab::Parameters;
    RequestResponseTab active_response_tab = RequestResponseTab::Pretty;

    // The stored request's JSON as the last save wrote it, and the collection it named (a
    // collection's id never changes); the next save reuses it. Whoever changes the stored part
    // of a stored request clears it (`forget_written_form`); none means "write afresh".
    mutable std::shared_ptr<const std::string> written_form;
    mutable const Collection* written_form_collection = nullptr;

    // The collection whose list holds this stored request (kept by that RequestList; none for
    // the request of a tab). Unlike `collection`, which a file may leave unset, it is always known.
    Collection* holder = nullptr;
};

// Copies the stored part of a request; the live part of the copy starts empty.
Request copy_request_content(const Request& source);

// The stored requests of a collection, in order. Each element keeps its address for as long
// as it stays in the list, whatever is inserted or removed around it (the collections tree
// hands out element addresses in its indexes); `take` and `insert` move an element between
// lists without moving the record itself.
class RequestList {
    using Slots = std::vector<std::unique_ptr<Request>>;

public:
    template <class Value, class Base>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Request;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(Base at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { return Iterator(at_++); }
        Iterator& operator--() { --at_; return *this; }
        Iterator operator--(int) { return Iterator(at_--); }
        Iterator& operator+=(difference_type n) { at_ += n; return *this; }
        Iterator& operator-=(difference_type n) { at_ -= n; return *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.at_ - b.at_; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

    private:
        Base at_{};
    };
    using iterator = Iterator<Request, Slots::iterator>;
    using const_iterator = Iterator<const Request, Slots::const_iterator>;
    using value_type = Request;

    // `owner` is the collection whose list this is: every request put in the list gets it as
    // its `holder`.
    explicit RequestList(Collection* owner = nullptr) : owner_(owner) {}
    RequestList(const RequestList&) = delete;
    RequestList& operator=(const RequestList&) = delete;

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    Request& operator[](std::size_t i) { return *slots_[i]; }
    const Request& operator[](std::size_t i) const { return *slots_[i]; }
    Request& at(std::size_t i) { return *slots_.at(i); }
    const Request& at(std::size_t i) const { return *slots_.at(i); }
    Request& front() { return *slots_.front(); }
    Request& back() { return *slots_.back(); }
    const Request& back() const { return *slots_.back(); }
    iterator begin() { return iterator(slots_.begin()); }
    iterator end() { return iterator(slots_.end()); }
    const_iterator begin() const { return const_iterator(slots_.begin()); }
    const_iterator end() const { return const_iterator(slots_.end()); }

    Request& emplace_back() { return adopt(*slots_.emplace_back(std::make_unique<Request>())); }
    Request& push_back(Request request)
    {
        return adopt(*slots_.emplace_back(std::make_unique<Request>(std::move(request))));
    }
    void reserve(std::size_t n) { slots_.reserve(n); }
    void clear()
    {
        slots_.clear();
        forget_written_requests();
    }

    // The position of the element at `request` (the record itself, not its id), or -1.
    std::ptrdiff_t position_of(const Request* request) const;
    // Takes the element at `position` out of the list; the record keeps its address.
    std::unique_ptr<Request> take(std::size_t position);
    // Puts a record taken from a list (or made elsewhere) at `position` (at most size()).
    Request& insert(std::size_t position, std::unique_ptr<Request> request);

private:
    Request& adopt(Request& request)
    {
        request.holder = owner_;
        forget_written_requests();
        return request;
    }
    // The owner's list as the last save wrote it no longer holds.
    void forget_written_requests();

    Collection* owner_;
    Slots slots_;
};

struct Collection {
    Collection() = default;
    Collection(const Collection&) = delete;  // nodes stay where they are made; links point at them
    Collection& operator=(const Collection&) = delete;

    std::int64_t id = 0;
    Text128 name;
    RequestList requests{this};
    Authorization auth;
    Collection* parent = nullptr;
    Collection* first = nullptr;
    Collection* last = nullptr;
    Collection* next = nullptr;
    Collection* prev = nullptr;

    // The requests as the last save wrote them, reused by the next save; dropped by every change
    // of the list and of a request in it (through RequestList and `forget_written_form`). None
    // means "gather afresh". The collection's own fields are written at every save.
    mutable std::shared_ptr<const WrittenRequests> written_requests;
};

// Drops the written form of a stored request (and so the written list of the collection that
// holds it): the next save writes the request afresh. Called by whoever changes a stored part.
inline void forget_written_form(const Request& request)
{
    request.written_form.reset();
    if (request.holder) request.holder->written_requests.reset();
}

// Appends `child` as the last child of `parent` (both links set).
void append_child(Collection* parent, Collection* child);
// Takes `node` out of its parent's chain of children; a root is left alone.
void unlink_child(Collection* node);

// The authorization that says "none" (Postman's "noauth"): an API key placed in the query with
// neither name nor value. Its type is not InheritFromParent, so the walk up the collections
// stops at it; and it sends nothing and drops no header or query row of the request's own.
Authorization no_authorization();
bool is_no_authorization(const Authorization& auth);
// The authorization that applies to what `collection` holds: the first one set along the chain
// from `collection` up to its root (by type: one other than InheritFromParent), or nullptr.
const Authorization* authorization_along(const Collection* collection);

struct EnvironmentVariableField {
    Text128 variable;
    TextValue value;
    bool enabled = false;
    bool operator==(const EnvironmentVariableField&) const = default;
};

struct Environment {
    std::int64_t id = 0;
    Text128 name;
    std::vector<EnvironmentVariableField> variables;
};

struct Workspace {
    std::int64_t id = 0;
    Text128 name;
    std::vector<Collection*> collections;  // root nodes, owned through the arena
    std::vector<Environment> environments;
    std::int64_t selected_environment_id = -1;
};

// The selected environment of a workspace, or nullptr when the id names none.
Environment* selected_environment(Workspace& workspace);
const Environment* selected_environment(const Workspace& workspace);

struct WorkspacesFile {
    std::int64_t schema_version = 2;
    std::int64_t active_workspace_id = 0;
    std::vector<Workspace> workspaces;
};

// The root of a version 1 file, read only while migrating.
struct CollectionsFile {
    std::int64_t schema_version = 1;
    std::vector<Collection*> collections;
};

// Holds every collection node. Nodes keep their address for the arena's lifetime; their
// memory is given back only as a whole.
class CollectionArena {
public:
    Collection* make();
    // Takes over every node of `other` (made on another thread, say); their addresses stay and
    // `other` is left empty.
    void adopt(CollectionArena&& other);
    void reset();
    std::size_t size() const { return nodes_.size(); }

private:
    std::vector<std::unique_ptr<Collection>> nodes_;
};

}  // namespace tarnwick
