// Importing and exporting a large collection (10,000 requests in 100 folders, with headers,
// query rows, path variables and bodies): the whole road from the file's text to the records,
// for a Postman v2.1 collection and an Insomnia v4 export, and back to a Postman file's text.
#include "bench_import_data.h"
#include "io/exporter.h"
#include "io/importer.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tarnwick;

namespace {

// 100 folders × 100 requests = 10,000 requests.
constexpr int folders = 100;
constexpr int requests_per_folder = 100;

// No body padding here, unlike the backend import benchmark.
std::string postman_text() { return bench::postman_collection_text(folders, requests_per_folder); }

// Lists one workspace resource first, then each folder as a request_group followed by its
// requests, each pointing to its folder through parentId. Every later entry therefore begins with
// a comma.
std::string insomnia_text()
{
    std::string text = R"({"_type":"export","__export_format":4,"__export_source":"insomnia.desktop.app:v9","resources":[)"
                       R"({"_id":"wrk","_type":"workspace","name":"Big"})";
    for (int f = 0; f < folders; ++f) {
        const std::string folder = "fld_" + std::to_string(f);
        text += R"(,{"_id":")" + folder + R"(","_type":"request_group","parentId":"wrk","name":"Folder )" + std::to_string(f) + "\"}";
        for (int r = 0; r < requests_per_folder; ++r) {
            const std::string n = std::to_string(f * requests_per_folder + r);
            text += R"(,{"_id":"req_)" + n + R"(","_type":"request","parentId":")" + folder + R"(","name":"Request )" + n +
                    R"(","method":"POST","url":"https://{{host}}/v1/items/:id","parameters":[{"name":"page","value":"2"}],)"
                    R"("pathParameters":[{"name":"id","value":")" + n + R"("}],"headers":[{"name":"X-Trace","value":"trace"}],)"
                    R"("authentication":{"type":"bearer","token":"{{token}}","prefix":"Bearer"},)"
                    R"("body":{"mimeType":"application/json","text":"{\"id\":)" + n + R"(}"}})";
        }
    }
    return text + "]}";
}

// Each iteration starts from a fresh arena and hash state, so every import begins empty. It
// parses, detects the schema, reads into the typed form, and then imports. `Typed` must be given
// explicitly, since no argument names it.
template <class Typed, class Read, class Import>
void import_road(benchmark::State& state, const std::string& text, Read read, Import import)
{
    for (auto _ : state) {
        CollectionArena arena;
        HashState hash;
        json::Value document;
        std::string error;
        // SkipWithError marks the run as failed, but the rest of this iteration still runs.
        if (!parse_import_text(text, document, error)) state.SkipWithError(error.c_str());
        detect_collection_schema(document);
        Typed typed;
        if (!read(document, typed, error)) state.SkipWithError(error.c_str());
        // The parsed tree is released before the import, so the import step does not run with it
        // still held.
        document = {};
        ImportReport report;
        // Keeps the returned root, so the import cannot be optimized away.
        benchmark::DoNotOptimize(import(typed, arena, hash, report));
    }
    // The bytes are iterations × file size, so the report shows throughput per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}

void PostmanImport(benchmark::State& state)
{
    // Static, so the text is built once and not inside the timed loop.
    static const std::string text = postman_text();
    import_road<PostmanCollection>(state, text, read_postman_collection, import_postman_collection);
}

void InsomniaImport(benchmark::State& state)
{
    static const std::string text = insomnia_text();
    import_road<InsomniaV4Collection>(state, text, read_insomnia_v4_collection, import_insomnia_v4_collection);
}

// The import is done once, outside the loop; only building the export and writing its text are
// timed.
void PostmanExport(benchmark::State& state)
{
    CollectionArena arena;
    HashState hash;
    json::Value document;
    std::string error;
    parse_import_text(postman_text(), document, error);
    PostmanCollection typed;
    read_postman_collection(document, typed, error);
    ImportReport report;
    const Collection* root = import_postman_collection(typed, arena, hash, report);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = write_export_text(export_collection_to_postman_v21(*root));
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

}  // namespace

BENCHMARK(PostmanImport)->Unit(benchmark::kMillisecond);
BENCHMARK(InsomniaImport)->Unit(benchmark::kMillisecond);
BENCHMARK(PostmanExport)->Unit(benchmark::kMillisecond);
// Supplies main, which runs the three registered benchmarks.
BENCHMARK_MAIN();
