// Import and export: the four slots, reading import files into a workspace and writing export
// files. Imports run one after another, in the order asked, on a thread of their own.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/import_export.h"
#include "backend/stored_data.h"
#include "base/log.h"
#include "io/exporter.h"
#include "io/importer.h"
#include "store/workspaces_json.h"

#include <QMetaObject>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace tarnwick;

namespace tarnwick {
namespace {

constexpr std::string_view file_scheme = "file://";

// The text an import returns when it gave up because the import thread is stopping.
const std::string stopped = "stopped";

// Reads and parses an import file; on failure the error is logged at `where` (the import
// procedure) and returned.
std::optional<std::string> read_import_document(const std::string& path, const char* what, const logging::Location& where,
                                                json::Value& document)
{
    std::string bytes;
    std::string error;
    const char* step = "read";
    if (read_import_file(path, bytes, error)) {
        if (parse_import_text(bytes, document, error)) return std::nullopt;
        step = "parse";
    }
    const std::string lead = std::string("Failed to import ") + what + ": failed to " + step + " schema file:";
    logging::log_parts(logging::Level::Error, where, lead, error);
    return lead + " " + error;
}

// Writes an export document; on failure the error is logged at `where` (the export procedure)
// and the text for the user returned.
std::optional<std::string> write_export_document(const json::Value& document, const std::string& path, const char* what,
                                                 const logging::Location& where)
{
    std::string error;
    if (write_export_file(path, write_export_text(document), error)) return std::nullopt;
    logging::log(logging::Level::Error, where,
                 format_message(std::string("Failed to export ") + what + " \"%s\": %v", {path, error}));
    return std::string("Failed to export ") + what + ": " + error;
}

template <class Signal>
void emit_result(backend* object, Signal signal, const std::optional<std::string>& error, std::string_view success_message)
{
    if (!object) return;
    if (error)
        emit(object->*signal)(false, QString::fromStdString(*error));
    else
        emit(object->*signal)(true, QString::fromUtf8(success_message.data(), static_cast<qsizetype>(success_message.size())));
}

enum class ImportKind { Collection, Environment };

// One import, from its slot to its result signal.
struct ImportJob {
    ImportKind kind = ImportKind::Collection;
    std::string path;
    std::optional<std::string> error;  // the location test's, or the reading's
    std::int64_t workspace_id = 0;     // the workspace that was active when the import was asked for
    backend* target = nullptr;         // the backend that asked (and is told)
    ImportedCollection collection;
    ImportedEnvironment environment;
};

// On the UI thread: the oldest import that is built joins its workspace.
void add_next_import();

// The import thread and its two queues. Jobs go in on the UI thread, are built on the import
// thread and come back, in the same order, through `built_`: each crosses under the mutex, and
// the queued call that tells the UI thread carries nothing.
class ImportRunner {
public:
    void add(std::unique_ptr<ImportJob> job)
    {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(job));
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
    }

    std::unique_ptr<ImportJob> take_built()
    {
        std::lock_guard lock(mutex_);
        if (built_.empty()) return nullptr;
        std::unique_ptr<ImportJob> job = std::move(built_.front());
        built_.pop_front();
        return job;
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(mutex_);
        waiting_.clear();
        built_.clear();
        stopping_ = false;
    }

private:
    void run()
    {
        for (;;) {
            std::unique_ptr<ImportJob> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
                if (stopping_) return;
                job = std::move(waiting_.front());
                waiting_.pop_front();
            }
            build(*job);
            backend* target = job->target;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                built_.push_back(std::move(job));
            }
            QMetaObject::invokeMethod(target, [] { add_next_import(); }, Qt::QueuedConnection);
        }
    }

    void build(ImportJob& job)
    {
        if (job.error) return;
        if (job.kind == ImportKind::Environment) {
            job.error = import_environment_from_file(job.path, job.environment, stopping_);
            return;
        }
        job.error = import_collection_from_file(job.path, job.collection, stopping_);
        if (job.error || stopping_) return;
#if defined(__GLIBC__)
        // The parsed and typed documents are gone, but glibc keeps a thread's freed memory: it
        // goes back to the system before the saver puts the next text together, or the peak
        // grows by it.
        ::malloc_trim(0);
#endif
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<ImportJob>> waiting_;
    std::deque<std::unique_ptr<ImportJob>> built_;
    std::atomic<bool> stopping_ = false;  // written under the mutex; read between the steps of a build
    std::thread thread_;
};

// Made on the first import, while the window runs, and never destroyed: a library that ends the
// program from inside the window's loop (exit() on a lost display) would otherwise destroy it
// under the threads still using it. Its thread is joined by stop_imports() at the end.
ImportRunner& import_runner()
{
    static ImportRunner& runner = *new ImportRunner;
    return runner;
}

void start_import(backend* target, ImportKind kind, const QString& file_url)
{
    auto job = std::make_unique<ImportJob>();
    job->kind = kind;
    job->target = target;
    job->workspace_id = active_workspace().id;
    std::string error;
    if (auto path = local_path_of_location(file_url.toStdString(), error))
        job->path = std::move(*path);
    else
        job->error = std::move(error);
    import_runner().add(std::move(job));
}

Workspace* workspace_with_id(std::int64_t id)
{
    for (Workspace& workspace : state.workspaces)
        if (workspace.id == id) return &workspace;
    return nullptr;
}

// The records join the workspace the import was asked for (shown at once when it is the active
// one), then the workspaces are saved once.
std::optional<std::string> add_import(ImportJob& job)
{
    const char* what = job.kind == ImportKind::Collection ? "collection" : "environment";
    Workspace* workspace = workspace_with_id(job.workspace_id);
    if (!workspace) {
        std::string message = format_message(std::string("Failed to import ") + what + " \"%s\": The workspace was deleted", {job.path});
        LOG_ERROR(message);
        return message;
    }
    const bool shown = workspace == &active_workspace();
    if (job.kind == ImportKind::Collection) {
        Collection* root = job.collection.root;
        state.collections_arena.adopt(std::move(job.collection.arena));
        if (shown)
            append_root_collection(root);
        else
            workspace->collections.push_back(root);
        save_workspaces();
        return std::nullopt;
    }
    if (shown)
        append_environment(std::move(job.environment.environment));
    else
        workspace->environments.push_back(std::move(job.environment.environment));
    save_workspaces();
    return std::nullopt;
}

void add_next_import()
{
    std::unique_ptr<ImportJob> job = import_runner().take_built();
    if (!job) return;
    if (!job->error) job->error = add_import(*job);
    if (job->kind == ImportKind::Collection)
        emit_collection_import_finished(job->target, job->error, job->collection.warnings.size());
    else
        emit_environment_import_finished(job->target, job->error, job->environment.warnings.size());
}

}  // namespace

std::optional<std::string> local_path_of_location(const std::string& location, std::string& error)
{
    const QString text = QString::fromStdString(location);
    // A dialog's location is percent-encoded ("#" as "%23"); a raw blank is taken as it is.
    if (std::string_view(location).starts_with(file_scheme)) return QUrl(text).toLocalFile().toStdString();
    // Qt's own file dialog gives a name typed into its "File name" field as the absolute path
    // with no scheme: written out as a URL without one, "%" in the name stands as "%25" while
    // "#" and "?" stay as they are.
    if (location.starts_with('/')) return QUrl::fromPercentEncoding(text.toUtf8()).toStdString();
    error = "Invalid URL scheme (must be file://)";
    return std::nullopt;
}

std::optional<std::string> import_collection_from_file(const std::string& path, ImportedCollection& out,
                                                       const std::atomic<bool>& stop)
{
    json::Value document;
    if (auto failed = read_import_document(path, "collection", TW_HERE, document)) return failed;
    if (stop) return stopped;
    std::string error;
    const CollectionSchema kind = detect_collection_schema(document);

    HashState hash;
    ImportReport report;
    if (kind == CollectionSchema::Unknown) {
        std::string message = format_message("Failed to import collection \"%s\": Unknown schema", {path});
        LOG_INFO(message);
        return message;
    }
    if (kind == CollectionSchema::PostmanV21) {
        PostmanCollection typed;
        if (!read_postman_collection(document, typed, error)) {
            std::string message = format_message("Failed to import Postman collection \"%s\": %v", {path, error});
            LOG_ERROR(message);
            return message;
        }
        document = {};
        if (stop) return stopped;
        out.root = import_postman_collection(typed, out.arena, hash, report);
    } else {
        InsomniaV4Collection typed;
        if (!read_insomnia_v4_collection(document, typed, error)) {
            std::string message = format_message("Failed to import Insomnia (v4) collection \"%s\": %v", {path, error});
            LOG_ERROR(message);
            return message;
        }
        document = {};
        if (stop) return stopped;
        out.root = import_insomnia_v4_collection(typed, out.arena, hash, report);
        if (!out.root) {
            std::string message = format_message("Failed to import Insomnia (v4) collection \"%s\": No workspace was found", {path});
            LOG_ERROR(message);
            return message;
        }
    }
    if (stop) return stopped;
    make_written_forms(*out.root);
    out.warnings = std::move(report.warnings);
    return std::nullopt;
}

std::optional<std::string> import_environment_from_file(const std::string& path, ImportedEnvironment& out,
                                                        const std::atomic<bool>& stop)
{
    json::Value document;
    if (auto failed = read_import_document(path, "environment", TW_HERE, document)) return failed;
    if (stop) return stopped;
    std::string error;
    if (detect_environment_schema(document) == EnvironmentSchema::Unknown) {
        std::string message = format_message("Failed to import environment \"%s\": Unknown schema", {path});
        LOG_INFO(message);
        return message;
    }
    PostmanEnvironment typed;
    if (!read_postman_environment(document, typed, error)) {
        std::string message = format_message("Failed to import Postman environment \"%s\": %v", {path, error});
        LOG_ERROR(message);
        return message;
    }
    ImportReport report;
    out.environment = import_postman_environment(typed, report);
    out.warnings = std::move(report.warnings);
    return std::nullopt;
}

void stop_imports() { import_runner().stop(); }

std::optional<std::string> export_collection_to_file(const Collection& collection, const std::string& path)
{
    return write_export_document(export_collection_to_postman_v21(collection), path, "collection", TW_HERE);
}

std::optional<std::string> export_environment_to_file(const Environment& environment, const std::string& path)
{
    return write_export_document(export_environment(environment), path, "environment", TW_HERE);
}

namespace {

std::string imported_message(std::string_view what, std::size_t warnings)
{
    if (warnings == 0) return std::string(what) + " imported successfully";
    return std::string(what) + " imported with " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") +
           ": some parts were left out or changed. See the log for details.";
}

}  // namespace

std::string collection_imported_message(std::size_t warnings) { return imported_message("Collection", warnings); }

std::string environment_imported_message(std::size_t warnings) { return imported_message("Environment", warnings); }

void emit_collection_import_finished(backend* object, const std::optional<std::string>& error, std::size_t warnings)
{
    emit_result(object, &backend::collectionImportFinished, error, collection_imported_message(warnings));
}

void emit_collection_export_finished(backend* object, const std::optional<std::string>& error)
{
    emit_result(object, &backend::collectionExportFinished, error, "Collection exported successfully");
}

void emit_environment_import_finished(backend* object, const std::optional<std::string>& error, std::size_t warnings)
{
    emit_result(object, &backend::environmentImportFinished, error, environment_imported_message(warnings));
}

void emit_environment_export_finished(backend* object, const std::optional<std::string>& error)
{
    emit_result(object, &backend::environmentExportFinished, error, "Environment exported successfully");
}

}  // namespace tarnwick

// The result signal follows once the import thread has built the records and they are added;
// a location that is not a file's fails the same way, in its turn.
void backend::import_collection(QString file_url) { start_import(this, ImportKind::Collection, file_url); }

void backend::import_environment(QString file_url) { start_import(this, ImportKind::Environment, file_url); }

void backend::export_environment(int environment_index, QString file_url)
{
    const auto& environments = active_workspace().environments;
    if (environment_index < 0 || environment_index >= static_cast<int>(environments.size())) {
        emit_environment_export_finished(this, std::string("Invalid environment index"));
        return;
    }
    std::string error;
    const auto path = local_path_of_location(file_url.toStdString(), error);
    emit_environment_export_finished(
        this, path ? export_environment_to_file(environments[static_cast<std::size_t>(environment_index)], *path) : error);
}

void backend::export_collection(QModelIndex collection_qindex, QString file_url)
{
    const Collection& collection =
        *collection_of_collection_row(collection_qindex, "the index names a collection of the collections tree");
    std::string error;
    const auto path = local_path_of_location(file_url.toStdString(), error);
    emit_collection_export_finished(this, path ? export_collection_to_file(collection, *path) : error);
}
