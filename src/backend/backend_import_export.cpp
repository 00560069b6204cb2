// Import and export: the four slots, reading import files into the active workspace and
// writing export files.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/import_export.h"
#include "backend/stored_data.h"
#include "base/log.h"
#include "io/exporter.h"
#include "io/importer.h"

#include <QUrl>

using namespace tarnwick;

namespace tarnwick {
namespace {

constexpr std::string_view file_scheme = "file://";

HashState& hash_state()
{
    if (!state.request_hash_state) state.request_hash_state = std::make_unique<HashState>();
    return *state.request_hash_state;
}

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
void emit_result(backend* object, Signal signal, const std::optional<std::string>& error, const char* success_message)
{
    if (!object) return;
    if (error)
        emit(object->*signal)(false, QString::fromStdString(*error));
    else
        emit(object->*signal)(true, QString::fromUtf8(success_message));
}

}  // namespace

std::optional<std::string> local_path_of_location(const std::string& location, std::string& error)
{
    if (!std::string_view(location).starts_with(file_scheme)) {
        error = "Invalid URL scheme (must be file://)";
        return std::nullopt;
    }
    // A dialog's location is percent-encoded ("#" as "%23"); a raw blank is taken as it is.
    return QUrl(QString::fromStdString(location)).toLocalFile().toStdString();
}

std::optional<std::string> import_collection_from_file(const std::string& path)
{
    json::Value document;
    if (auto failed = read_import_document(path, "collection", TW_HERE, document)) return failed;
    std::string error;
    const CollectionSchema kind = detect_collection_schema(document);

    Collection* collection = nullptr;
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
        collection = import_postman_collection(typed, state.collections_arena, hash_state());
    } else {
        InsomniaV4Collection typed;
        if (!read_insomnia_v4_collection(document, typed, error)) {
            std::string message = format_message("Failed to import Insomnia (v4) collection \"%s\": %v", {path, error});
            LOG_ERROR(message);
            return message;
        }
        document = {};
        collection = import_insomnia_v4_collection(typed, state.collections_arena, hash_state());
        if (!collection) {
            std::string message = format_message("Failed to import Insomnia (v4) collection \"%s\": No workspace was found", {path});
            LOG_ERROR(message);
            return message;
        }
    }
    append_root_collection(collection);
    save_workspaces();
    return std::nullopt;
}

std::optional<std::string> import_environment_from_file(const std::string& path)
{
    json::Value document;
    if (auto failed = read_import_document(path, "environment", TW_HERE, document)) return failed;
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
    append_environment(import_postman_environment(typed));
    save_workspaces();
    return std::nullopt;
}

std::optional<std::string> export_collection_to_file(const Collection& collection, const std::string& path)
{
    return write_export_document(export_collection_to_postman_v21(collection), path, "collection", TW_HERE);
}

std::optional<std::string> export_environment_to_file(const Environment& environment, const std::string& path)
{
    return write_export_document(export_environment(environment), path, "environment", TW_HERE);
}

void emit_collection_import_finished(backend* object, const std::optional<std::string>& error)
{
    emit_result(object, &backend::collectionImportFinished, error, "Collection imported successfully");
}

void emit_collection_export_finished(backend* object, const std::optional<std::string>& error)
{
    emit_result(object, &backend::collectionExportFinished, error, "Collection exported successfully");
}

void emit_environment_import_finished(backend* object, const std::optional<std::string>& error)
{
    emit_result(object, &backend::environmentImportFinished, error, "Environment imported successfully");
}

void emit_environment_export_finished(backend* object, const std::optional<std::string>& error)
{
    emit_result(object, &backend::environmentExportFinished, error, "Environment exported successfully");
}

}  // namespace tarnwick

void backend::import_collection(QString file_url)
{
    std::string error;
    const auto path = local_path_of_location(file_url.toStdString(), error);
    emit_collection_import_finished(this, path ? import_collection_from_file(*path) : error);
}

void backend::import_environment(QString file_url)
{
    std::string error;
    const auto path = local_path_of_location(file_url.toStdString(), error);
    emit_environment_import_finished(this, path ? import_environment_from_file(*path) : error);
}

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
