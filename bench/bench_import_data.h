// The large Postman v2.1 collection shared by the import benchmarks: folders of requests, each
// with headers, query rows, a path variable, a bearer token and a JSON body (longer by
// `body_padding` bytes).
#pragma once

#include "io/importer.h"

#include <cstddef>
#include <string>

namespace tarnwick::bench {

inline std::string postman_collection_text(int folders, int requests_per_folder, std::size_t body_padding = 0)
{
    const std::string padding(body_padding, 'p');
    std::string text = R"({"info":{"name":"Big","schema":")" + std::string(postman_v21_schema) + R"("},"item":[)";
    for (int f = 0; f < folders; ++f) {
        if (f) text += ',';
        text += R"({"name":"Folder )" + std::to_string(f) + R"(","item":[)";
        for (int r = 0; r < requests_per_folder; ++r) {
            if (r) text += ',';
            const std::string n = std::to_string(f * requests_per_folder + r);
            text += R"({"name":"Request )" + n + R"(","request":{"method":"POST","header":[{"key":"Content-Type","value":"application/json"},)"
                    R"({"key":"X-Trace","value":"trace-)" + n + R"("}],"auth":{"type":"bearer","bearer":[{"key":"token","value":"{{token}}"}]},)"
                    R"("body":{"mode":"raw","raw":"{\"id\":)" + n + R"(,\"name\":\"item)" + padding + R"(\",\"tags\":[\"a\",\"b\",\"c\"]}","options":{"raw":{"language":"json"}}},)"
                    R"("url":{"raw":"https://{{host}}/v1/items/:id?page=2&size=50","protocol":"https","host":["{{host}}"],)"
                    R"("path":["v1","items",":id"],"query":[{"key":"page","value":"2"},{"key":"size","value":"50"}],)"
                    R"("variable":[{"key":"id","value":")" + n + R"("}]}}})";
        }
        text += "]}";
    }
    return text + "]}";
}

}  // namespace tarnwick::bench
