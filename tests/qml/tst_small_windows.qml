import QtQuick
import QtQuick.Controls.Basic
import QtTest
import "qrc:///"
import "Drawn.js" as Drawn
import Tarnwick.Models

// The window at small sizes (640x360 is a 1280x720 screen at twice the scale): the empty states
// and the response bar are drawn whole, each within its own area.
TestCase {
    id: test
    name: "SmallWindows"
    when: windowShown

    property var window: null

    function initTestCase() {
        loopback.route("/json", 200, [["Content-Type", "application/json"]], '{"name":"caf\\u00e9 \\u00fc","items":[1,2,3],"nested":{"ok":true}}')
    }

    function init() {
        backend.close_all_request_tabs()
        const component = Qt.createComponent("qrc:///main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window)
        tryCompare(window, "visible", true)
        window.requestActivate()
        tryCompare(window, "active", true)
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
        wait(0)
        backend.close_all_request_tabs()
        backend.set_sidebar_tab(SideBarPage.Collections)
    }

    function resize(width, height) {
        window.visibility = Window.Windowed
        window.width = width
        window.height = height
        tryCompare(window.contentItem, "width", width)
        tryCompare(window.contentItem, "height", height)
        waitForRendering(window.contentItem)
    }

    // The first visible item under `item` (itself included) for which `wanted` holds.
    function findWhere(item, wanted) {
        if (!item || !item.visible)
            return null
        if (wanted(item))
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findWhere(kids[i], wanted)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item)
            return findWhere(item.contentItem, wanted)
        return null
    }
    function named(name, item) { return findWhere(item || window.contentItem, i => i.objectName === name) }

    // Drawn whole, and inside `area`.
    function verifyWithin(item, area, what) {
        const whole = Drawn.windowRect(item), room = Drawn.windowRect(area)
        const text = what + " at " + [whole.x, whole.y, whole.width, whole.height].map(Math.round)
                   + " in " + [room.x, room.y, room.width, room.height].map(Math.round)
        verify(whole.width > 0 && whole.height > 0, text)
        verify(whole.x >= room.x - 0.5 && whole.y >= room.y - 0.5, text)
        verify(whole.x + whole.width <= room.x + room.width + 0.5, text)
        verify(whole.y + whole.height <= room.y + room.height + 0.5, text)
        verify(Drawn.whollyDrawn(item), text + ": cut")
        // A text's glyphs stay within its box.
        if (item.contentWidth !== undefined && item.text !== undefined)
            verify(item.contentWidth <= item.width - item.leftPadding - item.rightPadding + 0.5,
                   what + ": " + item.contentWidth + " px of text in " + item.width)
    }

    function sizes_data() {
        return [
            { tag: "1280x720", width: 1280, height: 720 },
            { tag: "800x450", width: 800, height: 450 },
            { tag: "640x360", width: 640, height: 360 },
            // The same screen less a title bar and a panel.
            { tag: "640x300", width: 640, height: 300 },
        ]
    }

    function test_main_area_empty_state_data() { return sizes_data() }
    function test_main_area_empty_state(data) {
        resize(data.width, data.height)
        const area = window.mainArea
        const empty = named("emptyState", area)
        verify(empty)
        const hint = findWhere(empty, i => String(i.text).startsWith("Create a new request using Ctrl+T"))
        verify(hint, "the hint is shown")
        verifyWithin(hint, empty, "the hint")
        verifyWithin(empty, area, "the empty state")
        const picture = findWhere(empty, i => String(i.source).endsWith("empty-state.svg"))
        if (data.width >= 800)
            verify(picture, "the picture is shown")
        if (picture && picture.width > 0) {
            verifyWithin(picture, empty, "the picture")
            // Centred above the hint.
            const drawn = Drawn.windowRect(picture), room = Drawn.windowRect(empty)
            verify(Math.abs(drawn.x + drawn.width / 2 - (room.x + room.width / 2)) <= 1, "the picture at x " + drawn.x)
            verify(drawn.y + drawn.height <= Drawn.windowRect(hint).y, "the picture above the hint")
        }
    }

    function test_side_bar_empty_states_data() {
        const rows = []
        for (const size of sizes_data())
            for (const page of ["collections", "environments"])
                rows.push(Object.assign({ page: page }, size, { tag: size.tag + " " + page }))
        return rows
    }
    function test_side_bar_empty_states(data) {
        backend.set_sidebar_tab(data.page === "collections" ? SideBarPage.Collections : SideBarPage.Environments)
        resize(data.width, data.height)
        const empty = named(data.page + "EmptyState", window.sideBar)
        verify(empty, "the empty state is shown")
        tryCompare(empty, "opacity", 1)
        for (const name of ["emptyStateTitle", "emptyStateHint", "emptyStateNewButton", "emptyStateImportButton"]) {
            const item = named(name, empty)
            verify(item, name + " is shown")
            verifyWithin(item, empty, name)
        }
        const icon = findWhere(empty, i => /folder|environment/.test(String(i.source)))
        if (data.height >= 720)
            verify(icon, "the icon is shown")
        if (icon)
            verifyWithin(icon, empty, "the icon")
    }

    // Narrow windows tall enough for the response area to show its bar under the request.
    function test_response_bar_data() {
        return [
            { tag: "1280x720", width: 1280, height: 720 },
            { tag: "800x450", width: 800, height: 450 },
            { tag: "640x480", width: 640, height: 480 },
        ]
    }
    function test_response_bar(data) {
        resize(data.width, data.height)
        keySequence(StandardKey.AddTab)
        const area = () => named("responseArea")
        tryVerify(() => area() !== null)
        backend.set_request_url(window.mainArea.tabbar.currentIndex, loopback.url("/json"))
        mouseClick(named("sendButton"))
        tryCompare(area(), "status", RequestStatus.Success, 10000)
        tryVerify(() => named("escapedUnicodeCheckBox") !== null, 5000, "the body has escaped Unicode")
        const escaped = named("escapedUnicodeCheckBox")
        waitForRendering(window.contentItem)
        const bar = named("responseBar") || area()
        for (const name of ["responseTabBar", "wrapLinesCheckBox", "escapedUnicodeCheckBox"]) {
            verifyWithin(named(name), area(), name)
            verifyWithin(named(name), bar, name)
        }
        // Every label whole: the check boxes' texts too.
        verifyWithin(escaped.contentItem, bar, "Show escaped unicode")
        compare(escaped.contentItem.text, "Show escaped unicode")
        // It still works where it went.
        mouseClick(escaped)
        tryCompare(escaped, "checked", true)
    }
}
