import QtQuick
import QtTest
import Tarnwick.Models
import "qrc:/"
import "../qml"

// Pictures of the side bar for review, in both themes: the collections tree with a row hovered,
// its menu, the delete prompt and a drag; the environments page empty and with a variables tab.
SideBarTestCase {
    name: "SideBarScreenshots"

    function initTestCase() { openWindow() }
    function cleanupTestCase() {
        clearData()
        if (backend.sidebar_tab !== SideBarPage.Collections) clickCentre(mustShow("sideBarTab0"))
        closeWindow()
        Theme.isDark = backend.get_theme() === 1
    }
    function prepare() {
        failOnWarning(/.*/)
        clearData()
    }

    function shoot(name) {
        waitForRendering(win.contentItem)
        wait(350)  // pop-up transitions
        verify(screenshots.save(win, name), name)
    }
    function showPage(page) {
        if (backend.sidebar_tab !== page) clickCentre(mustShow("sideBarTab" + page))
        tryCompare(backend, "sidebar_tab", page)
    }

    // The tree's row showing `name`, once it is made.
    function treeRow(name) {
        const tree = findChild(sideBar, "collectionsTree")
        const find = () => {
            for (let r = 0; r < tree.rows; ++r) {
                const item = tree.itemAtCell(Qt.point(0, r))
                if (item && item.name === name) return item
            }
            return null
        }
        tryVerify(() => find() !== null, 5000, "row " + name)
        waitForItemPolished(tree)
        return find()
    }
    function clickRow(name, button) {
        const r = treeRow(name)
        mouseClick(r, 60, r.height / 2, button === undefined ? Qt.LeftButton : button)
    }

    function test_collections() {
        showPage(SideBarPage.Collections)
        // "API" with "Admin" (holding "Ping") and the requests "List" and "Create"; "Empty".
        const top = backend.collections.index(-1, 0)
        backend.create_collection(top, "API")
        const api = backend.collections.index(0, 0)
        backend.create_collection(api, "Admin")
        for (const [parent, name, method] of [[api, "List", 0], [api, "Create", 1], [backend.collections.index(0, 0, api), "Ping", 2]]) {
            backend.create_collection_request(parent)
            const tabRow = backend.tabs.rowCount() - 1
            backend.rename_request_tab(tabRow, name)
            backend.set_request_method(tabRow, method)
            backend.save_request_tab(tabRow)
        }
        backend.create_collection(top, "Empty")
        backend.close_all_request_tabs()
        for (const name of ["API", "Admin", "Empty"]) clickRow(name)
        treeRow("Ping")
        clickRow("List")
        const hovered = treeRow("Admin")
        mouseMove(hovered, 60, hovered.height / 2)
        tryVerify(() => hovered.hovered)
        for (const dark of [true, false]) {
            Theme.isDark = dark
            shoot("sidebar_collections_" + (dark ? "dark" : "light") + ".png")
        }
        clickRow("API", Qt.RightButton)
        tryVerify(() => menuEntry("Delete") !== null)
        shoot("sidebar_collection_menu_light.png")
        chooseMenuEntry("Delete")
        mustShow("deleteDialogConfirm")
        shoot("sidebar_delete_dialog_light.png")
        clickCentre(shown("deleteDialogCancel"))
        tryVerify(() => shown("deleteDialogCancel") === null)

        Theme.isDark = true
        const source = treeRow("List")
        const start = source.mapToItem(win.contentItem, 60, source.height / 2)
        mousePress(win.contentItem, start.x, start.y)
        for (let i = 1; i <= 3; ++i) {
            mouseMove(win.contentItem, start.x + 2 * i, start.y + 8 * i)
            wait(20)
        }
        tryVerify(() => sideBar.activeDragProxy !== null, 2000, "drag started")
        const over = treeRow("Empty").mapToItem(win.contentItem, 80, 10)
        mouseMove(win.contentItem, over.x - 1, over.y)
        wait(30)
        mouseMove(win.contentItem, over.x, over.y)
        shoot("sidebar_drag_dark.png")
        keyClick(Qt.Key_Escape)
        mouseRelease(win.contentItem, over.x, over.y)
        tryVerify(() => sideBar.activeDragProxy === null)
    }

    function test_environments() {
        showPage(SideBarPage.Environments)
        for (const dark of [true, false]) {
            Theme.isDark = dark
            shoot("sidebar_environments_empty_" + (dark ? "dark" : "light") + ".png")
        }
        backend.create_environment("Development")
        backend.create_environment("Production: EU")
        const list = findChild(sideBar, "environmentsList")
        tryVerify(() => list.itemAtIndex(1) !== null, 5000, "both environment rows are made")
        const development = list.itemAtIndex(0)
        clickCentre(development)
        tryCompare(mustShow("environmentTitle"), "text", "Development")
        const tabRow = win.mainArea.tabbar.currentIndex
        backend.set_active_environment(tabRow)
        for (const [key, value] of [["host", "api.example.org"], ["token", "secret"]]) {
            backend.add_env_variable()
            const row = backend.environment_editor_variables_model.rowCount() - 1
            backend.update_env_variable_key(row, key)
            backend.update_env_variable_value(row, value)
        }
        const table = mustShow("variablesTable")
        tryVerify(() => table.rows === 2 && table.itemAtCell(Qt.point(2, 1)) !== null, 5000, "both variables shown")
        mouseClick(table.itemAtCell(Qt.point(1, 0)))
        mouseMove(list.itemAtIndex(1), 30, 10)
        for (const dark of [true, false]) {
            Theme.isDark = dark
            shoot("sidebar_environments_" + (dark ? "dark" : "light") + ".png")
        }
    }
}
