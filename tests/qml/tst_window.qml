import QtQuick
import QtQuick.Controls.Basic
import QtTest
import "qrc:///"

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
        backend.set_sidebar_tab(0)
        Theme.isDark = true
    }

    function findByText(item, text) {
        if (!item) return null
        if (item.text === text) return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findByText(kids[i], text)
            if (found) return found
        }
        if (item.contentItem && item.contentItem !== item && kids.indexOf(item.contentItem) < 0)
            return findByText(item.contentItem, text)
        return null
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
        for (const loader of window.fontLoaders)
            compare(loader.status, FontLoader.Ready, String(loader.source))
        compare(window.font.family, "Red Hat Display")
        compare(window.topBar.height, 65)
        compare(window.topBar.width, window.width)
        compare(window.sideBar.width, 350)
        compare(window.mainArea.x, 351)
        compare(backend.sidebar_tab, 0)
        verify(window.sideBar.dragLayer === window.globalDragOverlay)
        compare(window.globalDragOverlay.z, 10)
    }

    function test_b_icons_are_tinted() {
        // Drawn in white, shown in the token's colour: brand in the top bar, secondary on the
        // actions button.
        const settingsIcon = window.topBar.settingsButton.contentItem
        verify(nearestDistance(settingsIcon, Theme.colors.icon.brand._default) < 0.1)
        verify(nearestDistance(settingsIcon, Qt.color("#ffffff")) > 0.1)
        const dots = window.topBar.workspaceActionsButton.contentItem
        verify(nearestDistance(dots, Theme.colors.icon.secondary._default) < 0.15)
    }

    function test_c_split_and_side_bar_page_persist() {
        const handleX = window.sideBar.width
        mouseDrag(window.contentItem, handleX, 400, 80, 0)
        compare(window.sideBar.width, 430)
        // The narrowest and widest the side bar gets.
        mouseDrag(window.contentItem, 430, 400, -300, 0)
        compare(window.sideBar.width, 350)
        mouseDrag(window.contentItem, 350, 400, 500, 0)
        compare(window.sideBar.width, 600)
        mouseDrag(window.contentItem, 600, 400, -150, 0)
        compare(window.sideBar.width, 450)
        window.settings.setValue("ui/sidebar_tab", 1)
        closeWindow()
        backend.set_sidebar_tab(0)
        window = openWindow()
        compare(window.sideBar.width, 450)
        compare(backend.sidebar_tab, 1)
        window.settings.setValue("ui/sidebar_tab", 0)
        mouseDrag(window.contentItem, 450, 400, -100, 0)
        compare(window.sideBar.width, 350)
    }

    function test_d_stored_dark_theme_applies_before_the_first_frame() {
        closeWindow()
        backend.set_theme(1)
        const component = Qt.createComponent("qrc:///main.qml")
        window = component.createObject(null)
        compare(Theme.isDark, true)
        compare(String(window.color), "#071327")
    }

    function test_e_settings_dialog_switches_theme() {
        const dialog = window.topBar.settingsDialog
        mouseClick(window.topBar.settingsButton)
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

    function test_f_settings_dialog_stores_timeout_and_redirects() {
        backend.set_timeout_ms(250)
        backend.set_follow_redirects(true)
        const dialog = window.topBar.settingsDialog
        mouseClick(window.topBar.settingsButton)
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

    function test_g_workspace_actions_with_one_workspace() {
        const bar = window.topBar
        mouseClick(bar.workspaceActionsButton)
        tryCompare(bar.actionsMenu, "opened", true)
        verify(bar.renameMenuItem.visible)
        verify(bar.renameMenuItem.enabled)
        verify(!bar.deleteMenuItem.visible, "the first workspace is never deleted")
        mouseClick(bar.renameMenuItem)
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

    function test_h_create_workspace_dialog() {
        const bar = window.topBar
        const dialog = bar.createWorkspaceDialog
        dialog.open()
        tryCompare(dialog, "opened", true)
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
}
