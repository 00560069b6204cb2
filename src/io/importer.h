// Reading import files: Postman v2.1 collections, Insomnia v4 exports and Postman environments.
//
// An import goes in steps: the file's bytes (read_import_file), a generic document
// (parse_import_text), its kind (detect_collection_schema / detect_environment_schema), the
// typed document of that kind (read_postman_collection and the others: every declared key must
// hold a value of its declared shape, or the whole reading fails), and finally the records
// (import_postman_collection and the others: values that cannot be used become defaults with a
// Warning, nothing fails). Only the last step creates records.
#pragma once

#include "base/log.h"
#include "store/json.h"
#include "store/records.h"
#include "store/request_hash.h"
#include "store/workspaces_json.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The identifier Postman writes into "info"."schema" for the v2.1.0 collection format.
inline constexpr std::string_view postman_v21_schema = "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";
// How the Insomnia desktop application begins "__export_source" in its exports.
inline constexpr std::string_view insomnia_export_marker = "insomnia.desktop.app";

// Import files larger than this are refused before they are read.
inline constexpr std::int64_t max_import_file_size = std::int64_t{64} << 20;
// The deepest folder an import makes below its collection: as deep as the workspaces file that
// holds the collection reads back. A file with a deeper folder is refused whole.
inline constexpr int max_imported_folder_depth = max_collection_depth - 1;
// How deep the lists and objects of an import file may nest: two levels for each folder, and
// the records around and inside a request.
inline constexpr int max_import_nesting = 2 * max_imported_folder_depth + 32;

// What building an import's records left out or changed, told to the user: each Warning it
// logged, in order. The import's procedures are handed the report they add to.
struct ImportReport {
    std::vector<std::string> warnings;

    // Logs `message` as a Warning at `where` and keeps it. The location names the procedure the
    // user reads about, whichever helper noticed the problem.
    void warn(const logging::Location& where, std::string message);
};

// ---- Reading and recognising ---------------------------------------------------------

// `pattern` with each "%s" or "%v" replaced by the next of `parts`, in order.
std::string format_message(std::string_view pattern, std::initializer_list<std::string_view> parts);

// Reads the whole regular file at `path`. On failure `error` is a short name such as
// "Not_Exist", "Permission_Denied", "Not_Regular_File" or "File_Too_Large".
bool read_import_file(const std::string& path, std::string& bytes, std::string& error);

// Parses the lenient JSON of an import file. On failure `error` is the reader's error name:
// "EOF", "Illegal_Character", "Invalid_Number", "String_Not_Terminated", "Invalid_String",
// "Invalid_Rune", "Unexpected_Token", "Duplicate_Object_Key", "Expected_String_For_Object_Key",
// "Expected_Colon_After_Key" or "Nesting_Too_Deep".
bool parse_import_text(std::string_view bytes, json::Value& document, std::string& error);

enum class CollectionSchema { Unknown, PostmanV21, InsomniaV4 };
enum class EnvironmentSchema { Unknown, Postman };

CollectionSchema detect_collection_schema(const json::Value& document);
EnvironmentSchema detect_environment_schema(const json::Value& document);

// ---- Postman v2.1 collection ---------------------------------------------------------

struct PostmanVariable {
    std::string id;
    std::string key;
    std::string value;  // a number or a boolean as its JSON text; other non-text values empty
    std::string type;
    std::string name;
    bool system = false;
    bool disabled = false;
};

struct PostmanQueryParam {
    std::optional<std::string> key;
    std::optional<std::string> value;
    bool disabled = false;
};

struct PostmanHeader {
    std::string key;
    std::string value;
    bool disabled = false;
};

// One entry of an authorization's list. A "value" that is not text (Postman writes
// {"key":"showPassword","value":false}) is read as empty, which counts as absent.
struct AuthField {
    std::string key;
    std::string value;
    std::string type;
};

struct PostmanAuth {
    std::string type;
    std::vector<AuthField> basic;
    std::vector<AuthField> bearer;
    std::vector<AuthField> apikey;
};

// Which of its shapes a value that may take several was given in.
enum class ValueShape { Absent, Text, Object, List };

// The url object. Its parts ("protocol" to "hash") make the URL only where "raw" is absent or
// empty, as in the collections generated from API descriptions.
struct PostmanUrl {
    std::string raw;
    std::string protocol;
    std::vector<std::string> host;  // the labels of the host name ("host" given as text: that one text)
    ValueShape path_shape = ValueShape::Absent;  // Text or List
    std::vector<std::string> path;  // the segments (a text: that one text); of an object entry its "value"
    std::string port;
    std::vector<PostmanQueryParam> query;
    std::string hash;
    std::vector<PostmanVariable> variables;
};

struct PostmanUrlEncodedParameter {
    std::string key;
    std::string value;
    bool disabled = false;
};

struct PostmanFormParameter {
    std::string key;
    std::string content_type;
    bool disabled = false;
    std::string type;
    std::string value;
    ValueShape src_shape = ValueShape::Absent;  // Text or List
    std::string src;  // when src_shape is Text
};

struct PostmanFile {
    std::optional<std::string> src;
    std::string content;
};

struct PostmanBody {
    std::string mode;
    std::string raw;
    std::vector<PostmanUrlEncodedParameter> urlencoded;
    std::vector<PostmanFormParameter> formdata;
    PostmanFile file;
    std::string raw_language;  // "options"."raw"."language"
    bool disabled = false;
};

struct PostmanRequest {
    ValueShape url_shape = ValueShape::Absent;  // Text or Object
    PostmanUrl url;
    std::string url_text;
    std::optional<PostmanAuth> auth;
    std::string method;
    std::vector<PostmanHeader> headers;
    std::optional<PostmanBody> body;
};

struct PostmanCollectionItem {
    std::string name;
    ValueShape request_shape = ValueShape::Absent;  // Text or Object
    PostmanRequest request;
    std::string request_text;
    bool has_items = false;  // "item" holds a list (possibly empty)
    std::vector<PostmanCollectionItem> items;
    std::optional<PostmanAuth> auth;  // a folder's own (read where "item" is given)
};

struct PostmanCollectionInfo {
    std::string name;
    std::string schema;
};

// An item with child items is a folder; so is one with an "item" list (even an empty one) and
// no request, which is how an empty folder is written.
bool is_postman_folder(const PostmanCollectionItem& item);

struct PostmanCollection {
    PostmanCollectionInfo info;
    std::vector<PostmanCollectionItem> items;
    std::vector<PostmanVariable> variables;  // read, not used
    std::optional<PostmanAuth> auth;  // the collection's own

    PostmanCollection() = default;
    PostmanCollection(PostmanCollection&&) noexcept = default;
    PostmanCollection& operator=(PostmanCollection&&) noexcept = default;
    // Releases the item tree without recursion, however deep it is.
    ~PostmanCollection();
};

// Typed reading; on failure `error` names where and what, for example
// "item[2].request.header[0].value: expected text, found a number", or says that folders nest
// deeper than max_imported_folder_depth. The reading takes the texts out of `document` and
// releases the parts it has read (the document is spent afterwards, whatever the outcome), so
// the parsed and the typed document are never both held whole.
bool read_postman_collection(json::Value& document, PostmanCollection& out, std::string& error);

// The new top-level collection: a node for every folder, a request (with its baseline hash)
// for every request item. Nodes come from `arena`; what was left out or changed goes to `report`.
Collection* import_postman_collection(const PostmanCollection& document, CollectionArena& arena, HashState& hash,
                                      ImportReport& report);

// ---- Insomnia v4 export --------------------------------------------------------------

// Of a parameter, a header or a body parameter only "name" and "value" must be text; the
// other keys read here are taken when they hold what Insomnia writes there, and skipped
// otherwise.
struct InsomniaV4Parameter {
    std::string name;
    std::string value;
    bool disabled = false;
};

struct InsomniaV4BodyParam {
    std::string name;
    std::string value;
    bool disabled = false;
    std::string type;       // "file" for a file entry
    std::string file_name;  // "fileName" of a file entry
};

struct InsomniaV4Body {
    std::string mime_type;
    std::string text;
    std::vector<InsomniaV4BodyParam> params;
};

struct InsomniaV4Authentication {
    std::string type;
    bool disabled = false;
    bool useISO8559_1 = false;
    std::string username;
    std::string password;
    std::string token;
    std::string prefix;
    std::string key;
    std::string value;
    std::string add_to;
};

struct InsomniaV4Resource {
    std::string id;
    std::string parent_id;
    std::string name;
    std::string type;
    std::string url;
    std::string method;
    InsomniaV4Body body;
    std::vector<InsomniaV4Parameter> parameters;
    std::vector<InsomniaV4Parameter> path_parameters;
    std::vector<InsomniaV4Parameter> headers;
    InsomniaV4Authentication authentication;
    std::string scope;
};

struct InsomniaV4Collection {
    std::vector<InsomniaV4Resource> resources;
};

// Typed reading, as for Postman (the texts are taken out of `document`); an export whose groups
// would nest deeper than max_imported_folder_depth below the workspace is refused as well.
bool read_insomnia_v4_collection(json::Value& document, InsomniaV4Collection& out, std::string& error);

// How deep below the workspace the import of the export links its deepest group (0 for none).
int insomnia_v4_folder_depth(const InsomniaV4Collection& document);

// The new top-level collection built from the export's workspace, or nullptr when the export
// has none. Holds exactly what is reachable from the workspace through parent links.
Collection* import_insomnia_v4_collection(const InsomniaV4Collection& document, CollectionArena& arena, HashState& hash,
                                         ImportReport& report);

// ---- Postman environment -------------------------------------------------------------

struct PostmanEnvironmentVariable {
    std::string key;
    std::string value;  // a number or a boolean as its JSON text
    std::string type;
    bool enabled = false;
};

struct PostmanEnvironment {
    std::string name;
    std::vector<PostmanEnvironmentVariable> values;
};

// Typed reading, as for Postman (the texts are taken out of `document`).
bool read_postman_environment(json::Value& document, PostmanEnvironment& out, std::string& error);

// The new environment; a value cut to its field's capacity goes to `report`.
Environment import_postman_environment(const PostmanEnvironment& document, ImportReport& report);

}  // namespace tarnwick
