// The global application state, owned by the UI thread.
#pragma once

#include "store/config.h"
#include "store/records.h"
#include "store/request_hash.h"
#include "store/workspaces_store.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

// What a tab shows, named in QML as `TabKind` (import Tarnwick.Models).
namespace tab_kinds {
Q_NAMESPACE
enum class TabKind : int { Request = 0, Collection = 1, Environment = 2 };
Q_ENUM_NS(TabKind)
}  // namespace tab_kinds
using tab_kinds::TabKind;

// The page of the side bar, named in QML as `SideBarPage` (import Tarnwick.Models).
namespace side_bar_pages {
Q_NAMESPACE
enum class SideBarPage : int { Collections = 0, Environments = 1 };
Q_ENUM_NS(SideBarPage)
}  // namespace side_bar_pages
using side_bar_pages::SideBarPage;

// What one tab shows: a request it owns, a collection node, or an environment by id.
struct TabItem {
    TabKind kind = TabKind::Request;
    std::unique_ptr<Request> request;
    Collection* collection = nullptr;
    std::int64_t environment_id = 0;
};

struct AppState {
    Config config;
    std::vector<TabItem> tabs;
    std::vector<Workspace> workspaces;
    std::int64_t active_workspace_index = 0;
    std::int64_t editor_environment_id = -1;  // the environment shown by the environment editor
    CollectionArena collections_arena;
    std::unique_ptr<HashState> request_hash_state;
    std::int64_t sidebar_tab = 0;  // a SideBarPage

    // What the session knows about its two files (a file that failed to load is set aside
    // before it would be overwritten).
    ConfigFileGuard config_guard;
    WorkspacesFileGuard workspaces_guard;
};

extern AppState state;

// The active workspace (start-up guarantees one exists while the event loop runs).
Workspace& active_workspace();

// The environment with this id among the environments of all workspaces, or nullptr.
Environment* find_environment_by_id(std::int64_t id);

// Start-up's file step: settings, then the workspaces (unless a server instance is active).
void load_config_and_initialize_state();
// Gives the event loop a workspace when none was loaded.
void ensure_workspace();
// Writes the settings file. A failure is logged and shown to the user (the backend's
// saveFailed), once for a run of failures with one reason: a save that succeeds ends the run.
void save_config();
// Saves the workspaces file. A text up to `written_at_once_limit` bytes is written before the
// call returns (false when it was not); a larger one goes to the saver thread, which writes
// the newest text (true once handed over). Failures are logged and shown to the user as the
// settings file's are; the saver thread's reach the UI thread through its event loop.
inline constexpr std::size_t written_at_once_limit = 1 << 20;
bool save_workspaces();
// The same, always written before the call returns: for saves whose outcome the user sees.
bool save_workspaces_now();
// Returns once every save handed to the saver thread is written.
void wait_for_saves();
// Shut-down's end of the saves, before the application object goes: the saver thread writes
// what waits and stops, and each file whose newest save failed (its cause may be mended since)
// is written again, so that a change whose save failed is not lost for want of another change.
// Nothing is shown. The saver starts again on the next save.
void finish_saves();
// The worker thread that runs the transfers: started once at start-up; stopped (flag and
// wake-up) and joined before anything it touches is freed. Stopping twice is harmless.
void start_worker();
void stop_worker();
// Stops the request's running transfer, if any; no completion reaches it afterwards.
void cancel_transfer(Request& request);

}  // namespace tarnwick
