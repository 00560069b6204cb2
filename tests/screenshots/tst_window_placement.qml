import QtQuick
import QtTest
import Qt.labs.settings
import "qrc:///"

// Under X11 (this folder runs under Xvfb, with no window manager: a maximised window keeps the
// size and place it asks for): the window's stored size and place come back inside the screen's
// available area, as after running at a smaller scale factor or on a screen no longer there.
TestCase {
    name: "WindowPlacement"
    when: windowShown

    property var window: null

    Settings { id: store }

    function cleanup() {
        if (window) window.destroy()
        window = null
        wait(0)
    }

    // Rows give the stored geometry and the one expected, from the available area `a`.
    function test_stored_geometry_fits_the_screen_data() {
        return [
            { tag: "larger than the screen", stored: a => [a.x, a.y, 2 * a.width, 2 * a.height],
              shown: a => [a.x, a.y, a.width, a.height] },
            { tag: "wider only, moved left", stored: a => [a.x + 100, a.y + 50, a.width + 300, 400],
              shown: a => [a.x, a.y + 50, a.width, 400] },
            { tag: "partly past the right and bottom edges", stored: a => [a.x + a.width - 100, a.y + a.height - 50, 600, 400],
              shown: a => [a.x + a.width - 600, a.y + a.height - 400, 600, 400] },
            { tag: "on no screen", stored: a => [a.x - 5000, a.y - 4000, 600, 400], shown: a => [a.x, a.y, 600, 400] },
            { tag: "inside the screen: as stored", stored: a => [a.x + 30, a.y + 40, 600, 400],
              shown: a => [a.x + 30, a.y + 40, 600, 400] },
        ]
    }
    function test_stored_geometry_fits_the_screen(data) {
        const area = { x: Screen.virtualX, y: Screen.virtualY,
                       width: Screen.desktopAvailableWidth, height: Screen.desktopAvailableHeight }
        const stored = data.stored(area)
        store.setValue("window_x", stored[0])
        store.setValue("window_y", stored[1])
        store.setValue("window_width", stored[2])
        store.setValue("window_height", stored[3])
        const component = Qt.createComponent("qrc:///main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        tryCompare(window, "visible", true)
        waitForRendering(window.contentItem)
        compare([window.x, window.y, window.width, window.height], data.shown(area))
        // Its content is laid out in that size: the top bar spans the window.
        compare(window.topBar.width, window.width)
    }
}
