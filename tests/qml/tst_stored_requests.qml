import QtQuick
import QtCore
import QtTest
import "qrc:/"
import Tarnwick.Models

// Stored requests and their open tabs through the real window: a request stored without a
// collection id still belongs to the collection that holds it, and a save that cannot be
// written leaves the stored request as the file has it.
SideBarTestCase {
    id: test
    name: "StoredRequests"

    readonly property var bar: win ? win.mainArea.tabbar : null

    function initTestCase() {
        openWindow()
    }

    function cleanupTestCase() {
        clearData()
        closeWindow()
    }

    function prepare() {
        testFiles.setConfigFolderWritable(true)
        clearData()
        if (backend.sidebar_tab !== SideBarPage.Collections) clickCentre(mustShow("sideBarTab0"))
        tryCompare(backend, "sidebar_tab", SideBarPage.Collections)
    }

    function cleanup() {
        testFiles.setConfigFolderWritable(true)
        for (const name of ["renameDialog", "unsavedDialog", "saveToCollectionDialog"]) {
            const popup = findChild(win.mainArea, name)
            if (popup && popup.opened) popup.close()
        }
        for (const name of ["renameRequestDialog", "deleteRequestDialog", "requestMenu"]) {
            const popup = findChild(sideBar, name)
            if (popup && popup.opened) popup.close()
        }
    }

    function area(name) {
        const found = findChild(win.mainArea, name)
        verify(found, "no item named " + name)
        return found
    }
    // Whether the tab at `row` shows its dot for unsaved changes.
    function modified(row) { return bar.itemAtIndex(row).modified }
    function tabShows(row, text) { return findVisible(bar.itemAtIndex(row), o => o.text === text) !== null }

    // The side bar's row named `name` (a collection or a request), once it is shown.
    function sideRow(name) {
        const tree = findChild(sideBar, "collectionsTree")
        const named = o => o.isRequest !== undefined && o.name === name
        tryVerify(() => findVisible(tree, named) !== null, 3000, "side bar row " + name)
        return findVisible(tree, named)
    }
    function clickSideRow(name, button) {
        const row = sideRow(name)
        mouseClick(row, 60, row.height / 2, button === undefined ? Qt.LeftButton : button)
    }
    function storedText() {
        return readFile(StandardPaths.writableLocation(StandardPaths.GenericConfigLocation) + "/tarnwick/collections.json")
    }

    function renameCurrentTab(name) {
        keySequence("Ctrl+R")
        const field = area("renameField")
        tryVerify(() => field.activeFocus)
        field.selectAll()
        typeText(name)
        keyClick(Qt.Key_Return)
        waitNoPopup()
        tryVerify(() => tabShows(bar.currentIndex, name))
    }
    function closeCurrentTabWith(buttonName) {
        keySequence(StandardKey.Close)
        const unsaved = area("unsavedDialog")
        tryVerify(() => unsaved.opened)
        clickCentre(area(buttonName))
        waitNoPopup()
    }

    function test_a_requests_stored_without_collection_id_belong_to_their_collection() {
        verify(testFiles.addStoredCollections(JSON.stringify({ schema_version: 1, collections: [{
            id: 41, name: "Stored", children: [], requests: [
                { id: 4101, name: "Null id", method: "GET", url: "http://127.0.0.1:1/a", collection_id: null },
                { id: 4102, name: "No id", method: "POST", url: "http://127.0.0.1:1/b" }] }] })))
        clickSideRow("Stored")
        clickSideRow("Null id")
        tryCompare(bar, "count", 1)

        // Renamed in the side bar: the open tab shows the new name, without changes.
        clickSideRow("Null id", Qt.RightButton)
        chooseMenuEntry("Rename")
        mustShow("nameDialogField")
        typeText("Renamed")
        keyClick(Qt.Key_Return)
        waitNoPopup()
        tryVerify(() => tabShows(0, "Renamed"), 3000, "the tab shows the new name")
        verify(!modified(0))

        // Saved after an edit: written in place, the ids stay unique, no collection is asked for.
        renameCurrentTab("Edited")
        verify(modified(0))
        keySequence(StandardKey.Save)
        verify(!modified(0))
        const save = findChild(win.mainArea, "saveToCollectionDialog")
        verify(!save || !save.opened, "no collection is asked for")
        const stored = JSON.parse(storedText()).workspaces[backend.current_workspace_index].collections
        compare(stored[stored.length - 1].requests.map(r => r.name), ["Edited", "No id"])

        // Deleted in the side bar: its open tab stays, modified.
        clickSideRow("No id")
        tryCompare(bar, "count", 2)
        verify(!modified(1))
        clickSideRow("No id", Qt.RightButton)
        chooseMenuEntry("Delete")
        clickCentre(mustShow("deleteDialogConfirm"))
        waitNoPopup()
        verify(modified(1))
    }

    function test_b_a_save_that_cannot_be_written_changes_nothing_stored() {
        backend.create_collection(backend.collections.index(-1, 0), "Kept")
        backend.create_collection_request(backend.collections.index(0, 0))
        backend.close_all_request_tabs()
        clickSideRow("Kept")
        clickSideRow("Untitled")
        tryCompare(bar, "currentIndex", 0)
        renameCurrentTab("Edited")

        testFiles.setConfigFolderWritable(false)
        keySequence(StandardKey.Save)
        verify(modified(0), "the tab keeps its changes")
        testFiles.setConfigFolderWritable(true)
        sideRow("Untitled")
        // A later save of something else does not write them.
        backend.create_collection(backend.collections.index(-1, 0), "Other")
        verify(storedText().indexOf("Other") >= 0)
        verify(storedText().indexOf("Edited") < 0, "the changes were not written")

        // Discarded, they are gone: the stored request opens as it was.
        closeCurrentTabWith("unsavedDiscardButton")
        compare(bar.count, 0)
        clickSideRow("Untitled")
        tryCompare(bar, "count", 1)
        verify(tabShows(0, "Untitled"))
        verify(!modified(0))

        // The save after a failed one writes them.
        renameCurrentTab("Edited")
        testFiles.setConfigFolderWritable(false)
        keySequence(StandardKey.Save)
        testFiles.setConfigFolderWritable(true)
        keySequence(StandardKey.Save)
        verify(!modified(0))
        sideRow("Edited")
        verify(storedText().indexOf("Edited") >= 0)

        // "Save Changes" on closing that cannot be written keeps the tab open with its changes.
        renameCurrentTab("Again")
        testFiles.setConfigFolderWritable(false)
        closeCurrentTabWith("unsavedSaveButton")
        compare(bar.count, 1)
        verify(modified(0))
        sideRow("Edited")
    }

    function test_c_adding_to_a_collection_that_cannot_be_written_stores_nothing() {
        backend.create_collection(backend.collections.index(-1, 0), "Target")
        keySequence(StandardKey.AddTab)
        tryCompare(bar, "count", 1)
        const url = area("urlField")
        tryVerify(() => url.activeFocus)
        typeText("http://127.0.0.1:1/new")
        verify(modified(0))

        testFiles.setConfigFolderWritable(false)
        keySequence(StandardKey.Save)
        const save = area("saveToCollectionDialog")
        tryVerify(() => save.opened)
        const target = o => o.name === "Target" && o.isRequest !== undefined
        tryVerify(() => findVisible(save.contentItem, target) !== null)
        clickCentre(findVisible(save.contentItem, target))
        area("saveToCollectionName").text = "Added"
        clickCentre(area("saveToCollectionSave"))
        tryVerify(() => !save.visible)
        testFiles.setConfigFolderWritable(true)

        // Nothing was stored: the collection shows no request, the tab is as it was.
        clickSideRow("Target")
        tryVerify(() => findVisible(findChild(sideBar, "collectionsTree"), o => o.objectName === "placeholderRow") !== null)
        verify(tabShows(0, "Untitled"))
        verify(modified(0))
        keySequence(StandardKey.Save)
        tryVerify(() => save.opened, 3000, "a collection is asked for again")
    }
}
