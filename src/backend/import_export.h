// Importing collections and environments from files into a workspace, and exporting them to
// files. An import reads, checks and builds its records on a thread of its own; the UI thread
// adds them in one step, saves and emits the result signal. Exports finish before they return.
#pragma once

#include "store/records.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class backend;

namespace tarnwick {

// A collection an import built, not yet part of any workspace.
struct ImportedCollection {
    CollectionArena arena;  // its nodes
    Collection* root = nullptr;
    std::vector<std::string> warnings;  // the things it left out or changed, each logged as a Warning
};

// An environment an import built, not yet part of any workspace.
struct ImportedEnvironment {
    Environment environment;
    std::vector<std::string> warnings;  // as for a collection
};

// Each returns nothing on success, or the error text for the user (already logged). The two
// imports run on any thread: they touch nothing but the file, `out` and the log, and give up
// between their steps once `stop` is set (the text returned then is not for the user).

// Reads, recognises and builds one Postman v2.1 collection or Insomnia v4 export as a new
// top-level collection, its requests' written forms (and each collection's written list) made for
// the save that follows.
std::optional<std::string> import_collection_from_file(const std::string& path, ImportedCollection& out,
                                                       const std::atomic<bool>& stop);
// The same for one Postman environment file.
std::optional<std::string> import_environment_from_file(const std::string& path, ImportedEnvironment& out,
                                                        const std::atomic<bool>& stop);
// Writes the collection with everything below it as a Postman v2.1 collection file.
std::optional<std::string> export_collection_to_file(const Collection& collection, const std::string& path);
// Writes the environment as a Postman environment file.
std::optional<std::string> export_environment_to_file(const Environment& environment, const std::string& path);

// The path a file dialog's location names: a "file://" URL is decoded as a local file URL, and
// an absolute path with no scheme (a name typed into Qt's own dialog) is that path with its
// percent-encodings decoded; anything else names no local file: nothing, with `error` set to
// the message for the user.
std::optional<std::string> local_path_of_location(const std::string& location, std::string& error);

// Stops the import thread and joins it; imports not yet added are dropped without a signal.
// Called before the backend object goes (the thread reports to it). Imports may start again.
void stop_imports();

// The result signals: success with its message, or failure with the error text.
void emit_collection_import_finished(backend* object, const std::optional<std::string>& error, std::size_t warnings = 0);
// What the user is told of a collection import that succeeded with `warnings` Warnings logged.
std::string collection_imported_message(std::size_t warnings);
// The same for an environment import.
std::string environment_imported_message(std::size_t warnings);
void emit_collection_export_finished(backend* object, const std::optional<std::string>& error);
void emit_environment_import_finished(backend* object, const std::optional<std::string>& error, std::size_t warnings = 0);
void emit_environment_export_finished(backend* object, const std::optional<std::string>& error);

}  // namespace tarnwick
