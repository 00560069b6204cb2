import QtQuick
import QtQuick.Controls.Basic
import QtTest
import "qrc:///"
import "Drawn.js" as Drawn
import Tarnwick.Models

// The response area of a request tab, in the real window against the real backend and a
// loopback server: its pages, status line, response tabs, check boxes and headers table.
TestCase {
    id: test
    name: "ResponseArea"
    when: windowShown

    property var window: null
    readonly property string jsonBody: '{"name":"caf\\u00e9 \\u00fc","items":[1,2,3],"nested":{"ok":true}}'

    function initTestCase() {
        loopback.route("/json", 200, [["Content-Type", "application/json"], ["X-Long", "v".repeat(600)]], jsonBody)
        loopback.route("/text", 200, [["Content-Type", "text/plain"]], "plain\r\nbody")
        loopback.route("/slow", 200, [["Content-Type", "text/plain"]], "late", 0, 800)
        loopback.route("/redirect", 302, [["Location", "/json"]], "")
        loopback.route("/missing", 404, [["Content-Type", "text/plain"]], "not here")
        loopback.route("/odd", 604, [["Content-Type", "text/plain"]], "odd")
        loopback.route("/empty", 204, [], "")
        // A partial body, then the transfer times out.
        loopback.route("/partial", 200, [["Content-Type", "text/plain"], ["Content-Length", "9000000"]],
                         "x".repeat(30000) + "END", 30003, 3000)
    }

    function init() {
        backend.close_all_request_tabs()
        backend.set_timeout_ms(0)
        backend.set_follow_redirects(false)
        const component = Qt.createComponent("qrc:///main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window)
        tryCompare(window, "visible", true)
        window.requestActivate()
        tryCompare(window, "active", true)
        keySequence(StandardKey.AddTab)
        tryVerify(() => find("responseArea") !== null)
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
        wait(0)
        backend.close_all_request_tabs()
        backend.set_timeout_ms(0)
    }

    function find(name, item) {
        item = item || window.contentItem
        if (!item) return null
        if (item.objectName === name) return item
        const kids = item.children || []
        let contentIsChild = false
        for (let i = 0; i < kids.length; ++i) {
            contentIsChild = contentIsChild || kids[i] === item.contentItem
            const found = find(name, kids[i])
            if (found) return found
        }
        if (item.contentItem && item.contentItem !== item && !contentIsChild)
            return find(name, item.contentItem)
        return null
    }

    function area() { return find("responseArea") }
    function requestTab() { return find("requestTab") }
    function row() { return window.mainArea.tabbar.currentIndex }

    function send(path) {
        backend.set_request_url(row(), loopback.url(path))
        mouseClick(find("sendButton"))
    }

    function sendAndWait(path, status) {
        send(path)
        tryCompare(area(), "status", status === undefined ? RequestStatus.Success : status, 10000)
        waitForRendering(window.contentItem)
    }

    function underlined() {
        const out = []
        for (const label of ["Pretty", "Raw", "Headers"]) {
            const button = find("responseTab" + label)
            if (button && button.visible && button.current) out.push(label)
        }
        return out
    }

    function shownTabs() {
        return ["Pretty", "Raw", "Headers"].filter(label => find("responseTab" + label) !== null)
    }

    function test_formatters_data() {
        return [
            { tag: "time 0.4", f: "formatTime", arg: 0.4, out: "<1 ms" },
            { tag: "time 0", f: "formatTime", arg: 0, out: "<1 ms" },
            { tag: "time 1", f: "formatTime", arg: 1, out: "1 ms" },
            { tag: "time 2.5", f: "formatTime", arg: 2.5, out: "3 ms" },
            { tag: "time 999.4", f: "formatTime", arg: 999.4, out: "999 ms" },
            { tag: "time 999.6", f: "formatTime", arg: 999.6, out: "1000 ms" },
            { tag: "time 1000", f: "formatTime", arg: 1000, out: "1.00 s" },
            { tag: "time 61234", f: "formatTime", arg: 61234, out: "61.23 s" },
            { tag: "size 0", f: "formatSize", arg: 0, out: "0 B" },
            { tag: "size 1023", f: "formatSize", arg: 1023, out: "1023 B" },
            { tag: "size 1024", f: "formatSize", arg: 1024, out: "1.00 KB" },
            { tag: "size 10240", f: "formatSize", arg: 10240, out: "10.0 KB" },
            { tag: "size 1048575", f: "formatSize", arg: 1048575, out: "1024.0 KB" },
            { tag: "size 1048576", f: "formatSize", arg: 1048576, out: "1.00 MB" },
            { tag: "size 200 MB", f: "formatSize", arg: 200 * 1000 * 1000, out: "190.7 MB" },
            { tag: "size 3 PB", f: "formatSize", arg: 3 * Math.pow(1024, 5), out: "3072.0 TB" },
            { tag: "status 0", f: "statusText", arg: 0, out: "No Response" },
            { tag: "status 99", f: "statusText", arg: 99, out: "No Response" },
            { tag: "status 100", f: "statusText", arg: 100, out: "Informational" },
            { tag: "status 204", f: "statusText", arg: 204, out: "Success" },
            { tag: "status 302", f: "statusText", arg: 302, out: "Redirect" },
            { tag: "status 404", f: "statusText", arg: 404, out: "Client Error" },
            { tag: "status 500", f: "statusText", arg: 500, out: "Server Error" },
            { tag: "status 604", f: "statusText", arg: 604, out: "Server Error" },
            { tag: "colour 0", f: "statusTextColor", arg: 0, out: "info" },
            { tag: "colour 199", f: "statusTextColor", arg: 199, out: "info" },
            { tag: "colour 200", f: "statusTextColor", arg: 200, out: "success" },
            { tag: "colour 299", f: "statusTextColor", arg: 299, out: "success" },
            { tag: "colour 300", f: "statusTextColor", arg: 300, out: "warning" },
            { tag: "colour 400", f: "statusTextColor", arg: 400, out: "error" },
            { tag: "colour 599", f: "statusTextColor", arg: 599, out: "error" },
            { tag: "colour 604", f: "statusTextColor", arg: 604, out: "info" },
        ]
    }

    function test_formatters(data) {
        let expected = data.out
        if (data.f === "statusTextColor")
            expected = Theme.colors.text[data.out]._default
        compare(area()[data.f](data.arg), expected)
    }

    // The texts shown on a page (those of its visible Text items, in order).
    function textsOf(item) {
        let out = []
        if (!item.visible) return out
        if (item.text !== undefined && typeof item.text === "string" && item.text !== "") out.push(item.text)
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i)
            out = out.concat(textsOf(kids[i]))
        return out
    }

    function test_pages_initial_running_success() {
        compare(area().status, RequestStatus.Initial)
        verify(find("responsePages").children[0].visible)
        compare(textsOf(find("responsePages").children[0]), ["{}", "Response", "Send a request to get a response"])
        send("/slow")
        tryCompare(area(), "status", RequestStatus.Running)
        verify(find("responsePages").children[1].visible)
        compare(textsOf(find("responsePages").children[1]), ["Sending request...", "Waiting for response"])
        tryCompare(area(), "status", RequestStatus.Success, 10000)
        compare(find("statusCode").text, "200")
        compare(find("statusClass").text, "Success")
        verify(/^Time: (<1 ms|\d+ ms|\d+\.\d\d s)$/.test(find("timeText").text), find("timeText").text)
        compare(find("sizeText").text, "Size: 4 B")
        tryVerify(() => find("rawView")._rowRepeater.itemAt(0).text === "late")
    }

    function test_status_chips_data() {
        return [
            { tag: "200", path: "/json", code: "200", text: "Success", colour: "success" },
            { tag: "302 not followed", path: "/redirect", code: "302", text: "Redirect", colour: "warning" },
            { tag: "404", path: "/missing", code: "404", text: "Client Error", colour: "error" },
            { tag: "604", path: "/odd", code: "604", text: "Server Error", colour: "info" },
        ]
    }

    function test_status_chips(data) {
        sendAndWait(data.path)
        compare(find("statusCode").text, data.code)
        compare(find("statusClass").text, data.text)
        compare(find("statusCode").color, Theme.colors.text[data.colour]._default)
        compare(find("statusClass").color, Theme.colors.text[data.colour]._default)
    }

    function test_tabs_with_pretty_text() {
        sendAndWait("/json")
        compare(shownTabs(), ["Pretty", "Raw", "Headers"])
        compare(underlined(), ["Pretty"])
        compare(find("responseBodyPages").currentIndex, 0)
        verify(find("wrapLinesCheckBox").visible)
        verify(find("escapedUnicodeCheckBox").visible, "the body had escaped Unicode")
        tryVerify(() => find("prettyView")._lineCount > 3)

        mouseClick(find("responseTabRaw"))
        compare(backend.tabs.data(backend.tabs.index(row(), 0), TabRole.ActiveResponseTab), ResponseTab.Body)
        compare(underlined(), ["Raw"])
        compare(find("responseBodyPages").currentIndex, 1)
        verify(find("wrapLinesCheckBox").visible)

        mouseClick(find("responseTabHeaders"))
        compare(backend.tabs.data(backend.tabs.index(row(), 0), TabRole.ActiveResponseTab), ResponseTab.Headers)
        compare(underlined(), ["Headers"])
        compare(find("responseBodyPages").currentIndex, 2)
        verify(!find("wrapLinesCheckBox").visible)
        verify(!find("escapedUnicodeCheckBox").visible)
    }

    function test_tabs_without_pretty_text() {
        sendAndWait("/text")
        compare(shownTabs(), ["Raw", "Headers"])
        compare(underlined(), ["Raw"])
        compare(find("responseBodyPages").currentIndex, 1)
        verify(find("wrapLinesCheckBox").visible)
        verify(!find("escapedUnicodeCheckBox").visible, "no escaped Unicode in this body")
        tryCompare(find("rawView"), "_lineCount", 2)
        compare(find("rawView")._rowRepeater.itemAt(0).text, "plain ")  // the CR shown as a blank

        // Headers, then a response with pretty text opens on its Headers page.
        mouseClick(find("responseTabHeaders"))
        compare(backend.tabs.data(backend.tabs.index(row(), 0), TabRole.ActiveResponseTab), ResponseTab.Headers)
        compare(underlined(), ["Headers"])
        sendAndWait("/json")
        compare(underlined(), ["Headers"])
        compare(find("responseBodyPages").currentIndex, 2)

        // "Raw" on a pretty response stores 1; a later response without pretty text shows
        // its Raw page with the check boxes.
        mouseClick(find("responseTabRaw"))
        compare(backend.tabs.data(backend.tabs.index(row(), 0), TabRole.ActiveResponseTab), ResponseTab.Body)
        sendAndWait("/text")
        compare(underlined(), ["Raw"])
        compare(find("responseBodyPages").currentIndex, 1)
        verify(find("wrapLinesCheckBox").visible)

        // "Raw" without pretty text stores 0.
        mouseClick(find("responseTabRaw"))
        compare(backend.tabs.data(backend.tabs.index(row(), 0), TabRole.ActiveResponseTab), ResponseTab.Pretty)
        compare(find("responseBodyPages").currentIndex, 1)
    }

    function test_check_boxes() {
        sendAndWait("/json")
        const wrap = find("wrapLinesCheckBox")
        compare(wrap.checked, false)
        mouseClick(wrap)
        compare(requestTab().wrapResponseLines, true)
        compare(find("prettyView").wrapLines, true)
        compare(find("rawView").wrapLines, true)

        // Kept when moving to another request tab and back.
        const first = row()
        keySequence(StandardKey.AddTab)
        tryCompare(window.mainArea.tabbar, "currentIndex", first + 1)
        compare(requestTab().wrapResponseLines, true)
        window.mainArea.tabbar.currentIndex = first
        compare(requestTab().wrapResponseLines, true)
        tryCompare(area(), "status", RequestStatus.Success)
        verify(find("wrapLinesCheckBox").checked)
        wait(500)  // not a double click
        mouseClick(find("wrapLinesCheckBox"))
        compare(requestTab().wrapResponseLines, false)

        const escaped = find("escapedUnicodeCheckBox")
        compare(escaped.checked, false)
        tryVerify(() => find("prettyView")._rowRepeater.count > 1)
        mouseClick(escaped)
        compare(backend.tabs.data(backend.tabs.index(row(), 0), TabRole.ShowEscapedUnicode), true)
        tryCompare(escaped, "checked", true)
        tryVerify(() => find("rawView")._rowRepeater.itemAt(0).text.indexOf("\\u00e9") >= 0)
        wait(500)  // not a double click
        mouseClick(escaped)
        compare(backend.tabs.data(backend.tabs.index(row(), 0), TabRole.ShowEscapedUnicode), false)
        tryVerify(() => find("rawView")._rowRepeater.itemAt(0).text.indexOf("café") >= 0)
    }

    // Copy and Select All reach the viewer on the shown page only, and never a focused field.
    function test_select_all_and_copy() {
        sendAndWait("/text")
        const raw = find("rawView")
        tryCompare(raw, "_lineCount", 2)
        testClipboard.clear()
        keySequence(StandardKey.SelectAll)
        compare([raw.selStartLine, raw.selStartChar, raw.selEndLine, raw.selEndChar], [0, 0, 1, 4])
        keySequence(StandardKey.Copy)
        compare(testClipboard.text(), "plain\r\nbody")

        const url = find("urlField")
        mouseClick(url)
        raw.selAnchorLine = -1
        raw.selActiveLine = -1
        keySequence(StandardKey.SelectAll)
        compare(raw.selAnchorLine, -1, "the URL field took it")
    }

    // A body with a zero byte is shown whole in both views, the zero as a mark that is also
    // what is copied.
    function test_zero_byte_shown_marked_and_copied() {
        const head = '{"nul":"a'  // the zero is byte 9
        let body = head + "\u0000" + 'b","list":[1,2,3],"tail":"'
        body += "t".repeat(79 - body.length - 2) + '"}'
        compare(body.length, 79)
        loopback.route("/zero", 200, [["Content-Type", "application/json"]], body)
        sendAndWait("/zero")
        const marked = body.replace("\u0000", "\u2400")
        const pretty = find("prettyView")
        tryCompare(pretty, "_lineCount", 9)
        compare(pretty._rowRepeater.itemAt(1).text, '  "nul": "a\u2400b",')
        testClipboard.clear()
        keySequence(StandardKey.SelectAll)
        keySequence(StandardKey.Copy)
        const tail = body.slice(body.indexOf('"tail"') + 7, -1)
        compare(testClipboard.text(), ['{', '  "nul": "a\u2400b",', '  "list": [', '    1,', '    2,', '    3', '  ],',
                                       '  "tail": ' + tail, '}'].join("\n"))

        mouseClick(find("responseTabRaw"))
        const raw = find("rawView")
        tryCompare(raw, "_lineCount", 1)
        const first = raw._rowRepeater.itemAt(0).text  // a long line may be drawn in pieces
        verify(first.length > 10 && marked.startsWith(first), first)
        testClipboard.clear()
        keySequence(StandardKey.SelectAll)
        keySequence(StandardKey.Copy)
        compare(testClipboard.text(), marked)
    }

    function test_headers_page() {
        window.visibility = Window.Windowed
        window.width = 900
        window.height = 700
        sendAndWait("/json")
        mouseClick(find("responseTabHeaders"))
        const table = find("responseHeadersTable")
        tryVerify(() => table.rows >= 2)
        verify(!find("noHeadersText").visible)
        waitForRendering(table)
        compare(table.columnWidthProvider(0), table.width / 2)

        // The long value's row expands on a press and shrinks when the table widens.
        let longRow = -1
        for (let r = 0; r < table.rows; ++r)
            if (table.model.data(table.model.index(r, 0), ResponseHeaderRole.Key) === "x-long")
                longRow = r
        verify(longRow >= 0)
        tryVerify(() => table.itemAtCell(Qt.point(1, longRow)) !== null, 5000, "the long value's cell is made")
        const cell = table.itemAtCell(Qt.point(1, longRow))
        mousePress(cell, 20, 10)
        mouseRelease(cell, 20, 10)
        compare(table.expandedValueRow, longRow)
        tryVerify(() => table.rowHeightProvider(longRow) > 34)
        const tall = table.rowHeightProvider(longRow)
        window.width = 1400
        tryVerify(() => table.rowHeightProvider(longRow) < tall, 3000, "shrinks when wider")
        verify(table.rowHeightProvider(longRow) >= 34)

        // Another tab's headers: a new model collapses the row.
        const first = row()
        mouseClick(find("newTabButton"))
        tryCompare(window.mainArea.tabbar, "currentIndex", first + 1)
        sendAndWait("/json")
        mouseClick(find("responseTabHeaders"))
        compare(find("responseHeadersTable"), table)
        compare(table.expandedValueRow, -1)
        compare(Object.keys(table.rowHeights).length, 0)
        tryVerify(() => table.itemAtCell(Qt.point(1, longRow)) !== null)
        mouseClick(table.itemAtCell(Qt.point(1, longRow)), 20, 10)
        compare(table.expandedValueRow, longRow)
        window.mainArea.tabbar.currentIndex = first
        compare(table.expandedValueRow, -1)

        // And so does a new response in the same tab.
        tryVerify(() => table.itemAtCell(Qt.point(1, longRow)) !== null)
        mouseClick(table.itemAtCell(Qt.point(1, longRow)), 20, 10)
        compare(table.expandedValueRow, longRow)
        sendAndWait("/text")
        tryCompare(table, "expandedValueRow", -1)
    }

    // Another table of headers, or a new response's, starts at the top, wherever the last one
    // was scrolled to.
    function test_new_headers_start_at_the_top() {
        loopback.route("/many", 200, Array.from({ length: 100 }, (_, i) => ["X-Header-" + i, "v" + i]), "ok")
        const table = find("responseHeadersTable")
        const scrollDown = () => {
            tryVerify(() => table.rows > 100)
            waitForRendering(table)
            mouseWheel(table, table.width / 2, table.height / 2, 0, -120 * 40)
            tryVerify(() => table.itemAtCell(Qt.point(0, 0)) === null && !table.moving, 5000, "scrolled away from the first row")
        }
        const firstRowShown = () => {
            tryVerify(() => table.rows > 100)
            let first = null
            tryVerify(() => (first = table.itemAtCell(Qt.point(0, 0))) !== null, 3000, "first row not made")
            waitForRendering(table)
            // Its top border lies under the header row's.
            compare(Drawn.windowRect(first).y, Drawn.windowRect(find("headersPage")).y + 34 - 1)
            compare(Drawn.drawnRect(first).height, first.height - 1)
        }
        const first = row()
        sendAndWait("/many")
        mouseClick(find("responseTabHeaders"))
        keySequence(StandardKey.AddTab)
        tryCompare(window.mainArea.tabbar, "currentIndex", first + 1)
        sendAndWait("/many")
        mouseClick(find("responseTabHeaders"))
        scrollDown()
        window.mainArea.tabbar.currentIndex = first
        firstRowShown()
        scrollDown()
        sendAndWait("/many")
        firstRowShown()
    }

    // A new response opens at its first line; each tab shows its response where it was left,
    // whatever another tab or an earlier response was scrolled to.
    function test_each_tab_keeps_its_place_in_its_response() {
        const lines = (prefix, count) => Array.from({ length: count }, (_, i) => prefix + i).join("\n")
        loopback.route("/lines-a", 200, [["Content-Type", "text/plain"]], lines("a", 5000))
        loopback.route("/lines-b", 200, [["Content-Type", "text/plain"]], lines("b", 20000))
        const raw = () => find("rawView")
        const firstShown = () => {
            const view = raw()
            const first = view && view._rowRepeater.count > 0 ? view._rowRepeater.itemAt(0) : null
            return first ? first.text.trim() + " " + view._gutterRepeater.itemAt(0).text : ""
        }
        const shows = (expected, what) => {
            tryVerify(() => !raw()._lineCacheBusy && firstShown() === expected, 5000,
                      what + ": shows " + firstShown() + ", not " + expected)
            waitForRendering(raw())
            compare(firstShown(), expected, what)
        }
        const scroll = (key, times) => {
            raw().forceActiveFocus()
            for (let i = 0; i < times; ++i)
                keyClick(key)
            verify(firstShown() !== "", "rows shown")
            return firstShown()
        }

        const first = row()
        sendAndWait("/lines-a")
        shows("a0 1", "first response")
        const endOfFirst = scroll(Qt.Key_End, 1)
        verify(/^a49\d\d /.test(endOfFirst), endOfFirst)
        sendAndWait("/lines-b")
        shows("b0 1", "a larger response after one scrolled to its end")
        const firstPlace = scroll(Qt.Key_PageDown, 3)
        verify(firstPlace !== "b0 1")

        keySequence(StandardKey.AddTab)
        tryCompare(window.mainArea.tabbar, "currentIndex", first + 1)
        sendAndWait("/lines-a")
        shows("a0 1", "another tab's first response")
        const secondPlace = scroll(Qt.Key_End, 1)

        window.mainArea.tabbar.currentIndex = first
        shows(firstPlace, "back to the first tab")
        window.mainArea.tabbar.currentIndex = first + 1
        shows(secondPlace, "back to the second tab")

        // A tab closed to its left moves the tab's row, not its place.
        backend.close_request_tab(first)
        tryCompare(window.mainArea.tabbar, "currentIndex", first)
        shows(secondPlace, "after a tab to its left closed")
    }

    // A collapsed value shows its first line only; nothing of a wrapped second line.
    function test_collapsed_value_shows_one_line() {
        sendAndWait("/json")
        mouseClick(find("responseTabHeaders"))
        const table = find("responseHeadersTable")
        tryVerify(() => table.rows >= 2)
        waitForRendering(table)
        let longRow = -1
        for (let r = 0; r < table.rows; ++r)
            if (table.model.data(table.model.index(r, 0), ResponseHeaderRole.Key) === "x-long")
                longRow = r
        tryVerify(() => table.itemAtCell(Qt.point(1, longRow)) !== null, 5000, "the long value's cell is made")
        const cell = table.itemAtCell(Qt.point(1, longRow))
        const text = findChild(cell, "headerValue")
        verify(text.lineCount > 1)
        const lineHeight = text.contentHeight / text.lineCount
        const drawn = Drawn.drawnRect(text)
        verify(drawn.height <= lineHeight + 0.5, "drawn " + drawn.height + " px of a " + lineHeight + " px line")
        verify(drawn.height >= lineHeight - 0.5)
    }

    // A selection kept over a new, shorter text is drawn only over what the new line holds.
    function test_old_selection_drawn_within_a_shorter_line() {
        loopback.route("/long-line", 200, [["Content-Type", "text/plain"]], "x".repeat(40))
        loopback.route("/short-line", 200, [["Content-Type", "text/plain"]], "abc")
        sendAndWait("/long-line")
        const raw = find("rawView")
        tryCompare(raw, "_maxLineLength", 40)
        const y = raw.verticalPadding + raw._lineHeight / 2
        mouseDrag(raw, raw.gutterWidth + 12, y, 30 * raw._charWidth, 0)
        verify(raw.hasSelection)
        const selectedChars = raw.selEndChar - raw.selStartChar
        verify(selectedChars > 20, "selected " + selectedChars)
        sendAndWait("/short-line")
        tryCompare(raw, "_maxLineLength", 3)
        waitForRendering(raw)
        const highlight = findChild(raw._rowRepeater.itemAt(0), "selectionHighlight")
        verify(highlight.visible)
        verify(Drawn.drawnRect(highlight).width <= (3 - raw.selStartChar) * raw._charWidth + 0.5,
               "highlight " + Drawn.drawnRect(highlight).width + " px past a 3 character line")
    }

    // A reply with headers fills the table; a reply of a status line and no header line shows
    // the note under the empty table.
    function test_no_response_headers() {
        sendAndWait("/json")
        mouseClick(find("responseTabHeaders"))
        compare(find("responseBodyPages").currentIndex, 2)
        tryVerify(() => find("responseHeadersTable").rows > 0)
        verify(!find("noHeadersText").visible)

        loopback.routeRaw("/bare", "HTTP/1.1 200 OK\r\n\r\nbare body")
        sendAndWait("/bare")
        compare(area().responseCode, 200)
        compare(area().responseSize, "bare body".length)
        compare(find("responseBodyPages").currentIndex, 2)
        tryCompare(find("responseHeadersTable"), "rows", 0)
        const note = find("noHeadersText")
        tryVerify(() => Drawn.drawnRect(note).height > 0, 3000, "the note is not drawn")
        compare(note.text, "No response headers")
        verify(Drawn.whollyDrawn(note))
    }

    function test_error_page_with_a_large_partial_body() {
        backend.set_timeout_ms(1000)
        sendAndWait("/partial", RequestStatus.Error)
        const page = find("errorPage")
        verify(page)
        compare(textsOf(page).slice(0, 2), ["Request Failed", find("errorTimeText").text])
        verify(!find("successPage").visible)
        const text = find("errorText").text
        verify(text.length <= 10001, "length " + text.length)
        compare(text[0], "…")
        verify(text.indexOf("x") > 0)
        verify(!/x{30000}/.test(text))
        // The body's last bytes, then the failure text.
        verify(/xEND[^x]+$/.test(text), text.slice(-80))
        verify(!/x$/.test(text), text.slice(-80))
        verify(/^Time: /.test(find("errorTimeText").text))
        // Only the end reaches the window at all.
        verify(find("rawView").textLength <= 10001 + 100, "length " + find("rawView").textLength)
    }

    // A replaced response is let go at once: its texts never wait for the script engine to
    // collect them, after a new send or when its tab is closed.
    function test_replaced_response_is_let_go() {
        const megabytes = 48
        loopback.routeRepeated("/large", [["Content-Type", "text/plain"]], "0123456789abcdef\n", megabytes * 65536)
        sendAndWait("/text")
        for (const replace of ["send", "close"]) {
            testMemory.trim()
            const before = testMemory.residentMb()
            sendAndWait("/large")
            tryCompare(find("rawView"), "_lineCount", megabytes * 65536 + 1, 20000)
            waitForRendering(window.contentItem)
            verify(testMemory.residentMb() > before + megabytes, "the response is held while shown")
            if (replace === "send") {
                sendAndWait("/text")
            } else {
                const large = row()
                keySequence(StandardKey.AddTab)
                tryCompare(window.mainArea.tabbar, "currentIndex", large + 1)
                backend.close_request_tab(large)
                tryCompare(window.mainArea.tabbar, "currentIndex", large)
                tryCompare(window.mainArea.tabbar, "count", large + 1)
                sendAndWait("/text")
            }
            tryVerify(() => { testMemory.trim(); return testMemory.residentMb() < before + megabytes / 2 }, 10000,
                      replace + ": " + testMemory.residentMb() + " MB held, " + before + " MB before")
        }
    }
}
