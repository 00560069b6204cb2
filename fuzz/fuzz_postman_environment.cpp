// Feeds arbitrary bytes to the Postman environment importer (without the recognition step);
// what it imports must export and import again unchanged.
#include "fuzz_import_checks.h"

#include <cstdint>

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    json::Value document;
    std::string error;
    if (!parse_import_text(std::string_view(reinterpret_cast<const char*>(data), size), document, error)) return 0;
    // The recognition result is discarded, so every parsed document still reaches the typed
    // reading.
    detect_environment_schema(document);
    PostmanEnvironment typed;
    ImportReport report;
    if (!read_postman_environment(document, typed, error)) return 0;
    // The same report collects the notes of both imports.
    const Environment environment = import_postman_environment(typed, report);

    json::Value again;
    if (!parse_import_text(write_export_text(export_environment(environment)), again, error)) fuzz::finding("export does not parse");
    if (detect_environment_schema(again) != EnvironmentSchema::Postman) fuzz::finding("export not recognised");
    PostmanEnvironment typed_again;
    if (!read_postman_environment(again, typed_again, error)) fuzz::finding("export does not read");
    const Environment back = import_postman_environment(typed_again, report);
    // The round trip compares only the name and the variables; other fields of the environment may
    // differ.
    if (back.name != environment.name || back.variables != environment.variables) fuzz::finding("environment round trip");
    return 0;
}
