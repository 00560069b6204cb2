import QtQuick
import QtCore
import QtTest
import Tarnwick.Models

// Importing and exporting through the backend's slots with the locations a file dialog gives
// ("#" as "%23", "%" as "%25", a blank as it is): one result signal per call (an export's before
// the slot returns, an import's once it is built, in the order asked), the files read and
// written under their real names, and the log lines.
TestCase {
    id: test
    name: "ImportExport"

    property var handled: []  // "signal success message" as the handlers received them
    property int importedRow: -1  // the tree row of the first import

    readonly property string schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"
    readonly property string collectionText: '{"info":{"name":"Imported","schema":"' + schema + '"},"item":[' +
        '{"name":"Get","request":{"method":"get","url":{"raw":"http://h/u/:id?q=1","query":[{"key":"q","value":"1"}],' +
        '"variable":[{"key":"id","value":"7"}]}}},{"name":"Folder","item":[{"name":"Inner","request":"http://h"}]}]}'
    readonly property string environmentText: '{"name":"Env","values":[{"key":"k","value":5,"enabled":true}],' +
        '"_postman_variable_scope":"environment","_postman_exported_using":"Postman/10"}'

    function home() { return String(StandardPaths.writableLocation(StandardPaths.HomeLocation)) }
    function localHome() { return home().replace(/^file:\/\//, "") }
    function collectionsUrl() {
        return StandardPaths.writableLocation(StandardPaths.GenericConfigLocation) + "/tarnwick/collections.json"
    }

    function readFile(url) {
        const xhr = new XMLHttpRequest()
        xhr.open("GET", url, false)
        xhr.send()
        return xhr.status === 200 || xhr.status === 0 ? xhr.responseText : ""
    }
    function writeFile(url, text) { verify(testFiles.write(url, text), url) }

    Connections {
        target: backend
        function onCollectionImportFinished(success, message) { test.handled.push("collectionImport " + success + " " + message) }
        function onEnvironmentImportFinished(success, message) { test.handled.push("environmentImport " + success + " " + message) }
        function onEnvironmentExportFinished(success, message) { test.handled.push("environmentExport " + success + " " + message) }
    }

    SignalSpy { id: collectionImported; target: backend; signalName: "collectionImportFinished" }
    SignalSpy { id: environmentImported; target: backend; signalName: "environmentImportFinished" }
    SignalSpy { id: environmentExported; target: backend; signalName: "environmentExportFinished" }

    function init() {
        handled = []
        collectionImported.clear()
        environmentImported.clear()
        environmentExported.clear()
    }

    function test_a_collection_import_with_dialog_locations() {
        writeFile(home() + "/x%231.json", collectionText)
        writeFile(home() + "/a%20b.json", collectionText)
        writeFile(home() + "/50%25.json", collectionText)
        const before = backend.collections.rowCount()  // other test files may have left collections
        backend.import_collection(home() + "/x%231.json")
        compare(collectionImported.count, 0)  // the import thread builds the records
        tryCompare(collectionImported, "count", 1, 30000)
        compare(collectionImported.signalArguments[0][0], true)
        // The file's method "get" is not one the program knows: the result says so.
        const withAWarning = "Collection imported with 1 warning: some parts were left out or changed. See the log for details."
        compare(collectionImported.signalArguments[0][1], withAWarning)
        compare(handled, ["collectionImport true " + withAWarning])
        backend.import_collection(home() + "/a b.json")
        backend.import_collection(home() + "/50%25.json")
        tryCompare(collectionImported, "count", 3, 30000)
        compare(collectionImported.signalArguments[2][0], true, collectionImported.signalArguments[2][1])
        const saved = readFile(collectionsUrl())
        verify(saved.indexOf('"name":"Imported"') > 0, saved)
        verify(saved.indexOf('"url":"http://h/u/:id"') > 0)

        // The tree shows the three imports, each with its folder before its request.
        const tree = backend.collections
        compare(tree.rowCount(), before + 3)
        importedRow = before
        const root = tree.index(before, 0)
        compare(tree.data(root, TreeRole.Name), "Imported")
        compare(tree.rowCount(root), 2)
        compare(tree.data(tree.index(0, 0, root), TreeRole.Name), "Folder")
        compare(tree.data(tree.index(0, 0, root), TreeRole.IsRequest), false)
        const request = tree.index(1, 0, root)
        compare(tree.data(request, TreeRole.Name), "Get")
        compare(tree.data(request, TreeRole.IsRequest), true)
        compare(tree.data(request, TreeRole.RequestMethod), "GET")

        // The request opens with what the file gave it.
        const row = backend.open_collection_request_tab(request)
        const tabs = backend.tabs
        compare(tabs.data(tabs.index(row, 0), TabRole.Name), "Get")
        compare(tabs.data(tabs.index(row, 0), TabRole.Method), "GET")
        compare(tabs.data(tabs.index(row, 0), TabRole.Url), "http://h/u/:id?q=1")
        const pathParams = tabs.data(tabs.index(row, 0), TabRole.PathParams)
        compare(pathParams.rowCount(), 1)
        backend.close_request_tab(row)
    }

    function test_b_collection_import_failures() {
        const before = readFile(collectionsUrl())
        writeFile(home() + "/unknown%23.json", '{"info":{"schema":"x"}}')
        writeFile(home() + "/dup.json", '{"a":1,"a":2}')
        backend.import_collection(home().replace("file://", "File://") + "/x%231.json")
        backend.import_collection(home() + "/missing.json")
        backend.import_collection(home() + "/dup.json")
        backend.import_collection(home() + "/unknown%23.json")
        tryCompare(collectionImported, "count", 4, 30000)
        compare(handled, [
            "collectionImport false Invalid URL scheme (must be file://)",
            "collectionImport false Failed to import collection: failed to read schema file: Not_Exist",
            "collectionImport false Failed to import collection: failed to parse schema file: Duplicate_Object_Key",
            "collectionImport false Failed to import collection \"" + localHome() + "/unknown#.json\": Unknown schema",
        ])
        compare(readFile(collectionsUrl()), before)
    }

    function test_c_environment_import_and_export() {
        writeFile(home() + "/env%231.json", environmentText)
        backend.import_environment(home() + "/env%231.json")
        tryCompare(environmentImported, "count", 1, 30000)
        compare(handled, ["environmentImport true Environment imported successfully"])
        verify(readFile(collectionsUrl()).indexOf('{"variable":"k","value":"5","enabled":true}') > 0)

        const count = backend.environments.rowCount()  // ours is the last
        backend.export_environment(-1, "not a location")
        backend.export_environment(count, home() + "/out.json")
        backend.export_environment(count - 1, "http://example.com/out.json")
        backend.export_environment(count - 1, home() + "/out%231 b.json")
        compare(environmentExported.count, 4)
        compare(handled.slice(1), [
            "environmentExport false Invalid environment index",
            "environmentExport false Invalid environment index",
            "environmentExport false Invalid URL scheme (must be file://)",
            "environmentExport true Environment exported successfully",
        ])
        compare(readFile(home() + "/out%231%20b.json"),
                '{"name":"Env","values":[{"key":"k","value":"5","type":"default","enabled":true}],' +
                '"_postman_variable_scope":"environment","_postman_exported_using":"tarnwick-v0.4.0"}')
    }

    SignalSpy { id: collectionExported; target: backend; signalName: "collectionExportFinished" }

    function test_c_a_collection_export_through_the_tree() {
        collectionExported.clear()
        backend.export_collection(backend.collections.index(importedRow, 0), home() + "/exported%23.json")
        compare(collectionExported.count, 1)
        compare(collectionExported.signalArguments[0][0], true)
        compare(collectionExported.signalArguments[0][1], "Collection exported successfully")
        compare(readFile(home() + "/exported%23.json"),
                '{"info":{"name":"Imported","schema":"' + schema + '"},"item":[' +
                '{"name":"Get","request":{"url":{"raw":"http://h/u/:id","protocol":"http","host":"h","path":"u/:id",' +
                '"query":[{"key":"q","value":"1","disabled":false}],"variable":[{"id":"id","key":"id","value":"7",' +
                '"type":"string","name":"id","system":false,"disabled":false}]},"method":"GET"}},' +
                '{"name":"Folder","item":[{"name":"Inner","request":{"url":{"raw":"http://h","protocol":"http",' +
                '"host":"h","path":""},"method":"GET"}}]}]}')
    }

    function test_d_log_lines_reach_the_log_file() {
        const log = readFile(home() + "/../tarnwick.log")
        verify(log.indexOf(':import_request()] Unsupported method "get" for request "Get". Setting method to GET') > 0, log)
        verify(log.indexOf('[INFO ] --- ') >= 0)
        verify(log.indexOf(':import_collection_from_file()] Failed to import collection "' + localHome() +
                           '/unknown#.json": Unknown schema') > 0)
        verify(log.indexOf(':import_collection_from_file()] Failed to import collection: failed to parse schema file: ' +
                           'Duplicate_Object_Key') > 0)
    }
}
