/*
 * Loads collections.json by detecting its schema version, migrating older texts step by step to
 * version 2 and reading that text into workspaces, and saves workspaces back as a whole version-2
 * text. Loading first clears the workspace list and resets the arena. A failure after the file has
 * been read marks the guard, so the next write first sets the unreadable file aside. Saving builds
 * the text, either whole or in parts for another thread, and write_workspaces_file then makes the
 * folder, handles any pending set-aside, copies the previous file to ".bak" and writes the new
 * text atomically. A failed backup stops the save.
 */
#include "store/workspaces_store.h"

#include "base/log.h"
#include "base/paths.h"
#include "store/file_io.h"
#include "store/json.h"
#include "store/workspaces_json.h"

namespace tarnwick {

// A top-level array is a version-0 text and gives 0 once it is skipped whole. In an object, the
// last integer "schema_version" sets the version, and every other key or value is skipped. A
// scalar root, an object without an integer version, or trailing content (finish fails) gives
// false.
bool detect_workspaces_schema_version(std::string_view text, std::int64_t& version)
{
    json::Reader reader(text, 0, max_workspaces_nesting);
    json::Kind kind;
    if (!reader.peek(kind)) return false;
    bool found = false;
    if (kind == json::Kind::Array) {
        found = reader.skip_value();
        version = 0;
    } else if (kind == json::Kind::Object) {
        reader.begin_object();
        std::string_view key;
        while (reader.next_key(key)) {
            json::Kind value_kind;
            if (key == "schema_version" && reader.peek(value_kind) && value_kind == json::Kind::Integer) {
                found = reader.read_integer(version);
            } else if (!reader.skip_value()) {
                return false;
            }
        }
    } else {
        reader.skip_value();
    }
    return reader.finish() && found;
}

// For example "[...]" becomes {"schema_version":1,"collections":[...]\n}, so the old array is read
// back as the version-1 "collections" value.
void migrate_collections_schema_0_to_1(std::string& text)
{
    // The line break ends a line comment that the old text may close with.
    text = "{\"schema_version\":1,\"collections\":" + text + "\n}";
}

// Each file field of a form body moves its single stored value into file_paths and is then
// emptied. For example, value "a.txt" becomes file_paths ending in "a.txt" with an empty value.
// Empty values and non-file fields are left untouched.
void update_collections_form_fields(Collection& collection)
{
    // Without recursion, so a deep tree needs no deep stack.
    std::vector<Collection*> pending{&collection};
    while (!pending.empty()) {
        Collection& node = *pending.back();
        pending.pop_back();
        for (auto& request : node.requests) {
            if (request.body.type != BodyType::Form) continue;
            for (auto& field : request.body.structured) {
                if (!field.is_file || field.value.empty()) continue;
                field.file_paths.emplace_back(field.value.view());
                field.value.clear();
            }
        }
        // Every node is handled on its own, so the order in which children are popped does not
        // matter.
        for (Collection* child = node.first; child; child = child->next) pending.push_back(child);
    }
}

// Wraps all version-1 roots in one new workspace that is also the active one. On any failure
// `text` is left as it was, while nodes already read stay in the arena.
bool migrate_collections_schema_1_to_2(std::string& text, CollectionArena& arena, HashState& hash)
{
    CollectionsFile file;
    std::string error;
    if (!read_collections_text(text, arena, hash, file, error)) {
        LOG_ERROR("Failed to unmarshal collections data during migration from v1 to v2:", error);
        return false;
    }
    for (Collection* root : file.collections) update_collections_form_fields(*root);
    std::vector<Workspace> workspaces(1);
    Workspace& workspace = workspaces.front();
    workspace.id = generate_id();
    workspace.name.set("Personal Workspace");
    workspace.collections = file.collections;
    workspace.selected_environment_id = 0;
    std::string migrated;
    if (!write_workspaces_text(workspace.id, workspaces, migrated, error)) {
        LOG_ERROR("Failed to marshal collections data during migration from v1 to v2:", error);
        return false;
    }
    text = std::move(migrated);
    return true;
}

// The steps run in sequence, so a version-0 text goes through both. Any version other than 0, 1 or
// 2 ends here as false.
bool run_workspaces_schema_migrations(std::string& text, std::int64_t version, CollectionArena& arena, HashState& hash)
{
    if (version == 0) {
        migrate_collections_schema_0_to_1(text);
        version = 1;
    }
    if (version == 1) {
        if (!migrate_collections_schema_1_to_2(text, arena, hash)) return false;
        version = 2;
    }
    return version == 2;
}

// A missing file is reported as Missing without marking the guard. active_workspace_index is set
// only when a workspace has the file's active id; otherwise it keeps the caller's value.
WorkspacesLoadResult load_workspaces(const std::string& path, CollectionArena& arena, HashState& hash,
                                     std::vector<Workspace>& workspaces, std::int64_t& active_workspace_index,
                                     WorkspacesFileGuard& guard)
{
    workspaces.clear();
    arena.reset();
    WorkspacesLoadResult result;
    // Every failure after the read goes through here, so the next write keeps the unreadable file
    // instead of replacing it unseen.
    const auto failed = [&] {
        guard.set_aside_pending = true;
        result.status = WorkspacesLoadStatus::Failed;
        return result;
    };

    std::string text;
    std::string error;
    switch (read_whole_file(path, text, error)) {
    case ReadStatus::Missing: result.status = WorkspacesLoadStatus::Missing; return result;
    case ReadStatus::Failed: LOG_ERROR("Failed to load local workspaces:", error); return failed();
    case ReadStatus::Ok: break;
    }

    std::int64_t version = -1;
    if (!detect_workspaces_schema_version(text, version)) {
        LOG_ERROR("Failed to detect local workspaces schema version");
        return failed();
    }
    result.found_version = version;
    // A version above V2 is treated as a failure, which also marks the file to be set aside.
    if (version < 0 || version > static_cast<std::int64_t>(WorkspacesSchemaVersion::V2)) return failed();

    if (version < 2) {
        if (!run_workspaces_schema_migrations(text, version, arena, hash)) return failed();
        result.migrated = true;
    }
    WorkspacesFile file;
    if (!read_workspaces_text(text, arena, hash, file, error)) {
        LOG_ERROR("Failed to parse workspaces:", error);
        return failed();
    }
    // The text is no longer needed once parsed; its memory is released before the workspaces are
    // handed back.
    text.clear();
    text.shrink_to_fit();

    workspaces = std::move(file.workspaces);
    for (std::size_t i = 0; i < workspaces.size(); ++i) {
        if (workspaces[i].id == file.active_workspace_id) {
            active_workspace_index = static_cast<std::int64_t>(i);
            break;
        }
    }
    result.status = WorkspacesLoadStatus::Loaded;
    if (result.migrated) {
        LOGF_INFO("Migrated local workspaces schema from v%d to v%d", static_cast<int>(version), 2);
        // The migrated form is written back at once, with server_instance_active false so the
        // write is not skipped. Its result is not checked, so the load still reports Loaded.
        save_workspaces(path, workspaces, active_workspace_index, false, guard);
    }
    LOGF_INFO("Successfully loaded workspaces from \"%s\"", path.c_str());
    return result;
}

namespace {

// The list is never empty once the application has set up its state; an empty list is
// written with id 0, an index outside the list names the first workspace.
std::int64_t active_workspace_id(const std::vector<Workspace>& workspaces, std::int64_t active_workspace_index)
{
    // An out-of-range index falls back to the first workspace. For example, index 5 or -1 with
    // three workspaces gives workspaces[0].id.
    if (workspaces.empty()) return 0;
    const bool in_range = active_workspace_index >= 0 && active_workspace_index < static_cast<std::int64_t>(workspaces.size());
    return workspaces[in_range ? static_cast<std::size_t>(active_workspace_index) : 0].id;
}

// No backup of the previous file could be made, so nothing is written. The log names the
// step; the user is told that the collections were not saved, and why.
bool backup_failed(const std::string& error, std::string* failure)
{
    // The nullptr makes save_failed only log. The caller's failure line is then filled here with
    // the longer explanation.
    save_failed("Failed to save collections backup: " + error, nullptr);
    if (failure) *failure = "Failed to save collections: the previous file could not be backed up: " + error;
    return false;
}

}  // namespace

// `text` is cleared and rewritten. It fails only when the marshaller does, for example when a
// request's method has no name.
bool make_workspaces_text(const std::vector<Workspace>& workspaces, std::int64_t active_workspace_index,
                          std::string& text, std::string* failure)
{
    std::string error;
    text.clear();
    json::Writer writer(text);
    if (!workspaces_file_marshaller(writer, active_workspace_id(workspaces, active_workspace_index), workspaces, error))
        return save_failed("Failed to save collections: " + error, failure);
    return true;
}

bool make_workspaces_parts(const std::vector<Workspace>& workspaces, std::int64_t active_workspace_index,
                           WorkspacesTextParts& parts, std::string* failure)
{
    std::string error;
    if (!write_workspaces_parts(active_workspace_id(workspaces, active_workspace_index), workspaces, parts, error))
        return save_failed("Failed to save collections: " + error, failure);
    return true;
}

bool write_workspaces_file(const std::string& path, std::string_view text, WorkspacesFileGuard& guard,
                           std::string* failure)
{
    std::string error;
    if (!make_private_dirs(parent_folder(path), &error)) return save_failed("Failed to save collections: " + error, failure);
    // The pending flag is cleared only after the set-aside succeeded, so a failed attempt is tried
    // again on the next save.
    if (guard.set_aside_pending) {
        std::string aside;
        if (!set_aside_unreadable(path, false, aside, error))
            return save_failed("Failed to save collections: " + error, failure);
        guard.set_aside_pending = false;
        if (!aside.empty()) LOGF_ERROR("Kept unreadable workspaces file as \"%s\"", aside.c_str());
    }

    // The previous text is copied atomically to ".bak" before the file is replaced. With no
    // previous file there is no backup and the save goes on.
    std::string previous;
    switch (read_whole_file(path, previous, error)) {
    case ReadStatus::Missing: break;
    case ReadStatus::Failed: return backup_failed(error, failure);
    case ReadStatus::Ok:
        if (!write_file_atomically(path + ".bak", previous, &error)) return backup_failed(error, failure);
        break;
    }
    // The previous text is released before the new one is written, so both are not held at once.
    previous.clear();
    previous.shrink_to_fit();

    if (!write_file_atomically(path, text, &error)) return save_failed("Failed to save collections: " + error, failure);
    return true;
}

bool save_workspaces(const std::string& path, const std::vector<Workspace>& workspaces,
                     std::int64_t active_workspace_index, bool server_instance_active, WorkspacesFileGuard& guard)
{
    // A server instance never writes and reports success.
    if (server_instance_active) return true;
    std::string text;
    if (!make_workspaces_text(workspaces, active_workspace_index, text)) return false;
    return write_workspaces_file(path, text, guard);
}

// Uses collections.json in the config folder. When that path cannot be found, the state is cleared
// as a load would clear it, and NoPath is returned with found_version -1.
WorkspacesLoadResult load_workspaces(CollectionArena& arena, HashState& hash, std::vector<Workspace>& workspaces,
                                     std::int64_t& active_workspace_index, WorkspacesFileGuard& guard)
{
    std::string path;
    if (!get_config_path("collections.json", path)) {
        workspaces.clear();
        arena.reset();
        LOG_ERROR("Failed to retrieve local workspaces path");
        return WorkspacesLoadResult{WorkspacesLoadStatus::NoPath, -1, false};
    }
    return load_workspaces(path, arena, hash, workspaces, active_workspace_index, guard);
}

bool save_workspaces(const std::vector<Workspace>& workspaces, std::int64_t active_workspace_index,
                     bool server_instance_active, WorkspacesFileGuard& guard)
{
    if (server_instance_active) return true;
    std::string path;
    if (!get_config_path("collections.json", path)) {
        LOG_ERROR("Failed to retrieve local collections path");
        return false;
    }
    return save_workspaces(path, workspaces, active_workspace_index, server_instance_active, guard);
}

}  // namespace tarnwick
