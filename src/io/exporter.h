// Writing collections as Postman v2.1 collection files and environments as Postman
// environment files. The documents are built as generic JSON values whose members are in the
// order they are written, then written compactly with the system's string escapes.
#pragma once

#include "store/json.h"
#include "store/records.h"

#include <string>
#include <string_view>

namespace tarnwick {

// What the environment export names as its writer.
inline constexpr std::string_view postman_exported_using = "tarnwick-" TARNWICK_VERSION;

// The parts of a stored URL as a Postman url object holds them. The query is not among them:
// it is written from the request's rows, or from the URL's own query when no row is written.
struct PostmanUrlParts {
    std::string_view raw;
    std::string_view protocol;
    std::string_view host;
    std::string_view path;
    std::string_view port;
    std::string_view hash;
};

// Splits once at the first "#", "?", "://", "/" and "@" in that order, then host and port
// (a bracketed IPv6 host keeps its brackets).
PostmanUrlParts split_postman_url(std::string_view url);

// The whole collection document: "info", the items (requests first, then folders) and, as the
// file's own, the authorization that applies to the collection: its own, or else the nearest
// one above it (so a folder exported alone keeps what its requests inherit).
json::Value export_collection_to_postman_v21(const Collection& collection);
// One folder item with everything below it.
json::Value export_collection_item(const Collection& collection);
// One request item.
json::Value export_request(const Request& request);
// The environment document.
json::Value export_environment(const Environment& environment);

// The compact text of a document.
std::string write_export_text(const json::Value& document);

// Writes `text` into the file at `path`: an existing regular file is overwritten in place
// (it keeps its mode, owner and other names; a symbolic link is written through), a missing
// one is made with mode 0644. Anything else is refused ("Not_Regular_File", "Is_Dir"), as is
// a file the user may not write; on failure `error` is the short name of what went wrong
// (see file_error_name). The room for the text is reserved first, so a full disk leaves the
// old file as it was; only an error of the disk itself in the middle of the write can leave
// it part old, part new, or a full disk where the file system cannot reserve room (the file
// is then written without a reservation).
bool write_export_file(const std::string& path, std::string_view text, std::string& error);

}  // namespace tarnwick
