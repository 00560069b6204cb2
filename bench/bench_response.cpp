// Response processing on a large JSON body full of escaped Unicode: classification, decoding and
// pretty-printing, timed on one core, with `jq .` and `python3 -m json.tool` on the same file for
// comparison, and the peak memory against the body's size.
//
//   bench_response [size in MB, default 50] [--no-tools]
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "net/response_text.h"

using namespace tarnwick;
using Clock = std::chrono::steady_clock;

namespace {

// Wall time on the steady clock, which system clock changes can't move.
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Counts only the calling thread (RUSAGE_THREAD), so work done by other threads is left out of the
// processor time.
double thread_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    // The microsecond parts are added before dividing, so their sum may pass one million and still
    // give the right total.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// On Linux ru_maxrss is in kilobytes and holds the process's high-water mark, which never falls,
// so a later call can't report less than an earlier peak.
double max_rss_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A compact JSON array of records whose texts write most non-ASCII characters as escapes,
// as many APIs do: accents, CJK, Cyrillic, emoji as surrogate pairs, plus plain ASCII.
std::string generate_body(std::size_t target)
{
    // Picked with r % 6 here and r % 5 for `cities`; a change in either list's length needs the
    // matching modulus changed too.
    const char* names[] = {R"(Jos\u00e9 Garc\u00eda)", R"(\u5c71\u7530\u592a\u90ce)", R"(J\u00fcrgen M\u00fcller)",
                           R"(\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432)", "Jane Smith",
                           R"(Nguy\u1ec5n V\u0103n An)"};
    const char* cities[] = {R"(S\u00e3o Paulo)", R"(\u6771\u4eac)", R"(Z\u00fcrich)", "Boston",
                            R"(\u041c\u043e\u0441\u043a\u0432\u0430)"};
    std::string body;
    // The loop stops only once the size reaches `target`, so the body ends slightly over it; the
    // extra 4096 bytes leave room for the record that crosses the line without a reallocation.
    body.reserve(target + 4096);
    body += '[';
    // A fixed seed makes every body the same bytes, so runs of this benchmark compare the same
    // input.
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; body.size() < target; ++i) {
        // A 64-bit linear congruential step; `>> 33` keeps its top 31 bits, which vary more than
        // the low ones.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const unsigned r = static_cast<unsigned>(seed >> 33);
        // A comma before every record but the first keeps the array valid JSON.
        if (i > 0) body += ',';
        // The fraction isn't zero-padded: r = 1234 gives score "234.70", since 1234 % 1000 = 234
        // and 1234 % 97 = 70, while r % 97 = 5 would give ".5".
        body += R"({"id":)" + std::to_string(i) + R"(,"name":")" + names[r % 6] + R"(","city":")" + cities[r % 5] +
                R"(","score":)" + std::to_string(r % 1000) + "." + std::to_string(r % 97) +
                R"(,"active":)" + (r & 1 ? "true" : "false") +
                R"(,"tags":["alpha","\u03b2eta","gamma"],"profile":{"bio":"Likes caf\u00e9 au lait, \u2603 and )"
                R"(\"quoted\" words \\ with a backslash.","emoji":"\ud83d\ude00\ud83c\udf89","empty":{},"list":[]},)"
                R"("history":[)" + std::to_string(r % 13) + "," + std::to_string(r % 31) + "," +
                std::to_string(r % 1009) + R"(],"note":null})";
    }
    body += ']';
    return body;
}

// `seconds` stays -1 when the tool couldn't be started or failed; callers test for a negative
// value.
struct ChildRun {
    double seconds = -1;
    double max_rss_mb = 0;
};

// Runs the command with the file on standard input and its output thrown away.
ChildRun run_tool(const std::vector<std::string>& argv, const std::string& input)
{
    // Taken before fork, so the time includes creating the process and loading the tool.
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        // _exit with 127 leaves the parent's stdio buffers unflushed, and its nonzero status makes
        // the parent report the tool as not available.
        if (in < 0 || out < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        // Standard error goes to /dev/null too, so the tool's messages don't mix into the report.
        dup2(out, 2);
        std::vector<char*> args;
        // execvp wants a mutable, null-terminated argument array.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the child's own resource usage, so max_rss_mb is the tool's peak and not this
    // process's.
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return {};
    const double elapsed = seconds_since(start);
    // A signal or nonzero exit is treated the same as a tool that isn't installed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return {elapsed, usage.ru_maxrss / 1024.0};
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    // Decimal megabytes: the default 50 gives a 50,000,000-byte target.
    const std::size_t target = megabytes * 1000 * 1000;

    // One core for everything measured here.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    // Pid 0 pins the calling thread, and the children forked later inherit it, so jq and Python
    // also run on core 0.
    sched_setaffinity(0, sizeof one, &one);

    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_response_" + std::to_string(getpid()) + ".json")).string();
    std::size_t body_size = 0;
    {
        // The block frees the generated body before anything is measured, so it doesn't count in
        // the memory figures.
        const std::string body = generate_body(target);
        body_size = body.size();
        std::ofstream(path, std::ios::binary) << body;
    }
    // Each run reads its own fresh copy of the file and aborts on a short read.
    const auto load = [&] {
        std::string s(body_size, '\0');
        FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr || std::fread(s.data(), 1, s.size(), in) != s.size()) std::abort();
        std::fclose(in);
        return s;
    };
    const std::vector<ResponseHeader> headers = {{"content-type", "application/json; charset=utf-8"},
                                                 {"content-length", std::to_string(body_size)}};
    const double mb = body_size / 1e6;
    std::printf("body: %.1f MB of JSON with escaped Unicode (%s)\n", mb, path.c_str());

    // The whole processing, as the worker calls it: five runs, the first with the memory
    // high-water mark. Wall time and this thread's processor time (user and system).
    std::vector<double> walls, cpus;
    // `rss_loaded` is taken after the body is loaded and before processing, so it is the baseline
    // the peak is compared with.
    double rss_loaded = 0, rss_peak = 0;
    for (int run = 0; run < 5; ++run) {
        Response response;
        response.headers = headers;
        response.data = load();
        // Only the first run records memory, since the high-water mark would carry over into later
        // runs anyway.
        if (run == 0) rss_loaded = max_rss_mb();
        const double cpu_start = thread_cpu_seconds();
        const auto start = Clock::now();
        process_response_body(response);
        walls.push_back(seconds_since(start));
        cpus.push_back(thread_cpu_seconds() - cpu_start);
        if (run > 0) continue;
        rss_peak = max_rss_mb();
        // The four texts' total size over the body size shows how many body-sized copies the
        // results keep.
        const double texts = (response.data.size() + response.pretty_data.size() + response.raw_data.size() +
                              response.raw_pretty_data.size()) / 1e6;
        std::printf("decoded %s; data %.1f MB, pretty_data %.1f MB, raw_data %.1f MB, raw_pretty_data %.1f MB\n",
                    response.has_escaped_unicode ? "yes" : "NO", response.data.size() / 1e6,
                    response.pretty_data.size() / 1e6, response.raw_data.size() / 1e6,
                    response.raw_pretty_data.size() / 1e6);
        std::printf("peak RSS %.0f MB = %.2f x body (%.0f MB before processing); the four texts hold %.2f x body\n",
                    rss_peak, rss_peak / mb, rss_loaded, texts / mb);
    }

    // The steps one by one, best of three runs.
    double best_classify = 1e9, best_decode = 1e9, best_pretty = 1e9, best_raw_pretty = 1e9;
    // Each step is timed on its own and the fastest of three runs is kept.
    for (int run = 0; run < 3; ++run) {
        Response r;
        r.headers = headers;
        r.data = load();
        auto start = Clock::now();
        const ResponseMediaType media = get_response_media_type(r.headers);
        // `textual` decides whether decoding runs at all, and `json` is passed on to both the
        // decode and the prettify calls.
        const bool textual = response_body_is_textual(media, r.data);
        const bool json = is_json_media_type(media);
        best_classify = std::min(best_classify, seconds_since(start));
        start = Clock::now();
        if (textual) decode_escaped_unicode(r, json);
        best_decode = std::min(best_decode, seconds_since(start));
        start = Clock::now();
        prettify_json(r.data, json, r.pretty_data);
        best_pretty = std::min(best_pretty, seconds_since(start));
        start = Clock::now();
        prettify_json(r.raw_data, json, r.raw_pretty_data);
        best_raw_pretty = std::min(best_raw_pretty, seconds_since(start));
    }
    std::printf("steps (best of 3): classify %.6f s, decode %.3f s, pretty data %.3f s, pretty raw_data %.3f s\n",
                best_classify, best_decode, best_pretty, best_raw_pretty);

    // Saved before sorting, which loses the run order.
    const double first = walls[0];
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    // The limit scales linearly at 0.6 s per 50 MB: 200 MB allows 2.4 s.
    const double limit = 0.6 * mb / 50;
    // With five sorted values, index 2 is the median and index 4 the worst.
    std::printf("process_response_body, 5 runs: wall first %.3f s, median %.3f s, worst %.3f s (%.0f MB/s at the "
                "median); processor time median %.3f s, worst %.3f s\n",
                first, walls[2], walls[4], mb / walls[2], cpus[2], cpus[4]);
    std::printf("limit %.2f s: median %s, worst run %s\n", limit, walls[2] <= limit ? "met" : "MISSED",
                walls[4] <= limit ? "met" : "MISSED");
    const double best_total = walls[2];

    // `--no-tools` is only recognised as the second argument, so the size has to come first.
    if (argc > 2 && std::string_view(argv[2]) == "--no-tools") {
        std::filesystem::remove(path);
        return 0;
    }
    // The tools run one after the other on the same file, and each is compared with our median
    // time.
    const ChildRun jq = run_tool({"jq", "."}, path);
    if (jq.seconds < 0)
        std::printf("jq .: not available\n");
    else
        std::printf("jq .: %.2f s (%.1fx our median), peak RSS %.0f MB = %.2f x body\n", jq.seconds, jq.seconds / best_total,
                    jq.max_rss_mb, jq.max_rss_mb / mb);
    const ChildRun py = run_tool({"python3", "-m", "json.tool"}, path);
    if (py.seconds < 0)
        std::printf("python3 -m json.tool: not available\n");
    else
        std::printf("python3 -m json.tool: %.2f s (%.1fx our median), peak RSS %.0f MB = %.2f x body\n", py.seconds,
                    py.seconds / best_total, py.max_rss_mb, py.max_rss_mb / mb);
    std::filesystem::remove(path);
    return 0;
}
