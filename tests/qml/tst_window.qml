import QtQuick
import QtQuick.Controls.Basic
import QtTest
import "qrc:///"
import Tarnwick.Models
import "Drawn.js" as Drawn

// The main window as a user meets it: created from qrc:///main.qml with the real backend,
// then driven through its top bar and dialogs.
TestCase {
    id: test
    name: "MainWindow"
    when: windowShown

    property var window: null

    function openWindow() {
        const component = Qt.createComponent("qrc:///main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const w = component.createObject(null)
        verify(w)
        tryCompare(w, "visible", true)
        w.requestActivate()
        tryCompare(w, "active", true)
        waitForRendering(w.contentItem)
        return w
    }

    function closeWindow() {
        if (window) {
            window.destroy()
            window = null
            wait(0)
        }
    }

    function init() {
        failOnWarning(/.*/)
        backend.set_theme(0)
        window = openWindow()
    }
    function cleanup() {
        closeWindow()
        backend.set_theme(0)
        backend.set_timeout_ms(0)
        backend.set_follow_redirects(false)
        backend.set_sidebar_tab(SideBarPage.Collections)
        Theme.isDark = true
    }

    // The distance from the colour to the nearest pixel of the item's area (0 to 1 per channel).
    function nearestDistance(item, color) {
        const p = item.mapToItem(window.contentItem, 0, 0)
        let best = 3
        for (let y = Math.floor(p.y); y < p.y + item.height; ++y)
            for (let x = Math.floor(p.x); x < p.x + item.width; ++x) {
                const c = screenshots.pixel(window, x, y)
                best = Math.min(best, Math.abs(c.r - color.r) + Math.abs(c.g - color.g) + Math.abs(c.b - color.b))
            }
        return best
    }

    function test_a_first_start_layout() {
        compare(window.title, "Tarnwick " + backend.version)
        compare(window.visibility, Window.Maximized)
        compare(Theme.isDark, false, "no stored theme: light")
        compare(String(window.color), "#ffffff")
        // The fonts the build carries are known before the first frame.
        if (testFonts.held()) {
            for (const family of [Theme.font.family, Theme.font.monospaceFamily])
                verify(Qt.fontFamilies().indexOf(family) >= 0, family)
        }
        compare(window.font.family, "Red Hat Display")
        compare(window.topBar.height, 65)
        compare(window.topBar.width, window.width)
        compare(window.sideBar.width, 350)
        compare(window.mainArea.x, 351)
        compare(backend.sidebar_tab, SideBarPage.Collections)
        verify(window.sideBar.dragLayer === window.globalDragOverlay)
        compare(window.globalDragOverlay.z, 10)
        // With no tab open, no tab view is made yet, nor a pop-up of the main area or the side bar.
        const area = window.mainArea
        compare(findChild(area, "tabContentLoader").item, null)
        for (const name of ["tabMenu", "environmentMenu", "renameDialog", "unsavedDialog", "saveToCollectionDialog"])
            verify(!findChild(area, name), name + " made on first use")
        for (const name of ["collectionMenu", "requestMenu", "createCollectionDialog", "collectionImportDialog",
                            "collectionExportDialog", "environmentsPage"])
            verify(!findChild(window.sideBar, name), name + " made on first use")
    }

    function test_icons_are_tinted() {
        // Drawn in white, shown in the token's colour: brand in the top bar, secondary on the
        // actions button.
        const settingsIcon = window.topBar.settingsButton.contentItem
        verify(nearestDistance(settingsIcon, Theme.colors.icon.brand._default) < 0.1)
        verify(nearestDistance(settingsIcon, Qt.color("#ffffff")) > 0.1)
        const dots = window.topBar.workspaceActionsButton.contentItem
        verify(nearestDistance(dots, Theme.colors.icon.secondary._default) < 0.15)
    }

    function test_split_and_side_bar_page_persist() {
        // The handle takes a press 3 px to either side of its 1 px line, not 6 px away.
        const handleX = window.sideBar.width
        mouseDrag(window.contentItem, handleX + 6, 400, 80, 0)
        compare(window.sideBar.width, 350)
        mouseDrag(window.contentItem, handleX + 3, 400, 80, 0)
        compare(window.sideBar.width, 430)
        mouseDrag(window.contentItem, 430 - 3, 400, -80, 0)
        compare(window.sideBar.width, 350)
        mouseDrag(window.contentItem, 350, 400, 80, 0)
        compare(window.sideBar.width, 430)
        // The narrowest and widest the side bar gets.
        mouseDrag(window.contentItem, 430, 400, -300, 0)
        compare(window.sideBar.width, 350)
        mouseDrag(window.contentItem, 350, 400, 500, 0)
        compare(window.sideBar.width, 600)
        mouseDrag(window.contentItem, 600, 400, -150, 0)
        compare(window.sideBar.width, 450)
        window.settings.setValue("ui/sidebar_tab", SideBarPage.Environments)
        closeWindow()
        backend.set_sidebar_tab(SideBarPage.Collections)
        window = openWindow()
        compare(window.sideBar.width, 450)
        compare(backend.sidebar_tab, SideBarPage.Environments)
        window.settings.setValue("ui/sidebar_tab", SideBarPage.Collections)
        mouseDrag(window.contentItem, 450, 400, -100, 0)
        compare(window.sideBar.width, 350)
    }

    function test_stored_dark_theme_applies_before_the_first_frame() {
        closeWindow()
        backend.set_theme(1)
        const component = Qt.createComponent("qrc:///main.qml")
        window = component.createObject(null)
        compare(Theme.isDark, true)
        compare(String(window.color), "#071327")
    }

    function test_settings_dialog_switches_theme() {
        mouseClick(window.topBar.settingsButton)
        const dialog = window.topBar.settingsDialog
        tryCompare(dialog, "opened", true)
        compare(dialog.themeButton.text, "Switch to Dark Mode")
        mouseClick(dialog.themeButton)
        compare(backend.get_theme(), 1)
        compare(Theme.isDark, true)
        compare(String(window.color), "#071327")
        compare(dialog.themeButton.text, "Switch to Light Mode")
        mouseClick(dialog.themeButton)
        compare(backend.get_theme(), 0)
        compare(Theme.isDark, false)
        // Reopening reads the stored theme again.
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "opened", false)
        backend.set_theme(1)
        mouseClick(window.topBar.settingsButton)
        tryCompare(dialog, "opened", true)
        compare(dialog.themeButton.text, "Switch to Light Mode")
    }

    function test_settings_dialog_stores_timeout_and_redirects() {
        backend.set_timeout_ms(250)
        backend.set_follow_redirects(true)
        mouseClick(window.topBar.settingsButton)
        const dialog = window.topBar.settingsDialog
        tryCompare(dialog, "opened", true)
        compare(dialog.timeoutField.text, "250")
        compare(dialog.redirectsCheckBox.checked, true)
        mouseClick(dialog.redirectsCheckBox)
        compare(backend.get_follow_redirects(), false)
        mouseClick(dialog.timeoutField)
        dialog.timeoutField.selectAll()
        keyClick(Qt.Key_Delete)
        keyClick(Qt.Key_Return)
        compare(backend.get_timeout_ms(), 250, "an empty field sends nothing")
        for (const key of [Qt.Key_1, Qt.Key_Comma, Qt.Key_5, Qt.Key_0, Qt.Key_0]) keyClick(key)
        compare(dialog.timeoutField.text, "1500")
        keyClick(Qt.Key_Return)
        compare(backend.get_timeout_ms(), 1500)
        dialog.timeoutField.selectAll()
        for (const ch of "3600001") keyClick(ch)
        compare(dialog.timeoutField.text, "360000", "one above the hour is refused")
        dialog.timeoutField.selectAll()
        for (const ch of "3600000") keyClick(ch)
        // Losing focus finishes the edit too.
        mouseClick(dialog.redirectsCheckBox)
        compare(backend.get_timeout_ms(), 3600000)
        compare(backend.get_follow_redirects(), true)
    }

    // Reached with Tab, "Follow Redirects" draws its focus ring around the box; a click does not.
    function test_settings_check_box_shows_keyboard_focus() {
        mouseClick(window.topBar.settingsButton)
        const dialog = window.topBar.settingsDialog
        tryCompare(dialog, "opened", true)
        const box = dialog.redirectsCheckBox
        const ring = findChild(box, "focusRing")
        verify(ring)
        const ringColor = Theme.colors.icon.tertiary._default
        // The middle of the ring's left side, in the window.
        const onRing = () => {
            const p = ring.mapToItem(window.contentItem, 1, ring.height / 2)
            const c = screenshots.pixel(window, Math.round(p.x), Math.round(p.y))
            return Math.abs(c.r - ringColor.r) + Math.abs(c.g - ringColor.g) + Math.abs(c.b - ringColor.b)
        }
        mouseClick(box)
        verify(box.activeFocus)
        verify(!ring.visible)
        waitForRendering(window.contentItem)
        verify(onRing() > 0.2, "no ring after a click")

        mouseClick(dialog.timeoutField)
        verify(dialog.timeoutField.activeFocus)
        keyClick(Qt.Key_Tab)
        tryVerify(() => box.activeFocus)
        verify(ring.visible)
        verify(Drawn.whollyDrawn(ring))
        tryVerify(() => onRing() < 0.05, 5000, "the ring is drawn")
    }

    function test_workspace_actions_with_one_workspace() {
        const bar = window.topBar
        verify(!bar.actionsMenu && !bar.renameDialog && !bar.settingsDialog, "made on first use")
        mouseClick(bar.workspaceActionsButton)
        tryCompare(bar.actionsMenu, "opened", true)
        const renameItem = findChild(bar.actionsMenu.contentItem, "renameMenuItem")
        const deleteItem = findChild(bar.actionsMenu.contentItem, "deleteMenuItem")
        verify(renameItem.visible)
        verify(renameItem.enabled)
        verify(!deleteItem.visible, "the first workspace is never deleted")
        mouseClick(renameItem)
        tryCompare(bar.renameDialog, "opened", true)
        tryCompare(bar.actionsMenu, "visible", false)
        const field = findChild(bar.renameDialog.contentItem, "renameField")
        compare(field.text, bar.currentWorkspaceName())
        verify(field.activeFocus)
        compare(field.selectedText, field.text)
        // Blanks only: disabled, and Enter does nothing.
        field.text = "   "
        const save = findChild(bar.renameDialog.contentItem, "renameSaveButton")
        verify(save.disabled)
        keyClick(Qt.Key_Return)
        verify(bar.renameDialog.opened)
        mouseClick(save)
        verify(bar.renameDialog.opened)
        keyClick(Qt.Key_Escape)
        tryCompare(bar.renameDialog, "opened", false)
        compare(field.text, "")
    }

    function test_create_workspace_dialog() {
        const bar = window.topBar
        mouseClick(bar.workspaceSelector)
        tryCompare(bar.workspaceSelector.popup, "opened", true)
        const create = findChild(bar.workspaceSelector.popup.contentItem, "createWorkspaceButton")
        verify(create)
        waitForRendering(create)
        mouseClick(create)
        const dialog = bar.createWorkspaceDialog
        tryCompare(dialog, "opened", true)
        verify(!bar.workspaceSelector.popup.visible)
        verify(dialog.nameField.activeFocus)
        compare(dialog.nameField.maximumLength, 128)
        keyClick(Qt.Key_Space)
        verify(dialog.createButton.disabled)
        keyClick(Qt.Key_Return)
        verify(dialog.opened)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "opened", false)
        compare(dialog.nameField.text, "")
    }

    function workspaceNames() {
        const model = backend.workspaces
        const names = []
        for (let r = 0; r < model.rowCount(); ++r) names.push(model.data(model.index(r, 0), WorkspaceRole.Name))
        return names
    }

    function test_create_pick_rename_and_delete_workspaces() {
        const bar = window.topBar
        const selector = bar.workspaceSelector
        const firstName = workspaceNames()[0]
        // Create through the selector's footer.
        mouseClick(selector)
        tryCompare(selector.popup, "opened", true)
        const create = findChild(selector.popup.contentItem, "createWorkspaceButton")
        waitForRendering(create)
        mouseClick(create)
        tryCompare(bar.createWorkspaceDialog, "opened", true)
        for (const ch of "  Team ") keyClick(ch)
        keyClick(Qt.Key_Return)
        tryCompare(bar.createWorkspaceDialog, "opened", false)
        compare(workspaceNames(), [firstName, "Team"])
        compare(backend.current_workspace_index, 0, "creating does not switch")
        compare(selector.currentIndex, 0)
        // Pick it from the list.
        mouseClick(selector)
        tryCompare(selector.popup, "opened", true)
        const list = findChild(selector.popup.contentItem, "comboList")
        tryVerify(() => list.itemAtIndex(1) !== null, 5000, "the second row is made")
        mouseClick(list.itemAtIndex(1))
        compare(backend.current_workspace_index, 1)
        compare(selector.displayText, "Team")
        // Rename it: the field starts with the name, the new one is trimmed.
        mouseClick(bar.workspaceActionsButton)
        tryCompare(bar.actionsMenu, "opened", true)
        const deleteItem = findChild(bar.actionsMenu.contentItem, "deleteMenuItem")
        verify(deleteItem.visible && deleteItem.enabled)
        mouseClick(findChild(bar.actionsMenu.contentItem, "renameMenuItem"))
        tryCompare(bar.renameDialog, "opened", true)
        const field = findChild(bar.renameDialog.contentItem, "renameField")
        compare(field.text, "Team")
        for (const ch of " Ops  ") keyClick(ch)
        mouseClick(findChild(bar.renameDialog.contentItem, "renameSaveButton"))
        tryCompare(bar.renameDialog, "opened", false)
        compare(workspaceNames(), [firstName, "Ops"])
        compare(selector.displayText, "Ops")
        // Delete it: the title names it, and the selector follows the backend's choice.
        mouseClick(bar.workspaceActionsButton)
        tryCompare(bar.actionsMenu, "opened", true)
        mouseClick(findChild(bar.actionsMenu.contentItem, "deleteMenuItem"))
        tryCompare(bar.deleteDialog, "opened", true)
        compare(bar.deleteDialog.workspaceName, "Ops")
        verify(findChild(bar.deleteDialog.contentItem, "deleteTitle").text === 'Delete "Ops"?')
        mouseClick(findChild(bar.deleteDialog.contentItem, "deleteConfirmButton"))
        tryCompare(bar.deleteDialog, "opened", false)
        compare(workspaceNames(), [firstName])
        compare(backend.current_workspace_index, 0)
        compare(selector.currentIndex, 0)
        compare(bar.deleteDialog.workspaceName, "")
        // Row 0's new name reaches the pinned header.
        backend.rename_workspace("Renamed First")
        compare(selector.firstText, "Renamed First")
        compare(selector.displayText, "Renamed First")
        backend.rename_workspace(firstName)
    }

    // Under the pinned first workspace, the separator has 4 px of space on each side, and the
    // last row is drawn whole.
    function test_workspace_list_under_the_separator() {
        backend.create_workspace("Second")
        backend.create_workspace("Third")
        const selector = window.topBar.workspaceSelector
        mouseClick(selector)
        tryCompare(selector.popup, "opened", true)
        const header = findChild(selector.popup.contentItem, "stickyHeaderRow")
        const list = findChild(selector.popup.contentItem, "comboList")
        tryVerify(() => list.itemAtIndex(2) !== null, 5000, "the last row is made")
        waitForRendering(list)
        const column = header.parent
        let line = null
        for (let i = 0; i < column.children.length; ++i)
            if (column.children[i].height === 1) line = column.children[i]
        const lineTop = line.mapToItem(null, 0, 0).y
        compare(lineTop - header.mapToItem(null, 0, header.height).y, 4)
        compare(list.itemAtIndex(1).mapToItem(null, 0, 0).y - (lineTop + 1), 4)
        const last = list.itemAtIndex(2)
        verify(last.mapToItem(null, 0, last.height).y <= list.mapToItem(null, 0, list.height).y, "last row whole")
        selector.popup.close()
        while (backend.workspaces.rowCount() > 1) {
            backend.set_current_workspace_index(backend.workspaces.rowCount() - 1)
            backend.delete_workspace()
        }
        backend.set_current_workspace_index(0)
    }
}
