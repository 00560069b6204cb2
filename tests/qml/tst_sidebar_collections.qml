import QtQuick
import QtCore
import QtTest
import QtQuick.Dialogs
import "qrc:/"
import Qt.labs.settings
import Tarnwick.Models

// The side bar through the real window: its page buttons, the collections page with its tree,
// clicks, menus, dialogs, drag and drop, and import and export through the file dialogs.
SideBarTestCase {
    id: test
    name: "SideBarCollections"

    Settings { id: store }

    function initTestCase() {
        openWindow()
    }

    function cleanupTestCase() {
        clearData()
        closeWindow()
    }

    function prepare() {
        clearData()
        if (backend.sidebar_tab !== SideBarPage.Collections) clickCentre(mustShow("sideBarTab0"))
        tryCompare(backend, "sidebar_tab", SideBarPage.Collections)
    }

    function cleanup() {
        if (sideBar && sideBar.activeDragProxy) sideBar.cancelActiveDrag()
        for (const dialog of ["createCollectionDialog", "renameCollectionDialog", "renameRequestDialog",
                              "deleteCollectionDialog", "deleteRequestDialog", "moveCollectionDialog",
                              "collectionMenu", "requestMenu"]) {
            const popup = findChild(sideBar, dialog)
            if (popup && popup.opened) popup.close()
        }
    }

    // --- Tree helpers -------------------------------------------------------------------------

    function tree() { return findChild(sideBar, "collectionsTree") }

    // The rows the tree shows, top to bottom (row items kept for reuse are not among them).
    function rows() {
        const list = []
        const view = tree()
        for (let r = 0; r < view.rows; ++r) {
            const item = view.itemAtCell(Qt.point(0, r))
            if (item) list.push(item)
        }
        return list
    }

    // Each row as text: indent depth, then the method for requests, the name, or "(empty)".
    function rowTexts() {
        return rows().map(r => r.objectName === "placeholderRow" ? r.depth + " (empty)"
                             : r.depth + " " + (r.isRequest ? r.method + " " : "") + r.name)
    }

    function waitRows(expected) {
        tryVerify(() => JSON.stringify(rowTexts()) === JSON.stringify(expected), 3000,
                  "rows " + JSON.stringify(rowTexts()) + " should be " + JSON.stringify(expected))
    }

    // The row named `name`, once the tree has laid out its rows.
    function row(name) {
        waitForItemPolished(tree())
        tryVerify(() => rows().some(r => r.name === name), 3000, "row " + name)
        waitForItemPolished(tree())
        return rows().find(r => r.name === name)
    }

    function clickRow(name, button) {
        const r = row(name)
        mouseClick(r, 60, r.height / 2, button === undefined ? Qt.LeftButton : button)
    }

    function hoverRow(name) {
        const r = row(name)
        mouseMove(r, 60, r.height / 2)
        tryVerify(() => r.hovered)
        return r
    }

    function rowButton(name, buttonName) {
        const r = hoverRow(name)
        tryVerify(() => findChild(r, buttonName) !== null && findChild(r, buttonName).visible)
        waitForItemPolished(findChild(r, "rowContent"))
        return findChild(r, buttonName)
    }

    // A tree index of the backend's model: a path of rows from the root.
    function indexAt(path) {
        let index = backend.collections.index(path[0], 0)
        for (let i = 1; i < path.length; ++i) index = backend.collections.index(path[i], 0, index)
        return index
    }

    function nameAt(path) { return backend.collections.data(indexAt(path), TreeRole.Name) }

    // "API" with the requests "List" (GET) and "Create" (POST), and the child collection "Admin"
    // holding "Ping" (DELETE); then the empty collection "Empty".
    function makeTree() {
        backend.create_collection(backend.collections.index(-1, 0), "API")
        backend.create_collection(indexAt([0]), "Admin")
        backend.create_collection_request(indexAt([0]))
        backend.create_collection_request(indexAt([0]))
        backend.create_collection_request(indexAt([0, 0]))
        backend.rename_collection_request(indexAt([0, 1]), "List")
        backend.rename_collection_request(indexAt([0, 2]), "Create")
        backend.rename_collection_request(indexAt([0, 0, 0]), "Ping")
        backend.set_request_method(1, 1)
        backend.save_request_tab(1)
        backend.set_request_method(2, 2)
        backend.save_request_tab(2)
        backend.create_collection(backend.collections.index(-1, 0), "Empty")
        backend.close_all_request_tabs()
        waitRows(["0 API", "0 Empty"])
    }

    function expandAll() {
        clickRow("API")
        clickRow("Admin")
        clickRow("Empty")
        waitRows(["0 API", "1 Admin", "2 DELETE Ping", "1 GET List", "1 POST Create", "0 Empty", "1 (empty)"])
    }

    function tabNames() {
        const names = []
        for (let i = 0; i < backend.tabs.rowCount(); ++i) names.push(backend.tabs.data(backend.tabs.index(i, 0), TabRole.Name))
        return names
    }

    function currentTab() { return win.mainArea.tabbar ? win.mainArea.tabbar.currentIndex : -2 }

    // --- Page buttons -------------------------------------------------------------------------

    function test_page_buttons() {
        const collections = mustShow("sideBarTab0")
        const environments = mustShow("sideBarTab1")
        compare(collections.variant, 0)  // Primary
        compare(environments.variant, 1)  // SecondaryGrey
        compare(collections.tooltipText, "Collections")
        compare(environments.tooltipText, "Environments")
        verify(shown("collectionsPage"))

        clickCentre(environments)
        tryCompare(backend, "sidebar_tab", SideBarPage.Environments)
        compare(environments.variant, 0)
        compare(collections.variant, 1)
        compare(Number(store.value("ui/sidebar_tab")), SideBarPage.Environments)
        verify(mustShow("environmentsPage"))
        verify(!shown("collectionsPage"))

        // The page survives a restart of the window.
        closeWindow()
        backend.set_sidebar_tab(SideBarPage.Collections)
        openWindow()
        compare(backend.sidebar_tab, SideBarPage.Environments)
        verify(mustShow("environmentsPage"))

        clickCentre(mustShow("sideBarTab0"))
        tryCompare(backend, "sidebar_tab", SideBarPage.Collections)
        compare(Number(store.value("ui/sidebar_tab")), SideBarPage.Collections)
        store.sync()
        const stored = readFile(StandardPaths.writableLocation(StandardPaths.GenericConfigLocation) + "/tarnwick/Tarnwick.conf")
        verify(/\[ui\][^\[]*sidebar_tab=0/.test(stored), stored)
    }

    // --- Empty state, header and rows ---------------------------------------------------------

    function test_empty_state_and_header() {
        verify(mustShow("collectionsEmptyState"))
        verify(!shown("collectionsHeader"))
        const empty = shown("collectionsEmptyState")
        compare(findChild(empty, "emptyStateTitle").text, "No collections yet")
        compare(findChild(empty, "emptyStateHint").text, "Create a new collection or import one to get started")
        compare(findChild(empty, "emptyStateNewButton").text, "New Collection")
        compare(findChild(empty, "emptyStateImportButton").text, "Import")

        backend.create_collection(backend.collections.index(-1, 0), "First")
        verify(mustShow("collectionsHeader"))
        tryVerify(() => !shown("collectionsEmptyState"))
        const header = shown("collectionsHeader")
        compare(findChild(header, "sideBarNewButton").text, "New")
        compare(findChild(header, "sideBarImportButton").text, "Import")

        backend.delete_collection(indexAt([0]))
        verify(mustShow("collectionsEmptyState"))
        verify(!shown("collectionsHeader"))
    }

    function test_rows_follow_the_backend() {
        makeTree()
        expandAll()
        // 20 px of indent per level; the method in its colour; placeholders with their text.
        const r = rows()
        for (const item of r) {
            if (item.objectName === "treeRow")
                compare(findChild(item, "rowIndent").width, 20 * item.depth, item.name)
        }
        verify(Qt.colorEqual(findChild(row("List"), "rowMethod").color, Theme.methodColors["GET"]))
        verify(Qt.colorEqual(findChild(row("Ping"), "rowMethod").color, Theme.methodColors["DELETE"]))
        verify(!findChild(row("API"), "rowMethod").visible)
        verify(findChild(row("API"), "rowChevron").visible)
        compare(findChild(row("API"), "rowChevron").rotation, 0)
        const placeholder = r[r.length - 1]
        compare(placeholder.objectName, "placeholderRow")
        compare(placeholder.height, 60)
        verify(findVisible(placeholder, o => o.text === "Collection is empty"))

        // Changes made elsewhere show at once: a rename, a new request, a deletion.
        backend.rename_collection(indexAt([0]), "<b>API</b> & \"co\"")
        backend.create_collection_request(indexAt([1]))
        waitRows(["0 <b>API</b> & \"co\"", "1 Admin", "2 DELETE Ping", "1 GET List", "1 POST Create",
                  "0 Empty", "1 GET Untitled"])
        const renamed = findChild(row("<b>API</b> & \"co\""), "rowName")
        compare(renamed.textFormat, Text.PlainText)
        backend.delete_collection_request(indexAt([1, 0]))
        waitRows(["0 <b>API</b> & \"co\"", "1 Admin", "2 DELETE Ping", "1 GET List", "1 POST Create",
                  "0 Empty", "1 (empty)"])

        // A workspace switch resets the tree, collapsed.
        backend.create_workspace("Other")
        backend.set_current_workspace_index(1)
        tryVerify(() => shown("collectionsEmptyState"))
        backend.set_current_workspace_index(0)
        waitRows(["0 <b>API</b> & \"co\"", "0 Empty"])
    }

    // --- Clicks -------------------------------------------------------------------------------

    function test_clicks() {
        makeTree()
        clickRow("API")
        waitRows(["0 API", "1 Admin", "1 GET List", "1 POST Create", "0 Empty"])

        // A request opens in a tab that becomes current; a second click reuses the tab.
        clickRow("List")
        tryVerify(() => tabNames().length === 1)
        compare(tabNames(), ["List"])
        tryCompare(win.mainArea.tabbar, "currentIndex", 0)
        clickRow("Create")
        tryVerify(() => tabNames().length === 2)
        tryCompare(win.mainArea.tabbar, "currentIndex", 1)
        wait(500)  // no double click
        clickRow("List")
        tryCompare(win.mainArea.tabbar, "currentIndex", 0)
        compare(tabNames(), ["List", "Create"])

        // A double click on a request does no more than its first click.
        mouseDoubleClickSequence(row("Create"), 60, row("Create").height / 2)
        tryCompare(win.mainArea.tabbar, "currentIndex", 1)
        compare(tabNames(), ["List", "Create"])

        // A double click on a collapsed collection opens its tab and leaves it collapsed.
        wait(500)
        mouseDoubleClickSequence(row("Empty"), 60, row("Empty").height / 2)
        tryVerify(() => tabNames().length === 3)
        compare(tabNames()[2], "Empty")
        compare(backend.tabs.data(backend.tabs.index(2, 0), TabRole.TabTypeRole), TabKind.Collection)
        tryCompare(win.mainArea.tabbar, "currentIndex", 2)
        waitRows(["0 API", "1 Admin", "1 GET List", "1 POST Create", "0 Empty"])

        // An expanded one stays expanded; its open tab is reused.
        wait(500)
        mouseDoubleClickSequence(row("API"), 60, row("API").height / 2)
        tryVerify(() => tabNames().length === 4)
        waitRows(["0 API", "1 Admin", "1 GET List", "1 POST Create", "0 Empty"])
        wait(500)
        mouseDoubleClickSequence(row("Empty"), 60, row("Empty").height / 2)
        tryCompare(win.mainArea.tabbar, "currentIndex", 2)
        compare(tabNames().length, 4)

        // A click on a collection toggles it.
        wait(500)
        clickRow("API")
        waitRows(["0 API", "0 Empty"])
    }

    function test_plus_button_and_new_request() {
        makeTree()
        verify(!rows()[1].expanded)
        clickCentre(rowButton("Empty", "rowAddButton"))
        waitRows(["0 API", "0 Empty", "1 GET Untitled"])
        compare(tabNames(), ["Untitled"])
        tryCompare(win.mainArea.tabbar, "currentIndex", 0)

        // "New Request" from the menu of a collapsed collection does the same.
        clickRow("Empty")
        waitRows(["0 API", "0 Empty"])
        clickRow("Empty", Qt.RightButton)
        chooseMenuEntry("New Request")
        waitRows(["0 API", "0 Empty", "1 GET Untitled", "1 GET Untitled"])
        compare(tabNames(), ["Untitled", "Untitled"])
        tryCompare(win.mainArea.tabbar, "currentIndex", 1)
        compare(backend.collections.rowCount(indexAt([1])), 2)
    }

    // The pointer moved onto a row never hovered (one just made) and pressed at once: the press
    // meets what is drawn there. Left of the buttons a collection folds open and a request opens;
    // "+" and "⋯" sit at the row's right end from the start.
    function test_quick_click_on_a_new_row_data() {
        const add = r => r.width - 6 - r.height - 4 - r.height / 2
        const more = r => r.width - 6 - r.height / 2
        return [
            { tag: "collection at x 4", name: "Fresh", at: r => 4, rows: ["0 API", "0 Fresh", "1 (empty)"] },
            { tag: "collection at x 12", name: "Fresh", at: r => 12, rows: ["0 API", "0 Fresh", "1 (empty)"] },
            { tag: "collection at x 20", name: "Fresh", at: r => 20, rows: ["0 API", "0 Fresh", "1 (empty)"] },
            { tag: "collection on its chevron", name: "Fresh", at: r => r.mapFromItem(findChild(r, "rowChevron"), 6, 0).x,
              rows: ["0 API", "0 Fresh", "1 (empty)"] },
            { tag: "collection on its +", name: "Fresh", at: add, rows: ["0 API", "0 Fresh", "1 GET Untitled"], tabs: ["Untitled"] },
            { tag: "collection on its ⋯", name: "Fresh", at: more, rows: ["0 API", "0 Fresh"], menu: "collectionMenu" },
            { tag: "request at x 20", name: "List", at: r => 20, rows: ["0 API", "1 GET List", "0 Fresh"], tabs: ["List"] },
            { tag: "request on its ⋯", name: "List", at: more, rows: ["0 API", "1 GET List", "0 Fresh"], menu: "requestMenu" },
        ]
    }
    function test_quick_click_on_a_new_row(data) {
        mouseMove(win.contentItem, win.width - 10, win.height - 10)
        backend.create_collection(backend.collections.index(-1, 0), "API")
        backend.create_collection_request(indexAt([0]))
        backend.rename_collection_request(indexAt([0, 0]), "List")
        backend.save_request_tab(0)
        backend.close_all_request_tabs()
        if (data.name === "List")
            clickRow("API")
        mouseMove(win.contentItem, win.width - 10, win.height - 10)
        backend.create_collection(backend.collections.index(-1, 0), "Fresh")
        const before = data.name === "List" ? ["0 API", "1 GET List", "0 Fresh"] : ["0 API", "0 Fresh"]
        waitRows(before)
        const r = row(data.name)
        verify(!r.hovered)
        testPointer.quickClick(win, r.mapToItem(null, data.at(r), r.height / 2))
        if (data.menu) {
            tryVerify(() => openPopups().includes(data.menu), 3000, "the row's menu")
        } else {
            wait(100)
            compare(openPopups(), [])
        }
        waitRows(data.rows)
        compare(tabNames(), data.tabs ?? [])
        if (data.menu)
            return
        // The buttons shown by the hover are where they are drawn from now on.
        const shownRow = row(data.name)
        const moreButton = findChild(shownRow, "rowMoreButton")
        verify(moreButton && moreButton.visible)
        compare(moreButton.mapToItem(shownRow, moreButton.width, 0).x, shownRow.width - 6)
    }

    // The row under the pointer, and no other row, is hovered and draws its "+" and "⋯"
    // inside the view.
    function verifyOnlyHovered(target) {
        const view = tree()
        tryVerify(() => target.hovered, 3000, target.name + " is hovered at " + view.contentY)
        compare(rows().filter(r => r.hovered).map(r => r.name), [target.name])
        const drawn = (button) => button !== null && button.visible
        for (const r of rows()) {
            if (r !== target)
                verify(!drawn(findChild(r, "rowAddButton")) && !drawn(findChild(r, "rowMoreButton")),
                       r.name + " shows no buttons")
        }
        for (const buttonName of ["rowAddButton", "rowMoreButton"]) {
            tryVerify(() => drawn(findChild(target, buttonName)), 3000, buttonName + " of " + target.name)
            waitForItemPolished(findChild(target, "rowContent"))
            const button = findChild(target, buttonName)
            verify(drawn(button), buttonName + " of " + target.name + " stays")
            const corner = button.mapToItem(view, 0, 0)
            verify(button.width > 0 && button.height > 0
                   && corner.x >= 0 && corner.x + button.width <= view.width
                   && corner.y >= 0 && corner.y + button.height <= view.height,
                   buttonName + " of " + target.name + " inside the view: " + corner + " "
                   + button.width + "x" + button.height + " in " + view.width + "x" + view.height)
        }
    }

    // A tree taller than its view, scrolled to the start, the middle and the end: the pointer
    // over a row hovers that row alone, also after the wheel moves the rows under a still
    // pointer, and the hovered row's "+" adds a request to that collection and no other.
    function test_hover_in_a_scrolled_tree_data() {
        return [
            { tag: "start", at: 0, pick: 1, wheel: -120 },
            { tag: "middle", at: 0.5, pick: 0.5, wheel: -120 },
            { tag: "end", at: 1, pick: -2, wheel: 120 }
        ]
    }

    function test_hover_in_a_scrolled_tree(data) {
        const count = 60
        const names = []
        for (let i = 0; i < count; ++i) {
            names.push("C" + (i < 10 ? "0" : "") + i)
            backend.create_collection(backend.collections.index(-1, 0), names[i])
        }
        const view = tree()
        tryVerify(() => view.rows === count && view.contentHeight > 2 * view.height, 3000,
                  "a tree taller than its view: " + view.contentHeight + " > 2 * " + view.height)
        view.contentY = Math.round(data.at * (view.contentHeight - view.height))
        waitForItemPolished(view)
        // Rows wholly in the view, top to bottom; the row items are reused for them.
        const inView = () => rows().filter(r => r.y >= view.contentY && r.y + r.height <= view.contentY + view.height)
                                   .sort((a, b) => a.y - b.y)
        tryVerify(() => inView().length > 10, 3000, "rows drawn at " + view.contentY)
        const drawn = inView()
        let target = drawn[data.pick < 0 ? drawn.length + data.pick
                           : data.pick < 1 ? Math.floor(drawn.length * data.pick) : data.pick]
        mouseMove(target, 60, target.height / 2)
        verifyOnlyHovered(target)

        // One wheel step with the pointer still: the row now under it is the hovered one.
        const pointer = target.mapToItem(view, 60, target.height / 2)
        const before = view.contentY
        mouseWheel(view, pointer.x, pointer.y, 0, data.wheel)
        tryVerify(() => view.contentY !== before, 3000, "scrolled by the wheel")
        // The window tells the hover handler about the moved rows when it next draws.
        waitForRendering(view)
        const under = () => rows().find(r => r.y <= view.contentY + pointer.y
                                             && view.contentY + pointer.y < r.y + r.height)
        tryVerify(() => under() !== undefined && under().name !== target.name, 3000, "another row under the pointer")
        target = under()
        verifyOnlyHovered(target)

        // An empty collection holds its placeholder row: requests are counted by their role.
        const requestsIn = (i) => {
            const parent = indexAt([i])
            let found = 0
            for (let r = 0; r < backend.collections.rowCount(parent); ++r)
                found += backend.collections.data(backend.collections.index(r, 0, parent), TreeRole.IsRequest) === true ? 1 : 0
            return found
        }
        const position = names.indexOf(target.name)
        clickCentre(findChild(target, "rowAddButton"))
        tryVerify(() => requestsIn(position) === 1, 3000, "a request in " + names[position])
        for (let i = 0; i < count; ++i) {
            if (i !== position) compare(requestsIn(i), 0, names[i] + " got nothing")
        }
        compare(tabNames(), ["Untitled"])
    }

    // A double click that begins on a hover button is the button's alone, also when the hand
    // drifts off the button between the clicks: the row beneath neither toggles nor opens its
    // collection tab.
    function test_double_click_on_a_row_button_data() {
        return [
            { tag: "plus, drifting onto the row", button: "rowAddButton", drift: -3, rows: ["0 API", "0 Empty", "1 GET Untitled"], tabs: ["Untitled"] },
            { tag: "more", button: "rowMoreButton", drift: 0, rows: ["0 API", "0 Empty"], tabs: [] },
            { tag: "more, drifting onto the row", button: "rowMoreButton", drift: -3, rows: ["0 API", "0 Empty"], tabs: [] }
        ]
    }

    function test_double_click_on_a_row_button(data) {
        makeTree()
        const button = rowButton("Empty", data.button)
        const first = button.mapToItem(win.contentItem, 1, button.height / 2)
        testPointer.doubleClick(win, first, Qt.point(first.x + data.drift, first.y))
        waitRows(data.rows)
        wait(100)
        waitRows(data.rows)
        compare(tabNames(), data.tabs)
        compare(currentTab(), data.tabs.length - 1)
    }

    // --- Menus --------------------------------------------------------------------------------

    function test_menus() {
        makeTree()
        clickRow("API")
        clickRow("API", Qt.RightButton)
        tryVerify(() => menuEntry("Delete") !== null)
        const menu = findChild(sideBar, "collectionMenu")
        compare(menu.popupWidth, 156)
        compare(menuTexts(), ["New Request", "New Folder", "Rename", "Duplicate", "Export", "Delete"])
        menu.close()
        waitNoPopup()

        // The more button opens the request menu.
        clickCentre(rowButton("List", "rowMoreButton"))
        tryVerify(() => menuEntry("Duplicate") !== null)
        compare(findChild(sideBar, "requestMenu").popupWidth, 120)
        compare(menuTexts(), ["Rename", "Duplicate", "Delete"])
        chooseMenuEntry("Duplicate")
        waitRows(["0 API", "1 Admin", "1 GET List", "1 POST Create", "1 GET List (Copy)", "0 Empty"])

        // "Duplicate" on a collection.
        clickRow("Admin", Qt.RightButton)
        chooseMenuEntry("Duplicate")
        waitRows(["0 API", "1 Admin", "1 Admin (Copy)", "1 GET List", "1 POST Create", "1 GET List (Copy)", "0 Empty"])

        // A second workspace brings "Move to Workspace".
        backend.create_workspace("Second")
        tryCompare(sideBar, "workspaceCount", 2)
        clickRow("Empty", Qt.RightButton)
        tryVerify(() => menuEntry("Delete") !== null)
        compare(menuTexts(), ["New Request", "New Folder", "Rename", "Duplicate", "Export", "Move to Workspace", "Delete"])
        findChild(sideBar, "collectionMenu").close()
        waitNoPopup()
    }

    function test_move_dialog_data() {
        return [
            { tag: "current first", workspaces: 3, current: 0, opensOn: 1 },
            { tag: "current second", workspaces: 3, current: 1, opensOn: 0 },
            { tag: "two", workspaces: 2, current: 0, opensOn: 1 },
        ]
    }
    function test_move_dialog(data) {
        for (let i = 1; i < data.workspaces; ++i) backend.create_workspace("W" + i)
        backend.set_current_workspace_index(data.current)
        backend.create_collection(backend.collections.index(-1, 0), "Moving")
        backend.create_collection(backend.collections.index(-1, 0), "Staying")
        clickRow("Moving", Qt.RightButton)
        chooseMenuEntry("Move to Workspace")
        const title = mustShow("moveDialogTitle")
        compare(title.text, "Move \"Moving\"")
        compare(shown("moveDialogMessage").text,
                "Move this collection to another workspace. It will appear there as a top-level collection.")
        const box = shown("moveDialogWorkspaces")
        compare(box.currentIndex, data.opensOn)
        compare(box.popupWidth, 220)
        compare(findChild(sideBar, "moveCollectionDialog").width, 480)
        verify(!shown("moveDialogConfirm").disabled)
        tryVerify(() => String(openPopups()) === "moveCollectionDialog", 3000, "open: " + openPopups())
        clickCentre(shown("moveDialogConfirm"))
        waitNoPopup()
        waitRows(["0 Staying"])
        backend.set_current_workspace_index(data.opensOn)
        waitRows(["0 Moving"])
    }

    // --- Dialogs ------------------------------------------------------------------------------

    function test_create_collection_dialog() {
        clickCentre(findChild(mustShow("collectionsEmptyState"), "emptyStateNewButton"))
        const field = mustShow("nameDialogField")
        compare(shown("nameDialogTitle").text, "Create Collection")
        compare(field.placeholderText, "Collection Name")
        tryVerify(() => field.activeFocus)
        // Empty: "Save" is disabled and refuses clicks and Enter.
        const save = shown("nameDialogSave")
        verify(save.disabled)
        keyClick(Qt.Key_Return)
        clickCentre(save)
        verify(shown("nameDialogField"))
        compare(backend.collections.rowCount(), 0)
        // The name is kept as typed, blanks and all.
        clickCentre(field)
        typeText(" My API ")
        verify(!save.disabled)
        keyClick(Qt.Key_Return)
        waitNoPopup()
        waitRows(["0  My API "])

        // The shortcut opens the same dialog; "New Folder" opens it under a collection.
        keySequence(StandardKey.New)
        compare(mustShow("nameDialogTitle").text, "Create Collection")
        compare(shown("nameDialogField").text, "")
        typeText("Top")
        clickCentre(shown("nameDialogSave"))
        waitNoPopup()
        waitRows(["0  My API ", "0 Top"])
        clickRow("Top", Qt.RightButton)
        chooseMenuEntry("New Folder")
        mustShow("nameDialogField")
        typeText("Inner")
        keyClick(Qt.Key_Enter)
        waitNoPopup()
        compare(nameAt([1, 0]), "Inner")

        // Escape closes without a change, and the next opening starts empty.
        keySequence(StandardKey.New)
        mustShow("nameDialogField")
        typeText("Dropped")
        keyClick(Qt.Key_Escape)
        waitNoPopup()
        compare(backend.collections.rowCount(), 2)
        keySequence(StandardKey.New)
        compare(mustShow("nameDialogField").text, "")
        keyClick(Qt.Key_Escape)
        waitNoPopup()
    }

    function test_rename_dialogs() {
        makeTree()
        clickRow("API")
        clickRow("API", Qt.RightButton)
        chooseMenuEntry("Rename")
        const field = mustShow("nameDialogField")
        compare(shown("nameDialogTitle").text, "Rename Collection")
        compare(field.placeholderText, "Collection Name")
        compare(field.text, "API")
        compare(field.selectedText, "API")
        keyClick(Qt.Key_Backspace)
        verify(shown("nameDialogSave").disabled)
        keyClick(Qt.Key_Return)
        verify(shown("nameDialogField"))
        typeText("a/b ")
        keyClick(Qt.Key_Return)
        waitNoPopup()
        compare(nameAt([0]), "a/b ")

        clickRow("Create", Qt.RightButton)
        chooseMenuEntry("Rename")
        mustShow("nameDialogField")
        compare(shown("nameDialogTitle").text, "Rename Request")
        compare(shown("nameDialogField").placeholderText, "Request Name")
        compare(shown("nameDialogField").text, "Create")
        typeText("Make it")
        clickCentre(shown("nameDialogSave"))
        waitNoPopup()
        compare(nameAt([0, 2]), "Make it")
    }

    function test_delete_dialogs() {
        makeTree()
        clickRow("API")
        backend.open_collection_request_tab(indexAt([0, 1]))
        clickRow("List", Qt.RightButton)
        chooseMenuEntry("Delete")
        compare(mustShow("deleteDialogTitle").text, "Delete \"List\"?")
        compare(shown("deleteDialogMessage").text, "Are you sure you want to permanently delete this request?")
        compare(findChild(sideBar, "deleteRequestDialog").width, 480)
        tryVerify(() => String(openPopups()) === "deleteRequestDialog", 3000, "open: " + openPopups())
        clickCentre(shown("deleteDialogCancel"))
        waitNoPopup()
        compare(backend.collections.rowCount(indexAt([0])), 3)

        clickRow("List", Qt.RightButton)
        chooseMenuEntry("Delete")
        clickCentre(mustShow("deleteDialogConfirm"))
        waitNoPopup()
        waitRows(["0 API", "1 Admin", "1 POST Create", "0 Empty"])
        compare(backend.tabs.data(backend.tabs.index(0, 0), TabRole.IsModified), true)  // its tab stays, modified

        clickRow("API", Qt.RightButton)
        chooseMenuEntry("Delete")
        compare(mustShow("deleteDialogTitle").text, "Delete \"API\"?")
        compare(shown("deleteDialogMessage").text, "Are you sure you want to permanently delete this collection?")
        clickCentre(shown("deleteDialogConfirm"))
        waitNoPopup()
        waitRows(["0 Empty"])
    }

    // --- Drag and drop ------------------------------------------------------------------------

    // Presses on a row at `grab` (the middle of its name by default) and moves down (or up with
    // `dir` -1) past the drag threshold.
    function startDrag(name, dir) {
        const source = row(name)
        const grab = Qt.point(60, source.height / 2)
        const start = source.mapToItem(win.contentItem, grab.x, grab.y)
        const step = dir === undefined ? 1 : dir
        mousePress(win.contentItem, start.x, start.y)
        let at = start
        for (let i = 1; i <= 3; ++i) {
            at = Qt.point(start.x + 2 * i, start.y + 8 * i * step)
            mouseMove(win.contentItem, at.x, at.y)
            wait(20)
        }
        tryVerify(() => sideBar.activeDragProxy !== null, 2000, "drag started")
        return { at: at, grab: grab }
    }

    // Moves the pointer to (x, y) of `item`, letting the drop areas see the position before the
    // next event.
    function moveDragTo(drag, item, x, y) {
        const p = item.mapToItem(win.contentItem, x, y)
        mouseMove(win.contentItem, p.x - 1, p.y)
        wait(30)
        drag.at = p
        mouseMove(win.contentItem, p.x, p.y)
        wait(30)
    }

    function endDrag(drag) {
        mouseRelease(win.contentItem, drag.at.x, drag.at.y)
        tryVerify(() => sideBar.activeDragProxy === null)
    }

    // Drags a row over each of the `to` rows in turn and drops it on the last.
    function dragRow(name, to) {
        const drag = startDrag(name)
        for (const target of to) moveDragTo(drag, target, 80, target.height / 2)
        endDrag(drag)
    }

    function test_drag_and_drop() {
        makeTree()
        expandAll()
        const before = ["0 API", "1 Admin", "2 DELETE Ping", "1 GET List", "1 POST Create", "0 Empty", "1 (empty)"]

        // A request onto another request: refused, nothing moves.
        dragRow("List", [row("Create")])
        waitRows(before)

        // A request onto a collection moves it there; the placeholder goes.
        dragRow("List", [row("Empty")])
        waitRows(["0 API", "1 Admin", "2 DELETE Ping", "1 POST Create", "0 Empty", "1 GET List"])

        // A top-level collection onto its own row: nothing changes.
        dragRow("Empty", [row("Empty")])
        waitRows(["0 API", "1 Admin", "2 DELETE Ping", "1 POST Create", "0 Empty", "1 GET List"])

        // A nested collection onto its own row goes to the top level.
        dragRow("Admin", [row("Admin")])
        waitRows(["0 API", "1 POST Create", "0 Empty", "1 GET List", "0 Admin"])

        // A collection onto another collection becomes its last child.
        dragRow("Admin", [row("Empty")])
        tryVerify(() => backend.collections.rowCount() === 2)
        compare(nameAt([1, 0]), "Admin")

        // A collection released below the last row goes to the top level.
        const drag = startDrag("Admin")
        const tail = rows()[rows().length - 1]
        moveDragTo(drag, tail, 60, tail.height + 20)
        verify(findChild(sideBar, "rootDropArea").holdsDrag)
        endDrag(drag)
        tryVerify(() => backend.collections.rowCount() === 3)
        compare(nameAt([2]), "Admin")
    }

    // A drop goes to the row under the pointer, however near its edge, and the dragged copy
    // keeps the place where the row was taken.
    function test_drop_goes_to_the_row_under_the_pointer_data() {
        return [
            { tag: "down, just inside the top", source: "Ping", dir: 1, target: "Empty", y: 3, into: [1, 0] },
            { tag: "up, in the lower half", source: "Create", dir: -1, target: "Admin", y: -3, into: [0, 0, 1] }
        ]
    }

    function test_drop_goes_to_the_row_under_the_pointer(data) {
        makeTree()
        expandAll()
        const drag = startDrag(data.source, data.dir)
        const target = row(data.target)
        moveDragTo(drag, target, 80, data.y < 0 ? target.height + data.y : data.y)
        const copy = findChild(sideBar.activeDragProxy, "dragCopy")
        const corner = copy.mapToItem(win.contentItem, 0, 0)
        fuzzyCompare(corner.x, drag.at.x - drag.grab.x, 1)
        fuzzyCompare(corner.y, drag.at.y - drag.grab.y, 1)
        verify(target.holdsDrop, data.target + " holds the drag")
        endDrag(drag)
        tryVerify(() => nameAt(data.into) === data.source, 3000, data.source + " dropped into " + data.target)
    }

    function test_escape_cancels_a_drag() {
        makeTree()
        expandAll()
        const before = rowTexts()
        const drag = startDrag("List")
        moveDragTo(drag, row("Empty"), 80, 10)
        const proxy = sideBar.activeDragProxy
        verify(proxy.parent === win.globalDragOverlay)
        verify(findChild(proxy, "dragCopy").visible)
        verify(row("Empty").holdsDrop)
        keyClick(Qt.Key_Escape)
        tryVerify(() => sideBar.activeDragProxy === null)
        verify(proxy.parent !== win.globalDragOverlay)
        verify(!findChild(proxy, "dragCopy"))
        mouseRelease(win.contentItem, drag.at.x, drag.at.y)
        wait(50)
        compare(rowTexts(), before)
        compare(backend.collections.rowCount(indexAt([1])), 1)
    }

    // --- Import and export --------------------------------------------------------------------

    function exportDialog() { return findChild(sideBar, "collectionExportDialog") }

    function homePath() { return String(StandardPaths.writableLocation(StandardPaths.HomeLocation)) }

    function proposedFile() { return decodeURIComponent(String(exportDialog().selectedFile)) }

    function test_export_file_names_data() {
        return [
            { tag: "slashes and colons", name: " a/b:c ", file: "a_b_c.postman_collection.json" },
            { tag: "blanks only", name: "   ", file: "collection.postman_collection.json" },
            { tag: "hash", name: "API #2", file: "API #2.postman_collection.json" },
            { tag: "every refused character", name: "x\\y*z?\"<>|", file: "x_y_z_____.postman_collection.json" },
            // A name typed over the proposal is written as typed, the default suffix added when
            // it has none, also in a folder gone to with Ctrl+L.
            { tag: "typed name", name: "API", file: "API.postman_collection.json", typed: "mine #1 50%.json" },
            { tag: "typed name without a suffix", name: "API", file: "API.postman_collection.json", typed: "draft?2 #3",
              saved: "draft?2 #3.json" },
            { tag: "typed name in a folder gone to with Ctrl+L", name: "API", file: "API.postman_collection.json",
              typed: "mine", saved: "mine.json",
              folder: String(StandardPaths.writableLocation(StandardPaths.GenericConfigLocation)) },
        ]
    }
    function test_export_file_names(data) {
        backend.create_collection(backend.collections.index(-1, 0), data.name)
        compare(sideBar.sanitizedExportFileName(data.name) + ".postman_collection.json", data.file)
        waitRows(["0 " + data.name])
        const r = rows()[0]
        mouseClick(r, 60, r.height / 2, Qt.RightButton)
        chooseMenuEntry("Export")
        tryVerify(() => exportDialog().visible)
        compare(exportDialog().title, "Export Collection")
        compare(proposedFile(), homePath() + "/" + data.file)
        if (data.typed)
            acceptFileDialogWithTypedName(data.typed, data.folder)
        else
            exportDialog().accept()
        tryVerify(() => !exportDialog().visible)
        tryCompare(toastOf(), "message", "Collection exported successfully", 5000)
        const written = JSON.parse(readFile((data.folder || homePath()) + "/" + encodeURIComponent(data.saved || data.typed || data.file)))
        compare(written.info.name, data.name)
        exportDialog().currentFolder = homePath()
    }

    function toastOf() { return win.toast }

    // The side bar makes it when first opened; the tests set its file before.
    function importDialog() { return sideBar.importDialog() }

    function workspacesFile() {
        return readFile(StandardPaths.writableLocation(StandardPaths.GenericConfigLocation) + "/tarnwick/collections.json")
    }

    // Chooses `file` (in the test data) in the import dialog opened by `button`.
    function importThrough(button, file) {
        importDialog().selectedFile = Qt.resolvedUrl("../data/io/" + file)
        clickCentre(button)
        tryVerify(() => importDialog().visible)
        importDialog().accept()
        tryVerify(() => !importDialog().visible)
    }

    function test_import() {
        const dialog = importDialog()
        compare(dialog.title, "Please choose file(s) to import")
        compare(dialog.fileMode, FileDialog.OpenFile)
        compare(dialog.nameFilters, ["JSON files (*.json)"])
        verify(dialog.options & FileDialog.ReadOnly)
        compare(String(dialog.currentFolder), homePath())

        importThrough(findChild(mustShow("collectionsEmptyState"), "emptyStateImportButton"),
                      "postman_yaak_params.postman_collection.json")
        tryCompare(win.toast, "message", "Collection imported successfully")
        compare(win.toast.type, "success")
        waitRows(["0 New Collection"])
        const saved = workspacesFile()
        verify(saved.indexOf("New Collection") >= 0)

        // Failed imports add nothing and write nothing; the toast shows the reason.
        importThrough(findChild(mustShow("collectionsHeader"), "sideBarImportButton"),
                      "postman_v200_newman_bom.postman_collection.json")
        tryVerify(() => win.toast.type === "error")
        verify(/^Failed to import collection ".*postman_v200_newman_bom.postman_collection.json": Unknown schema$/
               .test(win.toast.message), win.toast.message)
        importThrough(findChild(mustShow("collectionsHeader"), "sideBarImportButton"), "SOURCES.md")
        tryVerify(() => win.toast.message.startsWith("Failed to import collection: failed to parse schema file: "),
                  3000, win.toast.message)
        waitRows(["0 New Collection"])
        compare(workspacesFile(), saved)

        // A cancelled dialog imports nothing: imports report in the order they were asked for,
        // so the good file imported after it is the one and only result.
        importSpy.clear()
        clickCentre(findChild(mustShow("collectionsHeader"), "sideBarImportButton"))
        tryVerify(() => dialog.visible)
        dialog.reject()
        tryVerify(() => !dialog.visible)
        importThrough(findChild(mustShow("collectionsHeader"), "sideBarImportButton"),
                      "postman_yaak_params.postman_collection.json")
        tryVerify(() => importSpy.count > 0 && importSpy.signalArguments[importSpy.count - 1][1]
                        === "Collection imported successfully", 5000, "the good file's result")
        compare(importSpy.count, 1)
        compare(importSpy.signalArguments[0][0], true)
        waitRows(["0 New Collection", "0 New Collection"])
    }

    // An import that left a part out (here a GraphQL body) says how many, and where to read more,
    // in a toast drawn whole.
    function test_import_that_left_parts_out() {
        importThrough(findChild(mustShow("collectionsEmptyState"), "emptyStateImportButton"),
                      "postman_codegen_basicCollection.postman_collection.json")
        const expected = "Collection imported with 1 warning: some parts were left out or changed. See the log for details."
        tryCompare(win.toast, "message", expected)
        compare(win.toast.type, "success")
        const message = mustShow("toastMessage")
        mouseMove(message, 1, 1)  // the pointer on the toast keeps it open
        tryCompare(message.parent.parent, "opacity", 1)
        const at = message.mapToItem(win.contentItem, 0, 0)
        verify(at.x >= 0 && at.y >= 0 && at.x + message.width <= win.width && at.y + message.height <= win.height,
               "the toast lies inside the window")
        verify(!message.truncated, "the whole message is drawn")
        compare(message.text, expected)
        mouseClick(message)
        waitRows(["0 Basic Collection"])
    }

    SignalSpy {
        id: importSpy
        target: backend
        signalName: "collectionImportFinished"
    }
}
