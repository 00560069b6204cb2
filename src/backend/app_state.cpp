#include "backend/app_state.h"

#include "backend/backend.h"
#include "backend/stored_data.h"
#include "base/check.h"
#include "base/log.h"
#include "base/paths.h"
#include "models/workspace_models.h"
#include "store/workspaces_saver.h"

#include <QCoreApplication>

#include <mutex>
#include <optional>
#include <vector>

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

namespace {

// The files a save writes.
enum class SavedFile { Collections, Settings };

// A failed save is shown to the user (the backend's saveFailed), once for a run of failures of
// one file with one reason: a save that succeeds ends the run, and a failure for another reason
// is shown again. Outcomes are taken in the order the saves were made; one that arrives after
// the outcome of a later save (a text the saver thread wrote) is stale and changes nothing.
struct SaveOutcomes {
    std::uint64_t made = 0;             // numbers the saves
    std::uint64_t taken = 0;            // the newest save whose outcome was taken
    bool failed = false;                // that save failed: the file does not hold the state
    std::optional<std::string> shown;   // the failure shown in this run of failures
    std::uint64_t written_again = 0;    // the save shut-down made to write a failed one again
};

// Made before any code runs and destroyed after every exit handler: shut-down, from an exit
// handler too, reads them.
constinit SaveOutcomes saved_files[2];

SaveOutcomes& outcomes(SavedFile file) { return saved_files[file == SavedFile::Collections ? 0 : 1]; }

// Set while shut-down finishes the saves: the window is gone, nothing is shown.
bool finishing = false;

void take_outcome(SavedFile file, std::uint64_t number, bool written, const std::string& failure)
{
    SaveOutcomes& saves = outcomes(file);
    if (number < saves.taken) return;
    saves.taken = number;
    saves.failed = !written;
    if (written) {
        saves.shown.reset();
        return;
    }
    if (saves.shown == failure || !backend_object || finishing) return;
    saves.shown = failure;
    emit backend_object->saveFailed(QString::fromStdString(failure));
}

// The outcomes the saver thread told, until the UI thread takes them.
struct ToldOutcome {
    std::uint64_t number;
    bool written;
    std::string failure;
};
std::mutex told_mutex;
std::vector<ToldOutcome> told;

void take_told_outcomes()
{
    std::vector<ToldOutcome> taken;
    {
        std::lock_guard lock(told_mutex);
        taken.swap(told);
    }
    for (const ToldOutcome& outcome : taken)
        take_outcome(SavedFile::Collections, outcome.number, outcome.written, outcome.failure);
}

// Called on the saver thread: the outcome is taken on the UI thread, through its event loop
// while it runs, and by shut-down once the saver has finished (the saver never outlives the
// application object).
void take_outcome_later(std::uint64_t number, bool written, const std::string& failure)
{
    {
        std::lock_guard lock(told_mutex);
        told.push_back(ToldOutcome{number, written, failure});
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &take_told_outcomes, Qt::QueuedConnection);
}

WorkspacesSaver& saver()
{
    static WorkspacesSaver instance(state.workspaces_guard, take_outcome_later);
    return instance;
}

bool save_workspaces(bool wait_for_disk)
{
    if (state.config.active_instance.has_value()) return true;
    const std::uint64_t number = ++outcomes(SavedFile::Collections).made;
    const auto failed = [number](const std::string& failure) {
        take_outcome(SavedFile::Collections, number, false, failure);
        return false;
    };
    std::string path;
    if (!get_config_path("collections.json", path)) {
        LOG_ERROR("Failed to retrieve local collections path");
        return failed("Failed to retrieve local collections path");
    }
    // What is unchanged since the last save is shared, not copied: the cost here follows what
    // changed, however large the workspaces are. A large text is put together by the saver.
    WorkspacesTextParts parts;
    std::string failure;
    if (!make_workspaces_parts(state.workspaces, state.active_workspace_index, parts, &failure)) return failed(failure);
    if (parts.size() > written_at_once_limit && !wait_for_disk) {
        saver().write_later(std::move(path), std::move(parts), number);
        return true;
    }
    saver().wait();  // an earlier text goes first
    std::string text;
    parts.put_together(text);
    const bool written = write_workspaces_file(path, text, state.workspaces_guard, &failure);
    take_outcome(SavedFile::Collections, number, written, failure);
    return written;
}

}  // namespace

void save_config()
{
    const std::uint64_t number = ++outcomes(SavedFile::Settings).made;
    std::string path;
    std::string failure = "Failed to retrieve config path";
    const bool found = get_config_path("config.json", path);
    if (!found) LOG_ERROR(failure);
    const bool written = found && save_config(path, state.config, state.config_guard, &failure);
    take_outcome(SavedFile::Settings, number, written, failure);
}

bool save_workspaces() { return save_workspaces(false); }

bool save_workspaces_now() { return save_workspaces(true); }

void wait_for_saves() { saver().wait(); }

void finish_saves()
{
    saver().finish();
    finishing = true;
    take_told_outcomes();
    // Once per failed save: shut-down comes here more than once, and a retry that failed
    // would only fail again.
    const auto write_again = [](SavedFile file, const auto& save) {
        SaveOutcomes& saves = outcomes(file);
        if (!saves.failed || saves.taken == saves.written_again) return;
        save();
        saves.written_again = saves.made;
    };
    write_again(SavedFile::Collections, [] { save_workspaces(true); });
    write_again(SavedFile::Settings, [] { save_config(); });
    finishing = false;
}

}  // namespace tarnwick
