// What every importer fuzz target checks about an imported collection: the tree is a proper
// tree, its export imports again, and the workspaces file that would hold it reads back.
#pragma once

#include "io/exporter.h"
#include "io/importer.h"
#include "store/workspaces_json.h"

#include <string>

namespace tarnwick::fuzz {

[[noreturn]] inline void finding(const char* what)
{
    (void)what;
    __builtin_trap();
}

// Every node below `root` is reached once, with its parent and sibling links agreeing.
inline void check_tree(const Collection& root, std::size_t arena_size)
{
    std::size_t seen = 0;
    const Collection* node = &root;
    while (node) {
        if (++seen > arena_size) finding("loop of nodes");
        for (const auto& request : node->requests)
            if (request.collection != node) finding("request linked to another node");
        if (node->first) {
            if (node->first->parent != node || node->first->prev) finding("first child links");
            node = node->first;
            continue;
        }
        while (node && node != &root && !node->next) node = node->parent;
        if (!node || node == &root) break;
        if (node->next->prev != node || node->next->parent != node->parent) finding("sibling links");
        node = node->next;
    }
}

inline void check_collection(const Collection& root, CollectionArena& arena, HashState& hash)
{
    check_tree(root, arena.size());

    const std::string exported = write_export_text(export_collection_to_postman_v21(root));
    json::Value document;
    std::string error;
    if (!parse_import_text(exported, document, error)) finding("export does not parse");
    if (detect_collection_schema(document) != CollectionSchema::PostmanV21) finding("export not recognised");
    PostmanCollection typed;
    if (!read_postman_collection(document, typed, error)) finding("export does not read");

    std::vector<Workspace> workspaces(1);
    workspaces[0].collections.push_back(const_cast<Collection*>(&root));
    std::string text;
    if (!write_workspaces_text(0, workspaces, text, error)) finding("workspaces write");
    WorkspacesFile file;
    if (!read_workspaces_text(text, arena, hash, file, error)) finding("workspaces file with the import does not read");
}

}  // namespace tarnwick::fuzz
