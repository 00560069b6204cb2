// Loading collections.json (migrating older schema versions) and saving it with a backup.
#pragma once

#include "store/records.h"
#include "store/request_hash.h"
#include "store/workspaces_json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// What the session knows about collections.json between its load and its saves.
struct WorkspacesFileGuard {
    // The file exists but failed to load: before anything is written it is renamed to
    // "collections.json.unreadable-<UTC stamp>", so it is never overwritten and never copied
    // over a good ".bak".
    bool set_aside_pending = false;
};

enum class WorkspacesLoadStatus {
    Loaded,   // read (after migrating an older version); the list may be empty
    NoPath,   // the configuration folder is unknown
    Missing,  // there is no file: nothing loaded
    Failed,   // the file could not be loaded (unreadable, not parsable, a record error, an
              // unknown schema version): nothing loaded, the file is set aside before a save
};

struct WorkspacesLoadResult {
    WorkspacesLoadStatus status = WorkspacesLoadStatus::Missing;
    std::int64_t found_version = -1;  // the file's schema version, -1 when not known
    bool migrated = false;            // an older version was migrated (and a save attempted)
};

// Loads the file at `path` into `workspaces` (emptied first; `arena` is reset first). The active
// index becomes the position of the workspace named by "active_workspace_id" and is left as it
// is when none matches. Logs as the load goes; after a migration the file is saved at once.
WorkspacesLoadResult load_workspaces(const std::string& path, CollectionArena& arena, HashState& hash,
                                     std::vector<Workspace>& workspaces, std::int64_t& active_workspace_index,
                                     WorkspacesFileGuard& guard);

// Writes the whole list to `path` (version 2), after copying the previous file to
// "<path>.bak". Both are written atomically with mode 0600; the folder is made (0700) when
// missing. Does nothing and returns true while a server instance is active. Returns whether
// the file now holds the list; every failure is logged.
bool save_workspaces(const std::string& path, const std::vector<Workspace>& workspaces,
                     std::int64_t active_workspace_index, bool server_instance_active, WorkspacesFileGuard& guard);

// The two halves of a save. Each logs its failure as an Error and, when `failure` is given,
// puts the line for the user to see there ("Failed to save collections: ..."): the logged line,
// except for a backup that could not be made, logged as "Failed to save collections backup: ..."
// and told as collections not saved because the previous file could not be backed up.
// The whole version-2 text of the list, made in `text` (its memory is reused; on failure its
// content is undefined):
bool make_workspaces_text(const std::vector<Workspace>& workspaces, std::int64_t active_workspace_index,
                          std::string& text, std::string* failure = nullptr);
// The same text in parts (see WorkspacesTextParts): what is unchanged since the last save is
// shared with it, not copied, so making the parts costs what changed.
bool make_workspaces_parts(const std::vector<Workspace>& workspaces, std::int64_t active_workspace_index,
                           WorkspacesTextParts& parts, std::string* failure = nullptr);
// Puts `text` in place of the file at `path`: the folder is made when missing, a file that
// failed to load is set aside, the previous file is copied to "<path>.bak", then the text is
// written atomically. False when the file does not hold the text.
bool write_workspaces_file(const std::string& path, std::string_view text, WorkspacesFileGuard& guard,
                           std::string* failure = nullptr);

// The same with the path of collections.json in the configuration folder.
WorkspacesLoadResult load_workspaces(CollectionArena& arena, HashState& hash, std::vector<Workspace>& workspaces,
                                     std::int64_t& active_workspace_index, WorkspacesFileGuard& guard);
bool save_workspaces(const std::vector<Workspace>& workspaces, std::int64_t active_workspace_index,
                     bool server_instance_active, WorkspacesFileGuard& guard);

// The steps of the load.
// The schema version of a text: 0 for a list, else the integer "schema_version" of the root
// object. False when the text is not parsable or names no version.
bool detect_workspaces_schema_version(std::string_view text, std::int64_t& version);
// Wraps a bare list of collections into a version-1 root.
void migrate_collections_schema_0_to_1(std::string& text);
// Turns a version-1 text into a version-2 text holding one "Personal Workspace"; logs its errors.
bool migrate_collections_schema_1_to_2(std::string& text, CollectionArena& arena, HashState& hash);
// Brings a text from `version` (0 or 1) to version 2; logs its errors.
bool run_workspaces_schema_migrations(std::string& text, std::int64_t version, CollectionArena& arena, HashState& hash);
// Moves the single path that older files kept in a file field's value into its file paths, for
// the Form bodies of the node and its whole subtree.
void update_collections_form_fields(Collection& collection);

}  // namespace tarnwick
