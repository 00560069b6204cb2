import QtQuick
import QtTest
import Tarnwick.Models
import "qrc:///"

// Under X11 (this folder runs under Xvfb): text selected with the mouse in the URL field and
// pasted with a middle click into the body text, the bulk text or a table cell not being
// edited is an edit of the request.
TestCase {
    name: "PrimarySelectionPaste"
    when: windowShown

    property var window: null

    function initTestCase() {
        const component = Qt.createComponent("qrc:///main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        tryCompare(window, "visible", true)
        window.requestActivate()
        tryCompare(window, "active", true)
    }
    function cleanupTestCase() {
        window.destroy()
        backend.close_all_request_tabs()
    }
    function child(name, parent) {
        const found = findChild(parent ? parent : window.mainArea, name)
        verify(found, "no item named " + name)
        return found
    }
    function role(name) { return backend.tabs.data(backend.tabs.index(0, 0), name) }

    function test_middle_click_paste_data() {
        return [
            { tag: "body text", field: "body", stored: () => role(TabRole.BodyText) },
            { tag: "bulk query text", field: "bulk", stored: () => {
                const rows = role(TabRole.QueryParams)
                return rows.rowCount() === 1 ? rows.data(rows.index(0, 0), ParamRole.Key) + ":" + rows.data(rows.index(0, 0), ParamRole.Value) : ""
            } },
            { tag: "query value cell", field: "cell", stored: () => {
                const rows = role(TabRole.QueryParams)
                return rows.rowCount() === 1 ? rows.data(rows.index(0, 0), ParamRole.Value) : ""
            } },
        ]
    }
    function test_middle_click_paste(data) {
        backend.close_all_request_tabs()
        backend.open_request_tab()
        window.mainArea.tabbar.currentIndex = 0
        waitForRendering(window.contentItem)
        const url = child("urlField")
        mouseClick(url)
        for (const c of "k:v")
            keyClick(c)
        // Select the URL with the mouse: that is what X11 offers to a middle click.
        mouseDrag(url, url.leftPadding + url.contentWidth + 4, url.height / 2, -url.contentWidth - 8, 0)
        compare(url.selectedText, "k:v")

        let editor = null
        if (data.field === "body") {
            backend.set_request_active_options_tab(0, RequestOptionsTab.Body)
            backend.set_request_body_type(0, BodyType.Text)
            waitForRendering(window.contentItem)
            editor = child("bodyText", child("body"))
        } else if (data.field === "bulk") {
            mouseClick(child("bulkEditCheck", child("queryParameters")))
            editor = child("bulkText", child("queryParameters"))
        } else {
            mouseClick(child("addNewButton", child("queryParameters")))
            // The table makes the new row's delegate when it next lays out, a frame or more later.
            const table = child("table", child("queryParameters"))
            tryVerify(() => table.itemAtIndex(0) !== null, 5000, "the new row is made")
            const valueCell = table.itemAtIndex(0).children[2]
            compare(valueCell.editing, false)
            mouseClick(valueCell, 20, valueCell.height / 2, Qt.MiddleButton)
            tryCompare(valueCell, "text", "k:v")
            compare(data.stored(), "k:v")
            return
        }
        waitForRendering(window.contentItem)
        mouseClick(editor.textArea, 4, 4, Qt.MiddleButton)
        tryCompare(editor, "text", "k:v")
        compare(data.stored(), "k:v")
    }
}
