import QtQuick
import QtTest
import "qrc:/"
import Tarnwick.Models

// Saves that cannot be written are shown in the window's toast with the reason, once for a run
// of failures of a file; a save that succeeds starts a new run.
SideBarTestCase {
    id: test
    name: "SaveFailures"

    SignalSpy {
        id: failures
        target: backend
        signalName: "saveFailed"
    }

    function initTestCase() {
        openWindow()
    }

    function cleanupTestCase() {
        testFiles.setConfigFolderWritable(true)
        clearData()
        closeWindow()
    }

    function prepare() {
        testFiles.setConfigFolderWritable(true)
        clearData()
        if (backend.sidebar_tab !== SideBarPage.Collections) clickCentre(mustShow("sideBarTab0"))
        tryCompare(backend, "sidebar_tab", SideBarPage.Collections)
        failures.clear()
    }

    function cleanup() {
        testFiles.setConfigFolderWritable(true)
        mouseMove(win.contentItem, 5, 5)
    }

    // The toast's text once it is shown whole: opened, faded in, inside the window and not cut.
    function toastText() {
        const named = o => o.objectName === "toastMessage"
        tryVerify(() => findVisible(root(), named) !== null, 3000, "the toast is shown")
        const message = findVisible(root(), named)
        // The pointer on the toast keeps it open while it is looked at.
        mouseMove(message, 1, 1)
        const popupItem = message.parent.parent
        tryCompare(popupItem, "opacity", 1)
        const at = message.mapToItem(win.contentItem, 0, 0)
        verify(at.x >= 0 && at.y >= 0 && at.x + message.width <= win.width && at.y + message.height <= win.height,
               "the toast lies inside the window")
        verify(message.width > 0 && message.height > 0)
        verify(!message.truncated, "the whole message is drawn")
        return message.text
    }

    function toastClosed() {
        const named = o => o.objectName === "toastMessage"
        const message = findVisible(root(), named)
        if (!message) return
        mouseClick(message)  // a click closes it
        tryVerify(() => findVisible(root(), named) === null, 3000, "the toast closes")
    }

    function newCollection(name) {
        keySequence(StandardKey.New)
        mustShow("nameDialogField")
        typeText(name)
        keyClick(Qt.Key_Return)
        waitNoPopup()
        const tree = findChild(sideBar, "collectionsTree")
        tryVerify(() => findVisible(tree, o => o.isRequest !== undefined && o.name === name) !== null, 3000,
                  "side bar row " + name)
    }

    function test_collections_that_cannot_be_saved() {
        testFiles.setConfigFolderWritable(false)
        newCollection("First")
        tryCompare(failures, "count", 1)
        const text = toastText()
        verify(/^Failed to save collections: .*\/not-a-folder\/config: Not a directory$/.test(text), text)
        compare(failures.signalArguments[0][0], text)

        // More failed saves of the same run show nothing more.
        toastClosed()
        newCollection("Second")
        backend.rename_collection(backend.collections.index(0, 0), "Renamed")
        compare(failures.count, 1)
        verify(findVisible(root(), o => o.objectName === "toastMessage") === null, "no second toast")

        // A save that succeeds ends the run; the next failure is shown again.
        testFiles.setConfigFolderWritable(true)
        newCollection("Written")
        compare(failures.count, 1)
        testFiles.setConfigFolderWritable(false)
        newCollection("Third")
        tryCompare(failures, "count", 2)
        compare(toastText(), text)
    }

    function test_settings_that_cannot_be_saved() {
        testFiles.setConfigFolderWritable(false)
        const bar = win.topBar
        mouseClick(bar.settingsButton)
        const dialog = bar.settingsDialog
        tryCompare(dialog, "opened", true)
        const redirects = backend.get_follow_redirects()
        mouseClick(dialog.redirectsCheckBox)
        compare(backend.get_follow_redirects(), !redirects)
        tryCompare(failures, "count", 1)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "opened", false)
        const text = toastText()
        verify(/^Failed to save config: .*\/not-a-folder\/config: Not a directory$/.test(text), text)
        toastClosed()
        testFiles.setConfigFolderWritable(true)
        backend.set_follow_redirects(redirects)
        compare(failures.count, 1)
    }
}
