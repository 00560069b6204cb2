import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import QtTest
import "ProgramWarnings.js" as ProgramWarnings

// A test case that drives the real window (qrc:///main.qml) with the real backend: it makes the
// window, finds what it shows (pop-ups included) and clicks and types into it like a user.
TestCase {
    id: test

    property var win: null
    readonly property var sideBar: win ? win.sideBar : null

    when: windowShown

    function openWindow() {
        const component = Qt.createComponent("qrc:///main.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
        win.visibility = Window.Windowed
        win.width = 1280
        win.height = 800
        win.visible = true
        win.requestActivate()
        tryVerify(() => win.active)
        waitForRendering(win.contentItem)
    }

    // No warning may come from the program's own QML.
    // Each test then starts with what `prepare` sets up.
    function init() {
        failOnWarning(ProgramWarnings.pattern())
        test.prepare()
    }
    function prepare() {}

    function closeWindow() {
        if (!win) return
        win.destroy()
        win = null
        wait(0)
    }

    // Every collection, environment, extra workspace and tab goes, so each test starts clean.
    function clearData() {
        backend.close_all_request_tabs()
        while (backend.workspaces.rowCount() > 1) {
            backend.set_current_workspace_index(backend.workspaces.rowCount() - 1)
            backend.delete_workspace()
        }
        backend.set_current_workspace_index(0)
        while (backend.collections.rowCount() > 0)
            backend.delete_collection(backend.collections.index(0, 0))
        while (backend.environments.rowCount() > 0)
            backend.delete_environment(0)
    }

    // The first visible item below `root` (itself included) for which `pred` holds.
    function findVisible(root, pred) {
        if (!root || root.visible === false) return null
        if (pred(root)) return root
        const children = root.children || []
        for (let i = 0; i < children.length; ++i) {
            const found = findVisible(children[i], pred)
            if (found) return found
        }
        return null
    }

    // The window's root item: the content and the overlay with the open pop-ups.
    function root() { return win.contentItem.parent }

    function shown(name) {
        return findVisible(root(), o => o.objectName === name)
    }

    function mustShow(name) {
        tryVerify(() => shown(name) !== null, 3000, name + " is shown")
        return shown(name)
    }

    function popupItem(pred) { return findVisible(root(), pred) }

    // The visible menu entry with this text.
    function menuEntry(text) {
        return popupItem(o => o.text === text && typeof o.triggered === "function")
    }

    function findAllVisible(root, pred, found) {
        if (!root || root.visible === false) return found
        if (pred(root)) found.push(root)
        const children = root.children || []
        for (let i = 0; i < children.length; ++i) findAllVisible(children[i], pred, found)
        return found
    }

    // The texts of the open menu's entries, top to bottom.
    function menuTexts() {
        let entries = findAllVisible(root(), o => typeof o.triggered === "function" && o.height > 0, [])
        if (entries.length > 0) waitForItemPolished(entries[0].parent)
        entries = findAllVisible(root(), o => typeof o.triggered === "function" && o.height > 0, [])
        entries.sort((a, b) => a.mapToItem(null, 0, 0).y - b.mapToItem(null, 0, 0).y)
        return entries.map(o => o.text)
    }

    function clickCentre(item, button) {
        verify(item, "an item to click")
        mouseClick(item, item.width / 2, item.height / 2, button === undefined ? Qt.LeftButton : button)
    }

    // Clicks a menu entry once its menu has fully opened and laid out its entries (one just
    // shown again is placed by the next polish).
    function chooseMenuEntry(text) {
        tryVerify(() => menuEntry(text) !== null, 3000, "menu entry " + text)
        const entry = menuEntry(text)
        tryVerify(() => !entry.menu || entry.menu.opened, 3000, "menu opened")
        waitForItemPolished(entry.parent)
        clickCentre(entry)
    }

    function typeText(text) {
        for (const c of text) keyClick(c)
    }

    // Types `name` into the open file dialog's own "File name" field and accepts it, as a user
    // does: with the dialog's own button, or with Enter in the field when `byEnter` is set. With
    // `folder` (a file URL), first goes there by typing its path after Ctrl+L. The button must be
    // enabled as soon as the name is typed.
    function acceptFileDialogWithTypedName(name, folder, byEnter) {
        const field = mustShow("fileNameTextField")
        waitForItemPolished(field.parent)
        waitForRendering(field)
        if (folder) {
            keySequence("Ctrl+L")
            tryVerify(() => win.activeFocusItem && win.activeFocusItem.objectName === "folderPathField", 3000,
                      "the folder field has the focus")
            keySequence(StandardKey.SelectAll)
            typeText(decodeURIComponent(String(folder).replace(/^file:\/\//, "")))
            keyClick(Qt.Key_Return)
            tryVerify(() => decodeURIComponent(String(shown("folderPathField").text)) ===
                            decodeURIComponent(String(folder).replace(/^file:\/\//, "")).replace(/\/+$/, ""))
        }
        mouseClick(field)
        verify(field.activeFocus, "the file name field has the focus")
        keySequence(StandardKey.SelectAll)
        typeText(name)
        compare(field.text, name)
        const accept = mustShow("fileDialogAcceptButton")
        verify(!accept.disabled, "the accept button follows the typed name")
        if (byEnter)
            keyClick(Qt.Key_Return)
        else
            clickCentre(accept)
    }

    // The dialogs and menus the side bar and the tab strip open, by their object names.
    readonly property var _popupNames: [
        "createCollectionDialog", "renameCollectionDialog", "renameRequestDialog",
        "deleteCollectionDialog", "deleteRequestDialog", "moveCollectionDialog",
        "collectionMenu", "requestMenu", "collectionImportDialog", "collectionExportDialog",
        "createEnvironmentDialog", "renameEnvironmentDialog", "deleteEnvironmentDialog",
        "moveEnvironmentDialog", "environmentRowMenu", "environmentImportDialog",
        "environmentExportDialog", "environmentMenu"]

    // The names of those that are open (shown or still closing); one not made yet is closed.
    function openPopups() {
        return _popupNames.filter(name => {
            const popup = findChild(sideBar, name) || findChild(win.mainArea, name)
            return popup !== null && popup.visible === true
        })
    }

    // Waits until no dialog or menu of the window is open.
    function waitNoPopup() {
        tryVerify(() => openPopups().length === 0, 3000, "still open: " + openPopups())
    }

    // A file's text, by path or file URL; empty when it cannot be read.
    function readFile(path) {
        const xhr = new XMLHttpRequest()
        xhr.open("GET", String(path).startsWith("file:") ? path : "file://" + path, false)
        xhr.send()
        return xhr.status === 200 || xhr.status === 0 ? xhr.responseText : ""
    }
}
