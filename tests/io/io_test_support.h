// Helpers for the import and export tests: running an import from text or from a file, and
// counting what a tree holds.
#pragma once

#include "io/importer.h"
#include "store/store_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick::test {

inline std::string import_data(const std::string& name) { return std::string(TARNWICK_TESTDATA) + "/io/" + name; }

// One collection import from text, the way the import slot runs it (without the workspace).
struct CollectionImport {
    CollectionArena arena;
    HashState hash;
    LogCapture log;
    ImportReport report;  // what the import tells the user it left out
    std::string error;  // parse or typed-reading error; empty when the import ran
    CollectionSchema kind = CollectionSchema::Unknown;
    Collection* root = nullptr;

    explicit CollectionImport(std::string_view text)
    {
        json::Value document;
        if (!parse_import_text(text, document, error)) return;
        kind = detect_collection_schema(document);
        if (kind == CollectionSchema::PostmanV21) {
            PostmanCollection typed;
            if (read_postman_collection(document, typed, error)) root = import_postman_collection(typed, arena, hash, report);
        } else if (kind == CollectionSchema::InsomniaV4) {
            InsomniaV4Collection typed;
            if (read_insomnia_v4_collection(document, typed, error))
                root = import_insomnia_v4_collection(typed, arena, hash, report);
        }
    }

    std::vector<std::string> warnings() const
    {
        std::vector<std::string> out;
        for (const auto& [level, message] : log.lines())
            if (level == logging::Level::Warning) out.push_back(message);
        return out;
    }
};

inline std::string read_text(const std::string& path)
{
    std::string bytes;
    std::string error;
    EXPECT_TRUE(read_import_file(path, bytes, error)) << path << ": " << error;
    return bytes;
}

struct TreeCounts {
    int folders = 0;
    int requests = 0;
    int path_params = 0;
    int query_rows = 0;
    int headers = 0;
};

inline void count_tree(const Collection& node, TreeCounts& counts)
{
    for (const auto& request : node.requests) {
        ++counts.requests;
        counts.path_params += static_cast<int>(request.path_params.size());
        counts.query_rows += static_cast<int>(request.query_params.size());
        counts.headers += static_cast<int>(request.headers.size());
    }
    for (const Collection* child = node.first; child; child = child->next) {
        ++counts.folders;
        count_tree(*child, counts);
    }
}

inline TreeCounts count_tree(const Collection& root)
{
    TreeCounts counts;
    count_tree(root, counts);
    return counts;
}

// The request named `name` anywhere below `node`, or nullptr.
inline const Request* find_request(const Collection& node, std::string_view name)
{
    for (const auto& request : node.requests)
        if (request.name.view() == name) return &request;
    for (const Collection* child = node.first; child; child = child->next)
        if (const Request* found = find_request(*child, name)) return found;
    return nullptr;
}

inline const Collection* find_folder(const Collection& node, std::string_view name)
{
    for (const Collection* child = node.first; child; child = child->next) {
        if (child->name.view() == name) return child;
        if (const Collection* found = find_folder(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace tarnwick::test
