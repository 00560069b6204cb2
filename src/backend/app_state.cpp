#include "backend/app_state.h"

#include "base/check.h"
#include "base/log.h"
#include "base/paths.h"

namespace tarnwick {

AppState state;

Workspace& active_workspace()
{
    return checked_row(state.workspaces, state.active_workspace_index, "the active workspace index lies within the workspaces");
}

Environment* find_environment_by_id(std::int64_t id)
{
    for (auto& workspace : state.workspaces)
        for (auto& environment : workspace.environments)
            if (environment.id == id) return &environment;
    return nullptr;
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

bool save_workspaces()
{
    return save_workspaces(state.workspaces, state.active_workspace_index, state.config.active_instance.has_value(),
                           state.workspaces_guard);
}

void cleanup()
{
    state.tabs.clear();
    state.workspaces.clear();
    state.collections_arena.reset();
}

}  // namespace tarnwick
