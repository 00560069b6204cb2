import QtQuick
import QtQuick.Controls.Basic
import QtCore
import QtTest
import "qrc:///"
import Tarnwick.Models

// A collection tab in the real window: its header follows renames, its authorization is
// stored at once without marking the tab, closing never asks, and deleting the collection
// closes the tab. Also: the response viewers' wrap choice starts afresh after such a tab.
TestCase {
    id: test
    name: "CollectionTab"
    when: windowShown

    property var window: null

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
        for (let r = backend.collections.rowCount() - 1; r >= 0; --r)
            backend.delete_collection(backend.collections.index(r, 0))
    }

    function find(name) {
        return findIn(name, window.contentItem.parent)  // the pop-ups' layer too
    }

    function findIn(name, item) {
        if (!item) return null
        if (item.objectName === name && item.visible) return item
        const kids = item.children || []
        let contentIsChild = false
        for (let i = 0; i < kids.length; ++i) {
            contentIsChild = contentIsChild || kids[i] === item.contentItem
            const found = findIn(name, kids[i])
            if (found) return found
        }
        if (item.contentItem && item.contentItem !== item && !contentIsChild)
            return findIn(name, item.contentItem)
        return null
    }

    function readFile(path) {
        const xhr = new XMLHttpRequest()
        xhr.open("GET", "file://" + path, false)
        xhr.send()
        return xhr.responseText
    }

    function collectionsFile() {
        return readFile(String(StandardPaths.writableLocation(StandardPaths.GenericConfigLocation)).replace("file://", "")
                        + "/tarnwick/collections.json")
    }

    function collectionIndex(name) {
        for (let r = 0; r < backend.collections.rowCount(); ++r) {
            const index = backend.collections.index(r, 0)
            if (backend.collections.data(index, TreeRole.Name) === name)
                return index
        }
        return null
    }

    // Creates a collection and shows it in a tab; returns the tab's row.
    function openCollection(name) {
        backend.create_collection(backend.collections.index(-1, -1), name)
        const index = collectionIndex(name)
        verify(index)
        const row = backend.open_collection_tab(index)
        window.mainArea.tabbar.currentIndex = row
        tryVerify(() => find("collectionName") !== null)
        return row
    }

    function tabRole(row, role) { return backend.tabs.data(backend.tabs.index(row, 0), role) }

    function test_header_follows_renames() {
        const row = openCollection("Alpha")
        compare(find("collectionName").text, "Alpha")

        // Through the tab's rename dialog.
        keySequence("Ctrl+R")
        tryVerify(() => find("renameField") !== null && find("renameField").activeFocus)
        const field = find("renameField")
        field.selectAll()
        keyClick(Qt.Key_B); keyClick(Qt.Key_E); keyClick(Qt.Key_T); keyClick(Qt.Key_A)
        keyClick(Qt.Key_Return)
        tryCompare(find("collectionName"), "text", "beta")
        verify(collectionIndex("beta"), "the side bar's tree row follows")

        // Through the side bar's rename of the collection.
        backend.rename_collection(collectionIndex("beta"), "Gamma")
        compare(find("collectionName").text, "Gamma")
        compare(tabRole(row, TabRole.IsModified), false)
    }

    function test_basic_authorization_is_stored_at_once() {
        const row = openCollection("Secured")
        const combo = find("authTypeCombo")
        verify(combo)
        combo.forceActiveFocus()
        keyClick(Qt.Key_Down)
        compare(tabRole(row, TabRole.AuthType), AuthType.Basic)
        const user = find("usernameField")
        tryVerify(() => user !== null && user.visible)
        mouseClick(user)
        keyClick(Qt.Key_M); keyClick(Qt.Key_E)
        compare(tabRole(row, TabRole.AuthBasicUsername), "me")
        compare(tabRole(row, TabRole.IsModified), false, "the tab stays unmodified")
        tryVerify(() => /"Secured"/.test(collectionsFile()) && /"me"/.test(collectionsFile()))

        // A modified request tab asks before it closes: the prompt is found while it is open.
        backend.open_request_tab()
        const request = backend.tabs.rowCount() - 1
        backend.set_request_url(request, "http://127.0.0.1:9/changed")
        compare(tabRole(request, TabRole.IsModified), true)
        window.mainArea.tabbar.currentIndex = request
        tryCompare(window.mainArea.tabbar, "currentIndex", request)
        keySequence(StandardKey.Close)
        const prompt = () => findChild(window.mainArea, "unsavedDialog")
        tryVerify(() => prompt() !== null && prompt().opened, 3000, "the prompt opens")
        mouseClick(findChild(prompt(), "unsavedDiscardButton"))
        tryVerify(() => !prompt().visible && backend.tabs.rowCount() === 1, 3000, "discarded and closed")

        // Closing the collection tab never asks.
        window.mainArea.tabbar.currentIndex = row
        tryCompare(window.mainArea.tabbar, "currentIndex", row)
        keySequence(StandardKey.Close)
        tryVerify(() => backend.tabs.rowCount() === 0)
        waitForRendering(window.contentItem)
        verify(!prompt().opened && !prompt().visible, "no prompt")
    }

    function test_deleting_the_collection_closes_its_tab() {
        keySequence(StandardKey.AddTab)
        const row = openCollection("Doomed")
        compare(backend.tabs.rowCount(), 2)
        backend.delete_collection(collectionIndex("Doomed"))
        compare(backend.tabs.rowCount(), 1)
        compare(tabRole(0, TabRole.TabTypeRole), TabKind.Request)
        tryVerify(() => find("requestTab") !== null)
    }

    function test_wrap_choice_resets_after_a_collection_tab() {
        keySequence(StandardKey.AddTab)
        tryVerify(() => find("requestTab") !== null)
        find("requestTab").wrapResponseLines = true
        openCollection("Between")
        window.mainArea.tabbar.currentIndex = 0
        tryVerify(() => find("requestTab") !== null)
        compare(find("requestTab").wrapResponseLines, false)
    }
}
