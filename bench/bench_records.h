// Record generators shared by the benchmarks that fetch large JSON bodies.
#pragma once

#include <cstddef>
#include <string>

namespace tarnwick::bench {

// A JSON document on one line of about `bytes` bytes, an array of short records. With
// `escaped` set, its strings write their non-ASCII characters as escaped Unicode.
inline std::string json_records(std::size_t bytes, bool escaped = true)
{
    const char* record = escaped
        ? R"(,"name":"\u7b2c\u4e00 \u00e9t\u00e9 item","tags":["a","\u00fc\u00f1\u00ee"],"ok":true,"n":1.5})"
        : R"(,"name":"first summer item","tags":["a","uni"],"ok":true,"n":1.5})";
    std::string body;
    body.reserve(bytes + 128);
    body += "[";
    for (int i = 0; body.size() < bytes; ++i) {
        if (i) body += ",";
        body += R"({"id":)";
        body += std::to_string(i);
        body += record;
    }
    body += "]";
    return body;
}

}  // namespace tarnwick::bench
