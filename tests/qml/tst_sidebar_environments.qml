import QtQuick
import QtCore
import QtTest
import QtQuick.Dialogs
import "qrc:/"
import Tarnwick.Models

// The environments page of the side bar and the environment tab, through the real window:
// the list, its menu and dialogs, import and export, the variables table and the tab strip's
// environment selector.
SideBarTestCase {
    id: test
    name: "SideBarEnvironments"

    function initTestCase() {
        openWindow()
    }

    function cleanupTestCase() {
        clearData()
        clickCentre(mustShow("sideBarTab0"))  // the next window starts on the collections page again
        tryCompare(backend, "sidebar_tab", SideBarPage.Collections)
        closeWindow()
    }

    function prepare() {
        clearData()
        if (backend.sidebar_tab !== SideBarPage.Environments) clickCentre(mustShow("sideBarTab1"))
        tryCompare(backend, "sidebar_tab", SideBarPage.Environments)
    }

    function cleanup() {
        for (const name of ["createEnvironmentDialog", "renameEnvironmentDialog", "deleteEnvironmentDialog",
                            "moveEnvironmentDialog", "environmentRowMenu"]) {
            const popup = findChild(sideBar, name)
            if (popup && popup.opened) popup.close()
        }
        const selector = findChild(win.mainArea, "environmentMenu")
        if (selector && selector.opened) selector.close()
        waitNoPopup()
    }

    // --- Helpers ------------------------------------------------------------------------------

    function list() { return findChild(sideBar, "environmentsList") }

    // The rows the list shows, top to bottom.
    function envRows() {
        const rows = []
        const view = list()
        for (let i = 0; i < view.count; ++i) {
            const item = view.itemAtIndex(i)
            if (item && item.index === i) rows.push(item)
        }
        return rows
    }

    function envNames() { return envRows().map(r => r.name) }

    function envRow(name) {
        tryVerify(() => envRows().some(r => r.name === name), 3000, "environment row " + name)
        return envRows().find(r => r.name === name)
    }

    function backendNames() {
        const names = []
        for (let i = 0; i < backend.environments.rowCount(); ++i)
            names.push(backend.environments.data(backend.environments.index(i, 0), EnvironmentRole.Name))
        return names
    }

    function makeEnvironments(names) {
        for (const name of names) backend.create_environment(name)
        tryVerify(() => JSON.stringify(envNames()) === JSON.stringify(names), 3000, JSON.stringify(envNames()))
    }

    function openMenu(name) {
        const r = envRow(name)
        mouseClick(r, 30, r.height / 2, Qt.RightButton)
        tryVerify(() => menuEntry("Delete") !== null)
    }

    function tabNames() {
        const names = []
        for (let i = 0; i < backend.tabs.rowCount(); ++i) names.push(backend.tabs.data(backend.tabs.index(i, 0), TabRole.Name))
        return names
    }

    function homePath() { return String(StandardPaths.writableLocation(StandardPaths.HomeLocation)) }

    function workspacesFile() {
        return readFile(StandardPaths.writableLocation(StandardPaths.GenericConfigLocation) + "/tarnwick/collections.json")
    }

    // The variables table of the environment tab, as [checked, key, value, key opacity] rows.
    function variableRows() {
        const table = shown("variablesTable")
        if (!table) return []
        const rows = []
        for (let r = 0; r < table.rows; ++r) {
            const box = table.itemAtCell(Qt.point(0, r))
            const key = table.itemAtCell(Qt.point(1, r))
            const value = table.itemAtCell(Qt.point(2, r))
            if (!box || !key || !value) return []
            rows.push([box.checked, key.text, value.text, shownOpacity(key), shownOpacity(value)])
        }
        return rows
    }

    // The opacity with which a cell's text is drawn (1 for an empty cell).
    function shownOpacity(cell) {
        if (cell.text === "") return 1
        const drawn = findVisible(cell, o => o !== cell && o.text === cell.text && o.font !== undefined)
        if (!drawn) return -1
        let opacity = 1
        for (let item = drawn; item && item !== cell; item = item.parent) opacity *= item.opacity
        return opacity
    }

    function waitVariables(expected) {
        tryVerify(() => JSON.stringify(variableRows()) === JSON.stringify(expected), 3000,
                  JSON.stringify(variableRows()) + " should be " + JSON.stringify(expected))
    }

    // "Add New" in the open environment tab; returns once the new row is shown.
    function addVariable() {
        const rows = backend.environment_editor_variables_model.rowCount()
        const button = mustShow("addVariableButton")
        waitForItemPolished(button.parent)
        waitForRendering(win.contentItem)
        clickCentre(button)
        tryCompare(shown("variablesTable"), "rows", rows + 1)
    }

    function cell(column, row) { return shown("variablesTable").itemAtCell(Qt.point(column, row)) }

    function editCell(column, row, text) {
        tryVerify(() => shown("variablesTable") && cell(column, row) !== null, 3000, "cell " + column + "," + row)
        waitForItemPolished(shown("variablesTable"))
        const c = cell(column, row)
        mouseClick(c, c.width / 2, c.height / 2)
        tryVerify(() => c.field.activeFocus)
        keySequence(StandardKey.SelectAll)
        typeText(text)
    }

    // --- The page -----------------------------------------------------------------------------

    function test_a_empty_state_and_header() {
        const empty = mustShow("environmentsEmptyState")
        verify(!shown("environmentsHeader"))
        compare(findChild(empty, "emptyStateTitle").text, "No environments yet")
        compare(findChild(empty, "emptyStateHint").text, "Create a new environment or import one to get started")
        compare(findChild(empty, "emptyStateNewButton").text, "New Environment")
        compare(findChild(empty, "emptyStateImportButton").text, "Import")
        makeEnvironments(["Dev"])
        verify(mustShow("environmentsHeader"))
        tryVerify(() => !shown("environmentsEmptyState"))
    }

    function test_create_environment_dialog() {
        clickCentre(findChild(mustShow("environmentsEmptyState"), "emptyStateNewButton"))
        const field = mustShow("nameDialogField")
        compare(shown("nameDialogTitle").text, "Create Environment")
        compare(field.placeholderText, "Environment Name")
        tryVerify(() => field.activeFocus)
        verify(shown("nameDialogSave").disabled)
        keyClick(Qt.Key_Return)
        clickCentre(shown("nameDialogSave"))
        verify(shown("nameDialogField"))
        compare(backend.environments.rowCount(), 0)
        clickCentre(field)
        typeText("  Dev  ")
        keyClick(Qt.Key_Return)
        waitNoPopup()
        compare(backendNames(), ["Dev"])

        // The new-item shortcut on this page; blanks only pass and give an empty name.
        keySequence(StandardKey.New)
        compare(mustShow("nameDialogTitle").text, "Create Environment")
        typeText("   ")
        verify(!shown("nameDialogSave").disabled)
        clickCentre(shown("nameDialogSave"))
        waitNoPopup()
        compare(backendNames(), ["Dev", ""])

        // From the header row.
        clickCentre(findChild(mustShow("environmentsHeader"), "sideBarNewButton"))
        mustShow("nameDialogField")
        typeText("<i>Prod</i>")
        keyClick(Qt.Key_Enter)
        waitNoPopup()
        compare(backendNames(), ["Dev", "", "<i>Prod</i>"])
        compare(findChild(envRow("<i>Prod</i>"), "environmentName").textFormat, Text.PlainText)
    }

    function test_click_opens_the_tab() {
        makeEnvironments(["Dev", "Prod"])
        backend.open_request_tab()
        clickCentre(envRow("Prod"))
        tryVerify(() => tabNames().length === 2)
        compare(tabNames(), ["Untitled", "Prod"])
        compare(backend.tabs.data(backend.tabs.index(1, 0), TabRole.TabTypeRole), TabKind.Environment)
        tryCompare(win.mainArea.tabbar, "currentIndex", 1)
        compare(mustShow("environmentTitle").text, "Prod")
        win.mainArea.tabbar.currentIndex = 0
        clickCentre(envRow("Prod"))
        tryCompare(win.mainArea.tabbar, "currentIndex", 1)
        compare(tabNames().length, 2)
    }

    // The pointer moved onto a row not hovered before (one just made) and pressed at once: where
    // no button is drawn the press opens the tab, and only the "⋯" at the right end opens the menu.
    function test_quick_click_on_a_new_row_data() {
        return [
            { tag: "left part", at: r => 12, tabs: ["envD"] },
            { tag: "middle", at: r => r.width / 2, tabs: ["envD"] },
            { tag: "the more button", at: r => r.width - 8 - r.height / 2, tabs: [], menu: true },
        ]
    }
    function test_quick_click_on_a_new_row(data) {
        mouseMove(win.contentItem, win.width - 10, win.height - 10)
        makeEnvironments(["Dev", "envD"])
        const r = envRow("envD")
        verify(!r.hovered)
        testPointer.quickClick(win, r.mapToItem(null, data.at(r), r.height / 2))
        if (data.menu) {
            tryVerify(() => menuEntry("Delete") !== null, 3000, "the row's menu")
            compare(findChild(sideBar, "environmentRowMenu").targetRow, 1)
        } else {
            tryVerify(() => tabNames().length === 1, 3000, "a tab opens")
            wait(50)
            compare(openPopups(), [])
        }
        compare(tabNames(), data.tabs)
        const more = findChild(r, "environmentMoreButton")
        verify(more.visible)
        compare(more.mapToItem(r, more.width, 0).x, r.width - 8)
    }

    function test_menu() {
        makeEnvironments(["Dev"])
        const r = envRow("Dev")
        const more = findChild(r, "environmentMoreButton")
        verify(!more.visible)
        mouseMove(r, 30, r.height / 2)
        tryVerify(() => more.visible)
        clickCentre(more)
        tryVerify(() => menuEntry("Delete") !== null)
        compare(findChild(sideBar, "environmentRowMenu").popupWidth, 176)
        compare(menuTexts(), ["Rename", "Export", "Delete"])
        // The more button stays while its menu is open.
        mouseMove(win.contentItem, win.width - 10, win.height - 10)
        wait(50)
        verify(more.visible)
        findChild(sideBar, "environmentRowMenu").close()
        waitNoPopup()
        tryVerify(() => !more.visible)

        backend.create_workspace("Second")
        tryCompare(sideBar, "workspaceCount", 2)
        openMenu("Dev")
        compare(menuTexts(), ["Rename", "Move to Workspace", "Export", "Delete"])
    }

    function test_rename_delete_and_move() {
        makeEnvironments(["Dev", "Prod"])
        openMenu("Dev")
        chooseMenuEntry("Rename")
        const field = mustShow("nameDialogField")
        compare(shown("nameDialogTitle").text, "Rename Environment")
        compare(field.placeholderText, "Environment Name")
        compare(field.selectedText, "Dev")
        keyClick(Qt.Key_Delete)
        verify(shown("nameDialogSave").disabled)
        typeText(" Staging ")
        keyClick(Qt.Key_Return)
        waitNoPopup()
        compare(backendNames(), [" Staging ", "Prod"])

        // Deleting an environment that is open in a tab closes the tab.
        backend.open_environment_tab(1)
        openMenu("Prod")
        chooseMenuEntry("Delete")
        compare(mustShow("deleteDialogTitle").text, "Delete \"Prod\"?")
        compare(shown("deleteDialogMessage").text, "Are you sure you want to permanently delete this environment?")
        clickCentre(shown("deleteDialogConfirm"))
        waitNoPopup()
        compare(backendNames(), [" Staging "])
        compare(tabNames(), [])

        backend.create_workspace("Second")
        backend.create_workspace("Third")
        openMenu(" Staging ")
        chooseMenuEntry("Move to Workspace")
        compare(mustShow("moveDialogTitle").text, "Move \" Staging \"")
        compare(shown("moveDialogMessage").text, "Move this environment to another workspace.")
        compare(shown("moveDialogWorkspaces").currentIndex, 1)
        verify(!shown("moveDialogConfirm").disabled)
        clickCentre(shown("moveDialogConfirm"))
        waitNoPopup()
        compare(backendNames(), [])
        verify(mustShow("environmentsEmptyState"))
        backend.set_current_workspace_index(1)
        tryVerify(() => JSON.stringify(envNames()) === JSON.stringify([" Staging "]))
    }

    // --- Import and export --------------------------------------------------------------------

    function exportDialog() { return findChild(sideBar, "environmentExportDialog") }
    // The page makes it when first opened; the tests set its file before.
    function importDialog() { return findChild(sideBar, "environmentsPage").importDialog() }

    function test_export_data() {
        return [
            { tag: "colon", name: "Dev: EU", file: "Dev_ EU.postman_environment.json" },
            { tag: "unnamed", name: "", file: "environment.postman_environment.json" },
            { tag: "hash and question mark", name: "#1 ?", file: "#1 _.postman_environment.json" },
            { tag: "typed name", name: "Dev", file: "Dev.postman_environment.json", typed: "my env 100% #2.json" },
            { tag: "typed name without a suffix", name: "Dev", file: "Dev.postman_environment.json", typed: "mine",
              saved: "mine.json" },
        ]
    }
    function test_export(data) {
        backend.create_environment(data.name)
        tryVerify(() => JSON.stringify(envNames()) === JSON.stringify([data.name]))
        const r = envRows()[0]
        mouseClick(r, 30, r.height / 2, Qt.RightButton)
        chooseMenuEntry("Export")
        const dialog = exportDialog()
        tryVerify(() => dialog.visible)
        compare(dialog.title, "Export Environment")
        compare(dialog.fileMode, FileDialog.SaveFile)
        compare(mustShow("fileDialogAcceptButton").text, "Save")
        compare(dialog.defaultSuffix, "json")
        compare(dialog.nameFilters, ["JSON files (*.json)"])
        compare(decodeURIComponent(String(dialog.selectedFile)), homePath() + "/" + data.file)
        if (data.typed)
            acceptFileDialogWithTypedName(data.typed)
        else
            dialog.accept()
        tryVerify(() => !dialog.visible)
        tryCompare(win.toast, "message", "Environment exported successfully")
        compare(win.toast.type, "success")
        const written = JSON.parse(readFile(homePath() + "/" + encodeURIComponent(data.saved || data.typed || data.file)))
        compare(written.name, data.name)
        compare(written._postman_variable_scope, "environment")
    }

    function test_import() {
        const dialog = importDialog()
        compare(dialog.title, "Please choose file(s) to import")
        compare(dialog.fileMode, FileDialog.OpenFile)
        compare(dialog.nameFilters, ["JSON files (*.json)"])
        dialog.selectedFile = Qt.resolvedUrl("../data/io/env_insomnia_fixture_basic.postman_environment.json")
        clickCentre(findChild(mustShow("environmentsEmptyState"), "emptyStateImportButton"))
        tryVerify(() => dialog.visible)
        dialog.accept()
        tryCompare(win.toast, "message", "Environment imported successfully")
        tryVerify(() => JSON.stringify(envNames()) === JSON.stringify(["Production Env"]))
        const saved = workspacesFile()

        // A collection file is of the wrong kind: an error toast, nothing added or written.
        dialog.selectedFile = Qt.resolvedUrl("../data/io/postman_yaak_params.postman_collection.json")
        clickCentre(findChild(mustShow("environmentsHeader"), "sideBarImportButton"))
        tryVerify(() => dialog.visible)
        dialog.accept()
        tryVerify(() => win.toast.type === "error")
        verify(/^Failed to import environment ".*postman_yaak_params.postman_collection.json": Unknown schema$/
               .test(win.toast.message), win.toast.message)
        compare(backendNames(), ["Production Env"])
        compare(workspacesFile(), saved)
    }

    // --- The environment tab ------------------------------------------------------------------

    function test_variables_table() {
        makeEnvironments(["Dev"])
        clickCentre(envRow("Dev"))
        compare(mustShow("environmentTitle").text, "Dev")
        const header = shown("variablesHeader")
        const titles = () => JSON.stringify(findAllVisible(header, o => o.objectName === "variablesHeaderTitle", [])
                    .sort((a, b) => a.mapToItem(null, 0, 0).x - b.mapToItem(null, 0, 0).x).map(t => t.text))
        tryVerify(() => titles() === JSON.stringify(["", "Variable", "Value", ""]), 3000, titles())

        // "Add New" adds an enabled, empty variable.
        addVariable()
        waitVariables([[true, "", "", 1, 1]])
        compare(cell(1, 0).placeholderText, "Key")
        compare(cell(2, 0).placeholderText, "Value")

        // Edits are stored and saved at once.
        editCell(1, 0, "host")
        editCell(2, 0, "example.org")
        waitVariables([[true, "host", "example.org", 1, 1]])
        tryVerify(() => workspacesFile().indexOf("example.org") >= 0, 3000, "saved")

        // The box disables the variable and dims its name and value; a second click enables it.
        const box = cell(0, 0)
        clickCentre(box)
        waitVariables([[false, "host", "example.org", 0.5, 0.5]])
        clickCentre(cell(0, 0))
        waitVariables([[true, "host", "example.org", 1, 1]])

        // Removing; the tooltip names the button.
        addVariable()
        waitVariables([[true, "host", "example.org", 1, 1], [true, "", "", 1, 1]])
        compare(cell(3, 0).tooltipText, "Remove Variable")
        clickCentre(cell(3, 0))
        waitVariables([[true, "", "", 1, 1]])
        tryVerify(() => workspacesFile().indexOf("example.org") < 0, 3000, "saved")
    }

    function test_tabs_keep_their_own_variables() {
        makeEnvironments(["Dev", "Prod"])
        // Prod gets a variable of its own in a tab that closes again.
        clickCentre(envRow("Prod"))
        tryCompare(mustShow("environmentTitle"), "text", "Prod")
        addVariable()
        editCell(1, 0, "prod")
        waitVariables([[true, "prod", "", 1, 1]])
        backend.close_request_tab(0)
        tryVerify(() => tabNames().length === 0)

        clickCentre(envRow("Dev"))
        tryCompare(mustShow("environmentTitle"), "text", "Dev")
        addVariable()
        waitVariables([[true, "", "", 1, 1]])
        editCell(1, 0, "dev")
        waitVariables([[true, "dev", "", 1, 1]])
        // Prod's tab draws its table with Prod's variable, and Dev's is not among the rows.
        clickCentre(envRow("Prod"))
        tryCompare(mustShow("environmentTitle"), "text", "Prod")
        waitVariables([[true, "prod", "", 1, 1]])
        addVariable()
        waitVariables([[true, "prod", "", 1, 1], [true, "", "", 1, 1]])
        win.mainArea.tabbar.currentIndex = 0
        tryCompare(shown("environmentTitle"), "text", "Dev")
        waitVariables([[true, "dev", "", 1, 1]])

        // Closing a tab to the left keeps the same environment in the editor.
        backend.open_request_tab()
        win.mainArea.tabbar.currentIndex = 1
        compare(tabNames(), ["Dev", "Prod", "Untitled"])
        tryCompare(mustShow("environmentTitle"), "text", "Prod")
        backend.close_request_tab(0)
        tryCompare(win.mainArea.tabbar, "currentIndex", 0)
        compare(shown("environmentTitle").text, "Prod")
        waitVariables([[true, "prod", "", 1, 1], [true, "", "", 1, 1]])
        addVariable()
        waitVariables([[true, "prod", "", 1, 1], [true, "", "", 1, 1], [true, "", "", 1, 1]])
        // A request tab shows no variables.
        win.mainArea.tabbar.currentIndex = 1
        mustShow("requestTab")
        tryVerify(() => !shown("variablesTable") && !shown("environmentTitle"))
    }

    function test_environment_selector() {
        const button = mustShow("environmentButton")
        compare(button.text, "No Environment")
        clickCentre(findChild(mustShow("environmentsEmptyState"), "emptyStateNewButton"))
        mustShow("nameDialogField")
        typeText("Dev")
        keyClick(Qt.Key_Return)
        waitNoPopup()
        clickCentre(button)
        chooseMenuEntry("Dev")
        tryCompare(button, "text", "Dev")

        openMenu("Dev")
        chooseMenuEntry("Rename")
        mustShow("nameDialogField")
        typeText("Live")
        keyClick(Qt.Key_Return)
        waitNoPopup()
        tryCompare(button, "text", "Live")
        clickCentre(button)
        tryVerify(() => menuEntry("Live (Current)") !== null)
        findChild(win.mainArea, "environmentMenu").close()
        waitNoPopup()

        openMenu("Live")
        chooseMenuEntry("Delete")
        clickCentre(mustShow("deleteDialogConfirm"))
        waitNoPopup()
        tryCompare(button, "text", "No Environment")
        clickCentre(button)
        tryVerify(() => menuEntry("No Environment (Current)") !== null)
        compare(menuTexts(), ["No Environment (Current)"])
    }
}
