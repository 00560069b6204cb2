// Feeds arbitrary bytes to the Insomnia v4 importer (without the recognition step).
#include "fuzz_import_checks.h"

#include <cstdint>

using namespace tarnwick;

// Input that does not parse or read as an Insomnia v4 document is ignored. An import that returns
// no root is also accepted, and only an imported root goes through the shared collection checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    json::Value document;
    std::string error;
    if (!parse_import_text(std::string_view(reinterpret_cast<const char*>(data), size), document, error)) return 0;
    InsomniaV4Collection typed;
    if (!read_insomnia_v4_collection(document, typed, error)) return 0;
    CollectionArena arena;
    HashState hash;
    ImportReport report;
    if (Collection* root = import_insomnia_v4_collection(typed, arena, hash, report)) fuzz::check_collection(*root, arena, hash);
    return 0;
}
