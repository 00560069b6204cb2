// Reading and writing a large collections.json (10,000 requests in nested collections, about
// 20 MB), next to Python's json.load and json.dumps on the same file in the same run.
//
//   bench_workspaces_file [FILE]   generate FILE (a temporary file when none is given) and compare
//   bench_workspaces_file --read FILE / --write FILE / --python FILE
//                                   one measurement in a fresh process (prints figures)
#include "bench_workspace_data.h"
#include "store/file_io.h"
#include "store/workspaces_json.h"
#include "store/workspaces_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::bench;

namespace {

// Every timed figure is the best of this many rounds, matching the Python script's range(5) and
// the "best of 5" table heading.
constexpr int rounds = 5;

// The steady clock's epoch is arbitrary, so only differences of these values mean anything.
double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ru_maxrss is the process's high-water mark and never decreases. A figure read after a later
// round therefore still includes every earlier round's peak.
double peak_rss_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Resident size from the second field of /proc/self/statm, in pages, converted with the page size.
// It reads as 0 when the file cannot be read or parsed.
double current_rss_mb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The benchmark's collections.json text.
std::string generate(std::string& error)
{
    CollectionArena arena;
    std::vector<Workspace> workspaces;
    make_benchmark_workspace(arena, workspaces);
    std::string text;
    if (!write_workspaces_text(1, workspaces, text, error)) return {};
    return text;
}

// Everything load_workspaces fills, kept together so one object can be dropped to free a whole
// load.
struct Loaded {
    CollectionArena arena;
    HashState hash;
    std::vector<Workspace> workspaces;
    std::int64_t active = 0;
    WorkspacesFileGuard guard;
};

// True only when the load reports the Loaded status; every other status counts as failure.
bool load(const std::string& path, Loaded& loaded)
{
    return load_workspaces(path, loaded.arena, loaded.hash, loaded.workspaces, loaded.active, loaded.guard).status ==
           WorkspacesLoadStatus::Loaded;
}

// --read: the full load (file, schema check, records with hashes), best of `rounds`.
int measure_read(const std::string& path)
{
    // Taken before any load, as the process's starting footprint.
    const double base = current_rss_mb();
    double best = 1e9;
    std::size_t requests = 0;
    for (int i = 0; i < rounds; ++i) {
        // A fresh Loaded each round, destroyed at the end of the iteration, so every round loads
        // into empty state and the previous round's memory is freed first.
        auto loaded = std::make_unique<Loaded>();
        const double start = now_ms();
        if (!load(path, *loaded)) return 1;
        // Only the load is timed; the request count below is left out.
        best = std::min(best, now_ms() - start);
        requests = 0;
        // Walks every tree depth-first through the first/next child links and counts requests. For
        // the generated file this should be 10,000.
        for (const Collection* root : loaded->workspaces[0].collections) {
            std::vector<const Collection*> stack{root};
            while (!stack.empty()) {
                const Collection* node = stack.back();
                stack.pop_back();
                requests += node->requests.size();
                for (const Collection* child = node->first; child; child = child->next) stack.push_back(child);
            }
        }
        // Printed after the first round, so this peak covers a single load.
        if (i == 0) std::printf("first_peak_mb %.1f\n", peak_rss_mb());
    }
    std::printf("read_ms %.1f\nrequests %zu\nbase_rss_mb %.1f\npeak_rss_mb %.1f\n", best, requests, base, peak_rss_mb());
    return 0;
}

// --write: load once, then turn the records into text, best of `rounds`; also one full save.
int measure_write(const std::string& path)
{
    const double base = current_rss_mb();
    Loaded loaded;
    if (!load(path, loaded)) return 1;
    double best = 1e9;
    std::size_t size = 0;
    // If stat fails, `info` stays zeroed and the size hint passed below is 0.
    struct stat info {};
    ::stat(path.c_str(), &info);
    for (int i = 0; i < rounds; ++i) {
        std::string text, error;
        const double start = now_ms();
        // As a save does: the previous file's size as the hint.
        if (!write_workspaces_text(loaded.workspaces[0].id, loaded.workspaces, text, error, static_cast<std::size_t>(info.st_size)))
            return 1;
        best = std::min(best, now_ms() - start);
        size = text.size();
    }
    // The save runs on a copy so the benchmark's file stays as generated. The copy is made first
    // so the save replaces an existing file, and afterwards both the copy and the .bak file beside
    // it are removed.
    const std::string copy = path + ".save-test.json";
    std::string bytes, error;
    read_whole_file(path, bytes, error);
    write_file_atomically(copy, bytes, &error);
    // Frees the copied bytes so they are not held during the timed save.
    bytes.clear();
    bytes.shrink_to_fit();
    const double start = now_ms();
    const bool saved = save_workspaces(copy, loaded.workspaces, loaded.active, false, loaded.guard);
    const double save_ms = now_ms() - start;
    std::remove(copy.c_str());
    std::remove((copy + ".bak").c_str());
    std::printf("write_ms %.1f\nsave_ms %.1f\nsaved %d\nwritten_bytes %zu\nbase_rss_mb %.1f\npeak_rss_mb %.1f\n", best, save_ms,
                saved ? 1 : 0, size, base, peak_rss_mb());
    return 0;
}

// Collects everything the command writes to stdout. The result is empty when popen fails.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Parses the number after the first occurrence of "name " in the output; for example, "read_ms
// 12.3\n" gives 12.3. Returns -1 when the name is absent, as it is when a child process failed.
double figure(const std::string& output, const std::string& name)
{
    const auto at = output.find(name + " ");
    return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + name.size() + 1);
}

// Times json.load and json.dumps over five rounds, keeping the best of each. It prints its figures
// in the same "name value" lines that figure() parses.
const char* python_script = R"PY(
import json, resource, sys, time
path = sys.argv[1]
best_load = best_dump = 1e9
for i in range(5):
    t = time.perf_counter()
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    best_load = min(best_load, time.perf_counter() - t)
    t = time.perf_counter()
    text = json.dumps(data)
    best_dump = min(best_dump, time.perf_counter() - t)
    del text
print("load_ms %.1f" % (best_load * 1000))
print("dumps_ms %.1f" % (best_dump * 1000))
print("peak_rss_mb %.1f" % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024))
)PY";

}  // namespace

int main(int argc, char** argv)
{
    // The measuring modes, each run by main in a fresh process so each peak RSS belongs to one
    // kind of work.
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0) return measure_read(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return measure_write(argv[2]);

    std::string path;
    std::string dir;
    // A given path is used as is. Otherwise the file goes in a new temporary directory, and a
    // non-empty `dir` marks that directory for removal at the end.
    if (argc == 2) {
        path = argv[1];
    } else {
        char name[] = "/tmp/tarnwick-bench-XXXXXX";
        if (!mkdtemp(name)) return 1;
        dir = name;
        path = dir + "/collections.json";
    }
    std::string error;
    const std::string text = generate(error);
    if (text.empty() || !write_file_atomically(path, text, &error)) {
        std::fprintf(stderr, "cannot generate the file: %s\n", error.c_str());
        return 1;
    }
    const double file_mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    std::printf("file: %s, %.1f MB, %d requests in 420 nested collections\n", path.c_str(), file_mb, request_count);

    // readlink does not add a terminator, so one byte is kept free for it.
    char self[4096];
    const ssize_t self_length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (self_length <= 0) return 1;
    self[self_length] = '\0';
    // The children's stderr is discarded; a failed child shows up only as missing figures, which
    // read as -1.
    const std::string read_out = run("'" + std::string(self) + "' --read '" + path + "' 2>/dev/null");
    const std::string write_out = run("'" + std::string(self) + "' --write '" + path + "' 2>/dev/null");
    // The script goes next to the file, or into the temporary directory when there is one.
    const std::string script = dir.empty() ? path + ".bench.py" : dir + "/bench.py";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs(python_script, f);
        std::fclose(f);
    }
    const std::string python_out = run("python3 '" + script + "' '" + path + "'");
    std::remove(script.c_str());

    const double read_ms = figure(read_out, "read_ms"), write_ms = figure(write_out, "write_ms");
    const double load_ms = figure(python_out, "load_ms"), dumps_ms = figure(python_out, "dumps_ms");
    std::printf("\n%-40s %10s %10s\n", "best of 5", "ours", "python3");
    // The ratio is Python's time over ours, so a value above 1 means ours is faster.
    std::printf("%-40s %8.1fms %8.1fms  (%.1fx)\n", "read into records / json.load", read_ms, load_ms, load_ms / read_ms);
    std::printf("%-40s %8.1fms %8.1fms  (%.1fx)\n", "write text / json.dumps", write_ms, dumps_ms, dumps_ms / write_ms);
    std::printf("%-40s %8.1fms\n", "full save (backup + file, fsync)", figure(write_out, "save_ms"));
    std::printf("\npeak memory (max RSS, fresh process)\n");
    const double read_peak = figure(read_out, "first_peak_mb");
    const double write_peak = figure(write_out, "peak_rss_mb");
    std::printf("  read:  %.1f MB = %.2fx the file (process start %.1f MB)\n", read_peak, read_peak / file_mb,
                figure(read_out, "base_rss_mb"));
    std::printf("  read+write: %.1f MB = %.2fx the file (process start %.1f MB)\n", write_peak, write_peak / file_mb,
                figure(write_out, "base_rss_mb"));
    std::printf("  python3 load+dumps: %.1f MB\n", figure(python_out, "peak_rss_mb"));
    std::printf("  requests read: %.0f, written bytes: %.0f (file %zu)\n", figure(read_out, "requests"),
                figure(write_out, "written_bytes"), text.size());
    // Figures of -1 from a failed child make this goal read as missed.
    const bool fast = read_ms > 0 && write_ms > 0 && read_ms < load_ms && write_ms < dumps_ms;
    const bool small = read_peak > 0 && write_peak < 5 * file_mb;
    std::printf("\ngoals: faster than python %s, peak under 5x the file %s\n", fast ? "MET" : "MISSED", small ? "MET" : "MISSED");
    // Only a temporary file and its directory are removed; a file the caller named stays in place.
    if (!dir.empty()) {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
    // Exits 0 whatever the goals show; the result is only printed.
    return 0;
}
