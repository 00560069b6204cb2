// Feeds arbitrary bytes to the JSON reader and to the typed readers of collections.json.
// Whatever is read must be written and read back to the same text.
#include "store/json.h"
#include "store/workspaces_json.h"
#include "store/workspaces_store.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tarnwick;

namespace {

// Traps so the fuzzer records the input; `what` serves only to name the broken check in the
// source.
[[noreturn]] void mismatch(const char* what)
{
    __builtin_trap();
    (void)what;
}

void check_dom(std::string_view text)
{
    json::Value value;
    json::ParseError error;
    if (!json::parse(text, value, error)) {
        // Unparsable text is not an error, but the reported position must still be sane: line and
        // column start at 1, and the offset lies within the text.
        if (error.line < 1 || error.column < 1 || error.offset > text.size()) mismatch("error position");
        return;
    }
    std::string first;
    json::Writer(first).value(value);
    json::Value again;
    if (!json::parse(first, again, error)) mismatch("written text does not parse");
    std::string second;
    json::Writer(second).value(again);
    // The two writes are compared with each other, not with the input, because the input's spacing
    // and formatting need not survive a parse.
    if (first != second) mismatch("DOM round trip");
}

void check_workspaces(std::string_view text)
{
    CollectionArena arena;
    HashState hash;
    WorkspacesFile file;
    std::string error;
    if (read_workspaces_text(text, arena, hash, file, error)) {
        std::string first, second;
        // The written text is read back into the same arena and hash, so the arena keeps growing
        // across the reads of one input.
        if (!write_workspaces_text(file.active_workspace_id, file.workspaces, first, error)) mismatch("write");
        WorkspacesFile again;
        if (!read_workspaces_text(first, arena, hash, again, error)) mismatch("written workspaces do not read");
        if (!write_workspaces_text(again.active_workspace_id, again.workspaces, second, error) || first != second)
            mismatch("workspaces round trip");
    }
    CollectionsFile collections;
    if (read_collections_text(text, arena, hash, collections, error)) {
        std::string first;
        if (!write_collections_text(collections.collections, first, error)) mismatch("write v1");
        CollectionsFile again;
        // Text written in the v1 collections form is only required to read back; it is not
        // compared.
        if (!read_collections_text(first, arena, hash, again, error)) mismatch("written collections do not read");
    }
    std::int64_t version = -1;
    // Migrations are tried only for schema versions 0 and 1. When a migration succeeds, its output
    // must read as a current workspaces file.
    if (detect_workspaces_schema_version(text, version) && version >= 0 && version < 2) {
        std::string migrated(text);
        if (run_workspaces_schema_migrations(migrated, version, arena, hash)) {
            WorkspacesFile file2;
            if (!read_workspaces_text(migrated, arena, hash, file2, error)) mismatch("migrated text does not read");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Every input goes through both the plain JSON checks and the typed readers, whatever the JSON
    // check found.
    check_dom(text);
    check_workspaces(text);
    return 0;
}
