// Importing collections and environments from files into the active workspace, and exporting
// them to files. UI thread only; each call finishes before it returns.
#pragma once

#include "store/records.h"

#include <optional>
#include <string>

class backend;

namespace tarnwick {

// Each returns nothing on success, or the error text for the user (already logged).

// Reads, recognises and imports one Postman v2.1 collection or Insomnia v4 export as a new
// top-level collection of the active workspace, then saves the workspaces once.
std::optional<std::string> import_collection_from_file(const std::string& path);
// The same for one Postman environment file: a new environment of the active workspace.
std::optional<std::string> import_environment_from_file(const std::string& path);
// Writes the collection with everything below it as a Postman v2.1 collection file.
std::optional<std::string> export_collection_to_file(const Collection& collection, const std::string& path);
// Writes the environment as a Postman environment file.
std::optional<std::string> export_environment_to_file(const Environment& environment, const std::string& path);

// The path a file dialog's location names: the location must begin with "file://" (then it is
// decoded as a local file URL); otherwise nothing, with `error` set to the message for the user.
std::optional<std::string> local_path_of_location(const std::string& location, std::string& error);

// The result signals: success with its message, or failure with the error text.
void emit_collection_import_finished(backend* object, const std::optional<std::string>& error);
void emit_collection_export_finished(backend* object, const std::optional<std::string>& error);
void emit_environment_import_finished(backend* object, const std::optional<std::string>& error);
void emit_environment_export_finished(backend* object, const std::optional<std::string>& error);

}  // namespace tarnwick
