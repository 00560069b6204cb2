// The JSON form of the stored records in collections.json: writing every record and reading
// the file's two roots back into records.
#pragma once

#include "store/json.h"
#include "store/records.h"
#include "store/request_hash.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The deepest collection tree that collections.json holds: a tree this deep or shallower is
// read back whole; a deeper one is a reading error ("nesting too deep"). Reading and writing
// trees need no deeper stack for deeper trees.
inline constexpr int max_collection_depth = 16384;
// The deepest nesting of lists and objects the reader accepts in that file: two levels for
// each level of the tree, and the records around and inside it.
inline constexpr int max_workspaces_nesting = 2 * max_collection_depth + 16;

// Each writer appends one object. Those that can meet a request return false with `error`
// set when a request's method has no name (the text must then not be used).
void key_value_marshaller(json::Writer& out, const QueryParam& row);
void key_value_marshaller(json::Writer& out, const RequestHeader& row);
void form_field_marshaller(json::Writer& out, const FormField& field);
void path_param_marshaller(json::Writer& out, const PathParam& param);
void authorization_marshaller(json::Writer& out, const Authorization& auth);
bool request_marshaller(json::Writer& out, const Request& request, std::string& error);
bool collection_marshaller(json::Writer& out, const Collection& collection, std::string& error);
// Makes the written form of every request of `collection` and below it that lacks one, and
// each collection's written list, as the next save would: the thread that built new records
// can take this work off the save. A request whose form cannot be made is left for the save.
void make_written_forms(const Collection& collection);
void environment_variable_field_marshaller(json::Writer& out, const EnvironmentVariableField& field);
void environment_marshaller(json::Writer& out, const Environment& environment);
bool workspace_marshaller(json::Writer& out, const Workspace& workspace, std::string& error);

// The root object of a version-2 file.
bool workspaces_file_marshaller(json::Writer& out, std::int64_t active_workspace_id, const std::vector<Workspace>& workspaces,
                                std::string& error);
// The version-2 text of collections.json in parts, made without copying what earlier saves
// wrote: the text written now (the workspaces, the collections' own fields, the environments)
// and, at places in it, each collection's requests as kept from earlier saves (a collection
// whose list changed gathers its requests' forms again; a changed request is written again).
// Nothing in it changes once made, so another thread may put the whole text together; the
// text is the same, byte for byte, as write_workspaces_text gives.
struct WorkspacesTextParts {
    struct Insert {
        std::size_t at = 0;  // the offset in `written`
        std::shared_ptr<const WrittenRequests> requests;
    };
    std::string written;
    std::vector<Insert> inserts;  // by offset

    // The size of the whole text.
    std::size_t size() const;
    // The whole text, made in `out` (its memory reused).
    void put_together(std::string& out) const;
};
bool write_workspaces_parts(std::int64_t active_workspace_id, const std::vector<Workspace>& workspaces,
                            WorkspacesTextParts& out, std::string& error);

// The whole version-2 text of collections.json: compact, keys in declaration order.
// `size_hint` (for example the size of the previous file) saves regrowing the text.
bool write_workspaces_text(std::int64_t active_workspace_id, const std::vector<Workspace>& workspaces,
                           std::string& out, std::string& error, std::size_t size_hint = 0);
// A version-1 text (used when migrating and by tests).
bool write_collections_text(const std::vector<Collection*>& roots, std::string& out, std::string& error);

// Reads a whole text at version 2 / version 1 into `out`. Collection nodes come from `arena`;
// every request gets its content hash as baseline. The record warnings are logged by the
// procedures that read the values, in the order of the reading: a collection's own
// authorization before its requests and those before its children; in a request the method,
// then the body, then the authorization. A warning whose object has a part to read before it
// (an authorization after the requests in the text) waits for that part or the object's end;
// the others are logged at once, and all are logged also when the reading fails. On failure
// `out` is left as it was and `error` names line, column and the fault (never the text's
// content); nodes already made stay in the arena.
bool read_workspaces_text(std::string_view text, CollectionArena& arena, HashState& hash, WorkspacesFile& out,
                          std::string& error);
bool read_collections_text(std::string_view text, CollectionArena& arena, HashState& hash, CollectionsFile& out,
                           std::string& error);

// The method named by a stored text: white space trimmed, then converted to Pascal case and
// compared with Get ... Trace. False when none matches.
bool match_http_method(std::string_view text, HttpMethod& method);

}  // namespace tarnwick
