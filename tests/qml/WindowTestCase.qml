import QtQuick
import QtQuick.Window
import QtTest
import Tarnwick.Models
import "ProgramWarnings.js" as ProgramWarnings

// A test case that drives the real window: it creates qrc:///main.qml against the real
// backend, makes it 1280 by 800 and active, and starts every test with no tab and no pop-up.
TestCase {
    id: test
    when: windowShown

    property var window: null
    property var area: null
    property var bar: null

    function initTestCase() {
        const component = Qt.createComponent("qrc:///main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = component.createObject(null)
        window.visibility = Window.Windowed
        window.width = 1280
        window.height = 800
        window.visible = true
        window.requestActivate()
        tryVerify(() => window.active)
        area = window.mainArea
        bar = area.tabbar
    }

    function cleanupTestCase() {
        window.destroy()
    }

    function init() {
        resetWindow()
    }

    // Starts a test with no tab and no pop-up; any warning from the program's own QML fails it.
    function resetWindow() {
        failOnWarning(ProgramWarnings.pattern())
        // The main area makes its menus and dialogs when first opened.
        for (const name of ["renameDialog", "unsavedDialog", "saveToCollectionDialog", "tabMenu", "environmentMenu"]) {
            const popup = findChild(area, name)
            if (popup && popup.opened)
                popup.close()
        }
        backend.close_all_request_tabs()
        bar.currentIndex = -1
        waitForRendering(window.contentItem)
    }

    // Has the window lay out and draw one more frame. Positioners, layouts and views place
    // their items and announce their counts when the window polishes before a frame, so a
    // geometry read right after an input event can still be the previous frame's.
    function nextFrame() {
        window.update()
        verify(waitForRendering(window.contentItem, 20000), "the window drew no frame")
    }

    function child(name, parent) {
        const found = findChild(parent ? parent : area, name)
        verify(found, "no item named " + name)
        return found
    }
    function click(item, button, x, y) {
        mouseClick(item, x === undefined ? item.width / 2 : x, y === undefined ? item.height / 2 : y,
                   button === undefined ? Qt.LeftButton : button)
        wait(20)
    }
    function tab(row) { return bar.itemAtIndex(row) }
    function role(row, name) { return backend.tabs.data(backend.tabs.index(row, 0), name) }
    function names() {
        const all = []
        for (let row = 0; row < backend.tabs.rowCount(); ++row)
            all.push(role(row, TabRole.Name))
        return all
    }
    function menuItem(menu, text) {
        const items = findAll(menu.contentItem, (o) => o.text === text && o.visible !== undefined && o.hasOwnProperty("triggered"))
        return items.length > 0 ? items[0] : null
    }
    function findAll(root, predicate) {
        const result = []
        const walk = (o) => {
            if (!o)
                return
            if (predicate(o))
                result.push(o)
            const kids = o.children || []
            let hasContent = false
            for (let i = 0; i < kids.length; ++i) {
                hasContent = hasContent || kids[i] === o.contentItem
                walk(kids[i])
            }
            if (o.contentItem && o.contentItem !== o && !hasContent)
                walk(o.contentItem)
        }
        walk(root)
        return result
    }
}
