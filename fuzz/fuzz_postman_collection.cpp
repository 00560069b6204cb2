// Feeds arbitrary bytes to the Postman v2.1 collection importer (without the recognition step,
// so every document reaches the typed reading).
#include "fuzz_import_checks.h"

#include <cstdint>

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    json::Value document;
    std::string error;
    if (!parse_import_text(std::string_view(reinterpret_cast<const char*>(data), size), document, error)) return 0;
    detect_collection_schema(document);
    PostmanCollection typed;
    if (!read_postman_collection(document, typed, error)) return 0;
    CollectionArena arena;
    HashState hash;
    ImportReport report;
    Collection* root = import_postman_collection(typed, arena, hash, report);
    if (!root) fuzz::finding("no collection");
    fuzz::check_collection(*root, arena, hash);
    return 0;
}
