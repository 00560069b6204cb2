// Placeholders resolved when a request is sent: an environment of 10,000 variables used by
// 10,000 placeholders (in the body, the headers and the URL), through the whole build of the
// transfer as send_request runs it (the environment's index is made once for the send).
#include "net/transfer.h"
#include "net/variables.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tarnwick;

namespace {

constexpr int variables = 10000;

Environment large_environment()
{
    Environment environment;
    environment.id = 1;
    for (int i = 0; i < variables; ++i) {
        EnvironmentVariableField field;
        field.variable.set("var" + std::to_string(i));
        field.value.set("value-" + std::to_string(i));
        field.enabled = true;
        environment.variables.push_back(std::move(field));
    }
    return environment;
}

// 9,900 placeholders in the body, 99 in headers and one in the URL, each naming another variable.
Request request_using_every_variable()
{
    Request request;
    request.method = HttpMethod::Post;
    request.url.set("http://127.0.0.1:9/{{var0}}");
    for (int i = 1; i < 100; ++i) {
        RequestHeader header;
        header.key.set("X-" + std::to_string(i));
        header.value.set("{{var" + std::to_string(i) + "}}");
        request.headers.push_back(std::move(header));
    }
    request.body.type = BodyType::JSON;
    for (int i = 100; i < variables; ++i) request.body.text += "{\"v\":\"{{var" + std::to_string(i) + "}}\"},";
    return request;
}

void BuildTransferWithManyVariables(benchmark::State& state)
{
    const Environment environment = large_environment();
    const Request request = request_using_every_variable();
    for (auto _ : state) {
        TransferBuild build = build_transfer(request, &environment, TransferOptions{});
        if (!build.transfer) state.SkipWithError("the transfer was not built");
        benchmark::DoNotOptimize(build.transfer.get());
    }
    state.counters["placeholders"] = variables;
}

}  // namespace

BENCHMARK(BuildTransferWithManyVariables)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
