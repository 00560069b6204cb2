import QtQuick
import QtCore
import QtTest
import Tarnwick.Models

// The collections tree as the side bar meets it: a TreeView over backend.collections, fully
// expanded, while collections and requests are created, renamed, duplicated, deleted, dropped,
// moved to another workspace and saved from tabs; collections.json is checked on the way.
TestCase {
    id: test
    name: "Collections"
    when: windowShown
    width: 400
    height: 600

    TreeView {
        id: treeView
        anchors.fill: parent
        model: backend.collections
        delegate: Text {
            text: model.isEmpty ? "Collection is empty" : model.name
            textFormat: Text.PlainText
        }
    }

    readonly property var tree: backend.collections
    readonly property var tabs: backend.tabs

    function filePath(name) {
        return StandardPaths.writableLocation(StandardPaths.GenericConfigLocation) + "/tarnwick/" + name
    }
    function readFile(name) {
        const xhr = new XMLHttpRequest()
        xhr.open("GET", filePath(name), false)
        xhr.send()
        return xhr.status === 200 || xhr.status === 0 ? xhr.responseText : ""
    }
    function saved() { return JSON.parse(readFile("collections.json")) }
    function savedRoots() { return saved().workspaces[backend.current_workspace_index].collections }

    function root() { return tree.index(-1, 0) }
    function at(path) {
        let index = root()
        for (const row of path) index = tree.index(row, 0, index)
        return index
    }
    function nameAt(path) { return tree.data(at(path), TreeRole.Name) }
    function namesUnder(path) {
        const parent = at(path)
        const names = []
        for (let row = 0; row < tree.rowCount(parent); ++row) {
            const index = tree.index(row, 0, parent)
            names.push(tree.data(index, TreeRole.IsEmpty) ? "(empty)" : tree.data(index, TreeRole.Name))
        }
        return names
    }
    function tabName(row) { return tabs.data(tabs.index(row, 0), TabRole.Name) }
    function tabModified(row) { return tabs.data(tabs.index(row, 0), TabRole.IsModified) }
    function expandAll() {
        treeView.expandRecursively()
        treeView.forceLayout()
    }

    function init() {
        backend.close_all_request_tabs()
        while (backend.workspaces.rowCount() > 1) {
            backend.set_current_workspace_index(backend.workspaces.rowCount() - 1)
            backend.delete_workspace()
        }
        backend.set_current_workspace_index(0)
        while (tree.rowCount(root()) > 0) backend.delete_collection(at([0]))
    }

    function test_nested_collections_requests_and_names() {
        backend.create_collection(root(), "API")
        compare(namesUnder([0]), ["(empty)"])
        backend.create_collection(at([0, 0]), "Users")  // through the placeholder row
        backend.create_collection(at([0, 0]), "Admin")
        expandAll()
        backend.create_collection_request(at([0, 0]))
        compare(tabs.rowCount(), 1)
        compare(tabModified(0), false)
        backend.create_collection_request(at([0]))
        compare(namesUnder([0]), ["Users", "Untitled"])
        compare(namesUnder([0, 0]), ["Admin", "Untitled"])
        compare(tree.data(at([0, 1]), TreeRole.RequestMethod), "GET")
        compare(tree.data(at([0, 1]), TreeRole.IsRequest), true)
        expandAll()

        backend.rename_collection(at([0, 0]), "People")
        backend.rename_collection_request(at([0, 0, 1]), "List people")
        compare(tabName(0), "List people")
        compare(tabModified(0), false)
        const saved = savedRoots()
        compare(saved.length, 1)
        compare(saved[0].name, "API")
        compare(saved[0].children[0].name, "People")
        compare(saved[0].children[0].requests[0].name, "List people")
        compare(saved[0].children[0].children[0].name, "Admin")
        compare(saved[0].requests.length, 1)
    }

    function test_duplicate_and_delete_with_open_tabs() {
        backend.create_collection(root(), "Users")
        backend.create_collection(at([0]), "Admin")
        backend.create_collection_request(at([0, 0]))
        backend.create_collection(root(), "Other")
        expandAll()
        backend.duplicate_collection(at([0]))
        compare(namesUnder([]), ["Users", "Other", "Users (Copy)"])
        compare(namesUnder([2]), ["Admin (Copy)"])
        compare(namesUnder([2, 0]), ["Untitled"])
        const copy = savedRoots()[2]
        verify(copy.id !== savedRoots()[0].id)
        verify(copy.children[0].requests[0].id !== savedRoots()[0].children[0].requests[0].id)
        backend.duplicate_collection_request(at([2, 0, 0]))
        compare(namesUnder([2, 0]), ["Untitled", "Untitled (Copy)"])
        expandAll()

        // Deleting a collection: its collection tabs close, its request tab stays, modified.
        backend.open_collection_tab(at([0, 0]))
        compare(tabs.rowCount(), 2)
        backend.delete_collection(at([0]))
        compare(tabs.rowCount(), 1)
        compare(tabModified(0), true)
        compare(backend.save_request_tab(0), false)
        compare(namesUnder([]), ["Other", "Users (Copy)"])
        expandAll()
        backend.delete_collection_request(at([1, 0, 1]))
        backend.delete_collection_request(at([1, 0, 0]))
        compare(namesUnder([1, 0]), ["(empty)"])
        compare(savedRoots()[1].children[0].requests.length, 0)
    }

    function test_drops_and_moves() {
        backend.create_collection(root(), "A")
        backend.create_collection(root(), "B")
        backend.create_collection(at([0]), "A1")
        backend.create_collection_request(at([0]))
        backend.create_collection_request(at([1]))
        expandAll()

        // Drops that change nothing leave the file as it was, and write nothing.
        const before = readFile("collections.json")
        const backup = readFile("collections.json.bak")
        verify(before !== backup)
        backend.drop_request_into_collection(at([0, 1]), at([0]))
        backend.drop_collection_into_collection(at([0]), at([0]))
        backend.drop_collection_into_collection(at([0]), at([0, 0]))
        backend.drop_collection_into_collection(at([0, 0]), at([0]))
        backend.drop_collection_into_root(at([1]))
        backend.move_collection_to_workspace(at([0]), 0)
        compare(readFile("collections.json"), before)
        compare(readFile("collections.json.bak"), backup)

        backend.drop_request_into_collection(at([1, 0]), at([0, 0]))
        compare(namesUnder([0, 0]), ["Untitled"])
        compare(namesUnder([1]), ["(empty)"])
        expandAll()
        backend.drop_collection_into_collection(at([0]), at([1]))
        compare(namesUnder([]), ["B"])
        compare(namesUnder([0]), ["A"])
        expandAll()
        backend.drop_collection_into_root(at([0, 0, 0]))
        compare(namesUnder([]), ["B", "A1"])
        compare(savedRoots()[1].requests.length, 1)

        // To another workspace: gone from this tree, shown when that workspace is chosen; the
        // open tab stays linked and still saves.
        backend.create_workspace("Other")
        backend.move_collection_to_workspace(at([1]), 1)
        compare(namesUnder([]), ["B"])
        backend.rename_request_tab(1, "Moved along")
        compare(backend.save_request_tab(1), true)
        compare(tabModified(1), false)
        backend.set_current_workspace_index(1)
        compare(namesUnder([]), ["A1"])
        compare(namesUnder([0]), ["Moved along"])
        compare(savedRoots()[0].requests[0].name, "Moved along")
        backend.set_current_workspace_index(0)
        compare(namesUnder([]), ["B"])
    }

    function test_saving_a_tab_into_a_collection() {
        backend.create_collection(root(), "Saved here")
        expandAll()
        backend.open_request_tab()
        backend.set_request_url(0, "https://example.test/users?page=2")
        compare(backend.save_request_tab(0), false)
        backend.add_request_to_collection(0, at([0]), "Users")
        compare(tabName(0), "Users")
        compare(tabModified(0), false)
        compare(namesUnder([0]), ["Users"])
        const stored = savedRoots()[0].requests[0]
        compare(stored.url, "https://example.test/users")
        compare(stored.query_params[0].key, "page")

        backend.set_request_method(0, 1)
        compare(tabModified(0), true)
        compare(backend.save_request_tab(0), true)
        compare(tabModified(0), false)
        compare(tree.data(at([0, 0]), TreeRole.RequestMethod), "POST")
        compare(savedRoots()[0].requests[0].method, "POST")

        // Reopened after closing: the same request, its query rebuilt, no changes.
        backend.close_request_tab(0)
        const row = backend.open_collection_request_tab(at([0, 0]))
        compare(tabName(row), "Users")
        compare(tabs.data(tabs.index(row, 0), TabRole.Url), "https://example.test/users?page=2")
        compare(tabModified(row), false)
    }
}
