// The benchmark workspace: 10,000 requests in 420 nested collections (20 top-level ones,
// each with 4 children holding 4 children), about 22 MB as collections.json.
#pragma once

#include "store/records.h"

#include <string>
#include <vector>

namespace tarnwick::bench {

// Requests are spread round-robin over the 420 collection nodes, so each node gets 23 or 24 of
// them: 420 × 23 = 9,660, and the first 340 nodes in creation order take one more.
inline constexpr int request_count = 10000;

// Builds request `n` with fixed-size parts whose text varies with `n`. The request id 1,000,000 +
// n stays above every collection id made below, which is at most 11,933.
inline Request make_request(int n, Collection* node)
{
    Request r;
    r.id = 1000000 + n;
    r.name.set("Request " + std::to_string(n) + " caf\xC3\xA9");
    // The method cycles through the enum values 0 to 8 as `n` grows.
    r.method = static_cast<HttpMethod>(n % 9);
    r.url.set("https://api.example.test/v1/orgs/:org/items/" + std::to_string(n) + "?page=2&limit=50");
    r.query_params.push_back(QueryParam{n * 10 + 1, Text512("page"), TextValue("2"), false});
    // The last field is true only for every third request (n = 0, 3, 6, …).
    r.query_params.push_back(QueryParam{n * 10 + 2, Text512("limit"), TextValue("50"), n % 3 == 0});
    const char* header_names[] = {"Accept", "Content-Type", "X-Request-Id", "User-Agent", "Cache-Control"};
    // Five headers whose values grow by five 'v' characters each, from 20 to 40. Only the fifth
    // header gets true as its last field.
    for (int i = 0; i < 5; ++i)
        r.headers.push_back(RequestHeader{n * 10 + 3 + i, Text512(header_names[i]),
                                          TextValue("value-" + std::to_string(n) + "-" + std::string(20 + i * 5, 'v')), i == 4});
    r.path_params["org"] = PathParam{{{33, 37}}, TextValue("acme")};
    r.auth.type = AuthType::Token;
    r.auth.bearer_prefix.set("Bearer");
    // The token is 200 'T' characters followed by `n`, so no two requests share a token.
    r.auth.bearer_token.set(std::string(200, 'T') + std::to_string(n));
    // One request in ten (n ending in 9) gets a form body of six fields, the first of them a file
    // field with two paths. All the others get a JSON text body.
    if (n % 10 == 9) {
        r.body.type = BodyType::Form;
        for (int i = 0; i < 6; ++i) {
            FormField field;
            field.id = n * 10 + i;
            field.key.set("field" + std::to_string(i));
            field.value.set(std::string(80, 'f'));
            field.is_file = i == 0;
            if (field.is_file) field.file_paths = {"/home/user/uploads/a.bin", "/home/user/uploads/b.bin"};
            r.body.structured.push_back(std::move(field));
        }
    } else {
        r.body.type = BodyType::JSON;
        std::string text = "{\n";
        // Fourteen keys whose values hold escaped quotes and multi-byte UTF-8 characters, with a
        // number n × i that differs per request.
        for (int i = 0; i < 14; ++i)
            text += "  \"key" + std::to_string(i) + "\": \"a value with \\\"quotes\\\", caf\xC3\xA9 and \xE2\x82\xAC " +
                    std::to_string(n * i) + "\",\n";
        text += "  \"end\": true\n}";
        r.body.text = std::move(text);
    }
    // Back-pointer to the owning node; the fuzz checks require every request's link to match the
    // node that holds it.
    r.collection = node;
    return r;
}

// Fills `workspaces` with the one benchmark workspace (id 1), its nodes taken from `arena`.
inline void make_benchmark_workspace(CollectionArena& arena, std::vector<Workspace>& workspaces)
{
    workspaces.resize(1);
    Workspace& workspace = workspaces[0];
    workspace.id = 1;
    workspace.name.set("Benchmark");
    // Nodes are collected in creation order: each root, then each child followed by its four
    // grandchildren. That gives 20 × (1 + 4 + 16) = 420.
    std::vector<Collection*> nodes;
    for (int r = 0; r < 20; ++r) {
        Collection* root = arena.make();
        root->id = 100 + r;
        root->name.set("Root " + std::to_string(r));
        workspace.collections.push_back(root);
        nodes.push_back(root);
        for (int c = 0; c < 4; ++c) {
            Collection* child = arena.make();
            // Ids are derived from the parent, so the ranges never overlap. For example, root 103
            // has children 1030 to 1033, and child 1031 has grandchildren 10310 to 10313.
            child->id = root->id * 10 + c;
            child->name.set("Child " + std::to_string(c));
            append_child(root, child);
            nodes.push_back(child);
            for (int g = 0; g < 4; ++g) {
                Collection* grandchild = arena.make();
                grandchild->id = child->id * 10 + g;
                grandchild->name.set("Grandchild " + std::to_string(g));
                append_child(child, grandchild);
                nodes.push_back(grandchild);
            }
        }
    }
    for (int n = 0; n < request_count; ++n) {
        // Request `n` goes to node n mod 420, so request 421 lands on the second node, child 1000.
        Collection* node = nodes[static_cast<std::size_t>(n) % nodes.size()];
        node->requests.push_back(make_request(n, node));
    }
    Environment environment;
    environment.id = 5;
    environment.name.set("Dev");
    // One environment with a single enabled variable is written alongside the collections.
    environment.variables.push_back({Text128("host"), TextValue("api.example.test"), true});
    workspace.environments.push_back(std::move(environment));
}

}  // namespace tarnwick::bench
