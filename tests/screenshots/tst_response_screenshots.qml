import QtQuick
import QtQuick.Window
import QtTest
import Tarnwick.Models
import "qrc:///"

// Pictures of the response area for review, in both themes: a long JSON body with a selection,
// the raw text wrapped, the headers with a long value opened, the Error page of a timed-out
// transfer and a new tab's empty page, against a loopback server.
TestCase {
    name: "ResponseScreenshots"
    when: windowShown

    property var window: null

    function initTestCase() {
        const items = Array.from({ length: 400 }, (_, i) => ({ id: i, name: "item " + i, tags: ["a", "b"], note: "x".repeat(i % 7 * 20) }))
        loopback.route("/big", 200, [["Content-Type", "application/json"]], JSON.stringify({ items: items }))
        loopback.route("/json", 200, [["Content-Type", "application/json"], ["X-Long", "v".repeat(600)]], '{"name":"caf\\u00e9"}')
        // A partial body, then the transfer times out.
        loopback.route("/partial", 200, [["Content-Type", "text/plain"], ["Content-Length", "9000000"]],
                       "x".repeat(30000) + "END", 30003, 3000)
        backend.close_all_request_tabs()
        const component = Qt.createComponent("qrc:///main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        window.visibility = Window.Windowed
        window.width = 1400
        window.height = 1000
        tryCompare(window, "visible", true)
        window.requestActivate()
        tryCompare(window, "active", true)
    }
    function cleanupTestCase() {
        window.destroy()
        wait(0)
        backend.close_all_request_tabs()
        backend.set_timeout_ms(0)
        Theme.isDark = backend.get_theme() === 1
    }

    function init() { failOnWarning(/.*/) }

    function child(name) {
        let found = null
        tryVerify(() => (found = findChild(window.contentItem, name)) !== null, 5000, "no item named " + name)
        return found
    }
    function shoot(name) {
        waitForRendering(window.contentItem)
        wait(200)
        verify(screenshots.save(window, name), name)
    }
    function sendAndWait(path, status) {
        backend.set_request_url(window.mainArea.tabbar.currentIndex, loopback.url(path))
        mouseClick(child("sendButton"))
        tryCompare(child("responseArea"), "status", status, 10000)
        waitForRendering(window.contentItem)
    }

    function test_pages() {
        for (const dark of [false, true]) {
            const theme = dark ? "dark" : "light"
            Theme.isDark = dark
            keySequence(StandardKey.AddTab)
            sendAndWait("/big", RequestStatus.Success)
            const pretty = child("prettyView")
            tryVerify(() => pretty._lineCount > 100)
            pretty.selAnchorLine = 2; pretty.selAnchorChar = 4; pretty.selActiveLine = 5; pretty.selActiveChar = 10
            shoot("response-pretty-" + theme + ".png")

            mouseClick(child("responseTabRaw"))
            mouseClick(child("wrapLinesCheckBox"))
            tryCompare(child("rawView"), "_wrapLayoutBusy", false)
            shoot("response-raw-wrapped-" + theme + ".png")
            mouseClick(child("wrapLinesCheckBox"))

            mouseClick(child("responseTabHeaders"))
            sendAndWait("/json", RequestStatus.Success)
            const table = child("responseHeadersTable")
            tryVerify(() => table.rows > 1 && table.itemAtCell(Qt.point(1, 1)) !== null)
            mouseClick(table.itemAtCell(Qt.point(1, 1)), 20, 10)
            shoot("response-headers-" + theme + ".png")

            mouseClick(child("responseTabPretty"))
            backend.set_timeout_ms(1000)
            sendAndWait("/partial", RequestStatus.Error)
            backend.set_timeout_ms(0)
            shoot("response-error-" + theme + ".png")

            keySequence(StandardKey.AddTab)
            shoot("response-initial-" + theme + ".png")
            backend.close_all_request_tabs()
        }
    }
}
