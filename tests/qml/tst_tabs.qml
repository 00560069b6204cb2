import QtQuick
import QtQml
import QtQml.Models
import QtTest
import Tarnwick.Models

// Request tabs as the QML sees them: opened, edited (URL, query and path parameters), renamed,
// duplicated and closed through the backend's slots; rows read by role name (bindings that only
// follow when a change is announced) and by role number.
TestCase {
    id: test
    name: "RequestTabs"

    Instantiator {
        id: tabRows
        model: backend.tabs
        delegate: QtObject {
            property string name: model.name
            property string method: model.method
            property string url: model.url
            property bool isModified: model.isModified
            property var queryParams: model.query_params
            property var headersModel: model.headers
            property var pathParams: model.path_params
            property int tabType: model.tabType
            property int activeOptionsTab: model.activeOptionsTab
        }
    }

    // Rows of a table model read by role name.
    Instantiator {
        id: queryRows
        delegate: QtObject {
            property string key: model.key
            property string value: model.value
            property bool disabled: model.disabled
        }
    }
    Instantiator {
        id: pathRows
        delegate: QtObject {
            property string key: model.key
            property string value: model.value
        }
    }

    SignalSpy { id: inserted; target: backend.tabs; signalName: "rowsInserted" }
    SignalSpy { id: removed; target: backend.tabs; signalName: "rowsRemoved" }
    SignalSpy { id: changed; target: backend.tabs; signalName: "dataChanged" }

    function init() {
        // Let go of the last test's tables first: a closed tab's models are deleted later, and a
        // new model made at a freed model's address would look unchanged to an Instantiator
        // still holding the old one, which then keeps showing no rows.
        queryRows.model = null
        pathRows.model = null
        backend.close_all_request_tabs()
        backend.open_request_tab()
        queryRows.model = tab(0).queryParams
        pathRows.model = tab(0).pathParams
        inserted.clear()
        removed.clear()
        changed.clear()
    }

    function tab(row) { return tabRows.objectAt(row) }
    function byNumber(row, role) { return backend.tabs.data(backend.tabs.index(row, 0), role) }
    function rowsOf(instantiator) {
        const rows = []
        for (let i = 0; i < instantiator.count; ++i) {
            const o = instantiator.objectAt(i)
            rows.push(o.disabled === undefined ? [o.key, o.value] : [o.key, o.value, o.disabled])
        }
        return rows
    }
    // The same rows read through data() with the published role names.
    function cellsOf(model) {
        const rows = []
        for (let r = 0; r < model.rowCount(); ++r)
            rows.push([model.data(model.index(r, 0), ParamRole.Key), model.data(model.index(r, 0), ParamRole.Value),
                       model.data(model.index(r, 0), ParamRole.Disabled)])
        return rows
    }

    function test_new_tab() {
        compare(tabRows.count, 1)
        compare(tab(0).name, "Untitled")
        compare(tab(0).method, "GET")
        compare(tab(0).url, "")
        compare(tab(0).isModified, false)
        compare(tab(0).tabType, TabKind.Request)
        compare(cellsOf(tab(0).headersModel), [["User-Agent", "tarnwick/v0.4.0", false], ["Accept", "*/*", false]])
        compare(tab(0).queryParams.rowCount(), 0)
        compare(tab(0).headersModel.columnCount(), 4)
    }

    function test_roles_by_number_match_roles_by_name() {
        backend.set_request_url(0, "http://h/:id?q=1")
        compare(byNumber(0, 0), tab(0).name)
        compare(byNumber(0, 1), "GET")
        compare(byNumber(0, 2), "http://h/:id?q=1")
        compare(byNumber(0, 3), true)
        verify(byNumber(0, 4) === tab(0).queryParams)
        verify(byNumber(0, 5) === tab(0).headersModel)
        verify(byNumber(0, 6) === tab(0).pathParams)
        verify(byNumber(0, 12) !== null)
        compare(byNumber(0, 12).rowCount(), 0)
        compare(byNumber(0, 30), 0)
        compare(byNumber(0, 34), undefined)
    }

    function test_url_makes_query_rows_data() {
        return [
            { tag: "empty pieces", url: "http://h/p?a=1&&b=&=3&c",
              rows: [["a", "1", false], ["b", "", false], ["", "3", false], ["c", "", false]] },
            { tag: "no decoding", url: "http://h?k%20=a=b#f", rows: [["k%20", "a=b#f", false]] },
            { tag: "no query", url: "http://h/p", rows: [] },
        ]
    }
    function test_url_makes_query_rows(data) {
        backend.set_request_url(0, data.url)
        compare(tab(0).url, data.url)  // the URL stays as typed
        compare(rowsOf(queryRows), data.rows)
        compare(cellsOf(tab(0).queryParams), data.rows)
    }

    function test_disabled_rows_survive_url_edits_data() {
        return [
            { tag: "middle row", start: "http://h?a=1&b=2&c=3", toggle: [1], url: "http://h?a=1&c=4",
              rows: [["a", "1", false], ["b", "2", true], ["c", "4", false]] },
            { tag: "filler rows", start: "http://h?w=1&x=2&z=3&y=4", toggle: [3], url: "http://h?x",
              rows: [["x", "", false], ["", "", false], ["", "", false], ["y", "4", true]] },
            { tag: "query removed", start: "http://h?a=1&b=2", toggle: [0], url: "http://h",
              rows: [["a", "1", true]] },
        ]
    }
    function test_disabled_rows_survive_url_edits(data) {
        backend.set_request_url(0, data.start)
        for (const row of data.toggle)
            backend.toggle_query_param(0, row)
        backend.set_request_url(0, data.url)
        compare(rowsOf(queryRows), data.rows)
        compare(tab(0).url, data.url)
    }

    function test_row_edits_rebuild_the_url() {
        backend.set_request_url(0, "http://h/p")
        backend.add_query_param(0)
        compare(tab(0).url, "http://h/p?")
        compare(rowsOf(queryRows), [["", "", false]])
        backend.update_query_param_key(0, 0, "a b")
        compare(tab(0).url, "http://h/p?a b")
        backend.update_query_param_value(0, 0, "1")
        compare(tab(0).url, "http://h/p?a b=1")
        compare(rowsOf(queryRows), [["a b", "1", false]])
        backend.add_query_param(0)
        backend.update_query_param_key(0, 1, "k")
        compare(tab(0).url, "http://h/p?a b=1&k")
        backend.toggle_query_param(0, 0)
        compare(tab(0).url, "http://h/p?k")
        compare(queryRows.objectAt(0).disabled, true)
        backend.remove_query_param(0, 1)
        compare(tab(0).url, "http://h/p?")
        compare(rowsOf(queryRows), [["a b", "1", true]])
        backend.remove_query_param(0, 0)
        compare(tab(0).url, "http://h/p")
        compare(tab(0).isModified, true)
        backend.set_request_url(0, "")
        compare(tab(0).isModified, false)
    }

    function test_bulk_edit_query_rows() {
        backend.set_request_url(0, "http://h/p?old=1")
        backend.bulk_edit_query_params(0, "a:1\r\n  // key :  v\r\n\r\nc\n")
        compare(rowsOf(queryRows), [["a", "1", false], ["key", "  v", true], ["c", "", false]])
        compare(tab(0).url, "http://h/p?a=1&c")
    }

    function test_path_parameters() {
        backend.set_request_url(0, "http://h/users/:id/posts/:post")
        compare(rowsOf(pathRows), [["id", ""], ["post", ""]])
        compare(tab(0).pathParams.columnCount(), 2)
        backend.update_path_param_value(0, 0, "7")
        compare(pathRows.objectAt(0).value, "7")
        compare(tab(0).isModified, true)
        backend.set_request_url(0, "https://h/users/:id/posts/:post?x=1")
        compare(rowsOf(pathRows), [["id", "7"], ["post", ""]])
        backend.set_request_url(0, "https://h/users/posts/:post")
        compare(rowsOf(pathRows), [["post", ""]])
        backend.set_request_url(0, "https://h/users/:id/posts/:post")
        compare(rowsOf(pathRows), [["id", ""], ["post", ""]])
        backend.set_request_url(0, "http://h/a:b/x/:/y?z=/:q")
        compare(rowsOf(pathRows), [])
        backend.set_request_url(0, "")
        compare(tab(0).isModified, false)
    }

    function test_modified_follows_edits_and_undos_data() {
        return [
            { tag: "method", edit: () => backend.set_request_method(0, 1), undo: () => backend.set_request_method(0, 0) },
            { tag: "name", edit: () => backend.rename_request_tab(0, "Other"), undo: () => backend.rename_request_tab(0, "Untitled") },
            { tag: "url", edit: () => backend.set_request_url(0, "http://x"), undo: () => backend.set_request_url(0, "") },
            { tag: "query row", edit: () => backend.add_query_param(0),
              undo: () => { backend.remove_query_param(0, 0); backend.set_request_url(0, "") } },
        ]
    }
    function test_modified_follows_edits_and_undos(data) {
        data.edit()
        compare(tab(0).isModified, true)
        compare(byNumber(0, 3), true)
        data.undo()
        compare(tab(0).isModified, false)
    }

    function test_pages_are_not_content() {
        backend.set_request_active_options_tab(0, RequestOptionsTab.Authorization)
        compare(tab(0).activeOptionsTab, RequestOptionsTab.Authorization)
        compare(tab(0).isModified, false)
        changed.clear()
        backend.set_request_active_options_tab(0, RequestOptionsTab.Authorization)
        compare(changed.count, 0)
        backend.set_request_method(0, 42)  // not a method: refused
        compare(tab(0).method, "GET")
        compare(changed.count, 0)
    }

    function test_rename_and_duplicate() {
        backend.rename_request_tab(0, "Users")
        compare(tab(0).name, "Users")
        compare(tab(0).isModified, true)
        backend.set_request_url(0, "http://h/:id?a=1")
        backend.duplicate_request_tab(0)
        compare(inserted.count, 1)
        compare(tabRows.count, 2)
        compare(tab(1).name, "Users (Copy)")
        compare(tab(1).url, "http://h/:id?a=1")
        compare(tab(1).isModified, true)
        compare(cellsOf(tab(1).queryParams), [["a", "1", false]])
        compare(tab(1).pathParams.rowCount(), 1)
        verify(tab(1).queryParams !== tab(0).queryParams)
        const longName = "n".repeat(125)
        backend.rename_request_tab(0, longName)
        backend.duplicate_request_tab(0)
        compare(tab(2).name, longName + " (C")
    }

    function test_close_other_tabs_data() {
        return [
            { tag: "first", tabs: 4, keep: 0, removals: 1 },
            { tag: "last", tabs: 4, keep: 3, removals: 1 },
            { tag: "middle", tabs: 4, keep: 1, removals: 2 },
            { tag: "only", tabs: 1, keep: 0, removals: 0 },
        ]
    }
    function test_close_other_tabs(data) {
        for (let i = 1; i < data.tabs; ++i)
            backend.open_request_tab()
        for (let i = 0; i < data.tabs; ++i)
            backend.rename_request_tab(i, "tab " + i)
        removed.clear()
        backend.close_other_request_tabs(data.keep)
        compare(removed.count, data.removals)
        compare(tabRows.count, 1)
        compare(tab(0).name, "tab " + data.keep)
    }

    function test_close_tabs() {
        backend.open_request_tab()
        backend.open_request_tab()
        backend.rename_request_tab(2, "third")
        backend.close_request_tab(1)
        compare(tabRows.count, 2)
        compare(tab(1).name, "third")
        backend.close_all_request_tabs()
        compare(tabRows.count, 0)
        removed.clear()
        backend.close_all_request_tabs()
        compare(removed.count, 0)
    }
}
