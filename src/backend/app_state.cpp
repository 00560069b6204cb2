#include "backend/app_state.h"

#include "backend/stored_data.h"
#include "base/check.h"
#include "base/log.h"
#include "base/paths.h"
#include "models/workspace_models.h"
#include "store/workspaces_saver.h"

namespace tarnwick {

AppState state;

Workspace& active_workspace()
{
    return checked_row(state.workspaces, state.active_workspace_index, "the active workspace index lies within the workspaces");
}

Environment* find_environment_by_id(std::int64_t id)
{
    return const_cast<Environment*>(find_environment(state.workspaces, id));
}

void ensure_workspace()
{
    if (!state.workspaces.empty()) {
        if (state.active_workspace_index < 0 || state.active_workspace_index >= static_cast<std::int64_t>(state.workspaces.size()))
            state.active_workspace_index = 0;
        return;
    }
    // First start (or nothing could be loaded): one workspace in memory, written with the first save.
    Workspace workspace;
    workspace.id = generate_id();
    workspace.name.set("Personal Workspace");
    state.workspaces.push_back(std::move(workspace));
    state.active_workspace_index = 0;
}

void load_config_and_initialize_state()
{
    state.collections_arena.reset();
    std::string path;
    bool load_workspace_file = true;
    if (get_config_path("config.json", path)) load_workspace_file = load_config(path, state.config, state.config_guard);
    if (load_workspace_file)
        load_workspaces(state.collections_arena, *state.request_hash_state, state.workspaces,
                        state.active_workspace_index, state.workspaces_guard);
    // Every stored request's text is made once now, so that no save in the session has to
    // write more than what changed.
    for (const Workspace& workspace : state.workspaces)
        for (const Collection* root : workspace.collections) make_written_forms(*root);
}

void save_config()
{
    std::string path;
    if (!get_config_path("config.json", path)) {
        LOG_ERROR("Failed to retrieve config path");
        return;
    }
    save_config(path, state.config, state.config_guard);
}

namespace {

WorkspacesSaver& saver()
{
    static WorkspacesSaver instance(state.workspaces_guard);
    return instance;
}

bool save_workspaces(bool wait_for_disk)
{
    if (state.config.active_instance.has_value()) return true;
    std::string path;
    if (!get_config_path("collections.json", path)) {
        LOG_ERROR("Failed to retrieve local collections path");
        return false;
    }
    // What is unchanged since the last save is shared, not copied: the cost here follows what
    // changed, however large the workspaces are. A large text is put together by the saver.
    WorkspacesTextParts parts;
    if (!make_workspaces_parts(state.workspaces, state.active_workspace_index, parts)) return false;
    if (parts.size() > written_at_once_limit && !wait_for_disk) {
        saver().write_later(std::move(path), std::move(parts));
        return true;
    }
    saver().wait();  // an earlier text goes first
    std::string text;
    parts.put_together(text);
    return write_workspaces_file(path, text, state.workspaces_guard);
}

}  // namespace

bool save_workspaces() { return save_workspaces(false); }

bool save_workspaces_now() { return save_workspaces(true); }

void wait_for_saves() { saver().wait(); }

void cleanup()
{
    saver().finish();
    state.tabs.clear();
    for (Workspace& workspace : state.workspaces)
        for (Collection* root : workspace.collections) destroy_collection(root);
    state.workspaces.clear();
    state.collections_arena.reset();
}

}  // namespace tarnwick
