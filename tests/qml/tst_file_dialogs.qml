import QtQuick
import QtCore
import QtTest
import "qrc:/"
import Tarnwick.Models

// The file dialogs as a user drives them with the keyboard and the mouse: a name typed into the
// "File name" field is written as typed (Enter or the button), a whole path is used as it is,
// the suffix rule, the question before a file is replaced, the buttons' texts, and the open
// dialogs (import, body files) with typed names and picked files.
SideBarTestCase {
    id: test
    name: "FileDialogs"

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
        for (const name of ["collectionExportDialog", "collectionImportDialog"]) {
            const dialog = findChild(sideBar, name)
            if (dialog && dialog.visible) dialog.reject()
            if (dialog) dialog.currentFolder = homeUrl()
        }
        waitNoPopup()
    }

    function homePath() { return String(StandardPaths.writableLocation(StandardPaths.HomeLocation)).replace(/^file:\/\//, "") }
    function homeUrl() { return "file://" + homePath() }
    function fileUrl(path) { return "file://" + path.split("/").map(encodeURIComponent).join("/") }
    function exists(path) { return LocalFiles.isFile(path) }
    function exportDialog() { return findChild(sideBar, "collectionExportDialog") }
    function importDialog() { return sideBar.importDialog() }

    // Opens "Export" on a new collection named `name`.
    function openExport(name) {
        backend.create_collection(backend.collections.index(-1, 0), name)
        const tree = findChild(sideBar, "collectionsTree")
        tryVerify(() => tree.itemAtCell(Qt.point(0, 0)) !== null)
        waitForItemPolished(tree)
        const r = tree.itemAtCell(Qt.point(0, 0))
        mouseClick(r, 60, r.height / 2, Qt.RightButton)
        chooseMenuEntry("Export")
        tryVerify(() => exportDialog().visible)
        compare(exportDialog().title, "Export Collection")
        compare(exportDialog().fileMode, TarnFileDialog.SaveFile)
        compare(shown("fileDialogAcceptButton").text, "Save")
    }

    function exportedName(path) {
        tryCompare(win.toast, "message", "Collection exported successfully", 5000)
        return JSON.parse(readFile(fileUrl(path))).info.name
    }

    // Typed names are file names as they stand; the suffix is added only to a name without one.
    function test_typed_names_data() {
        return [
            { tag: "percent escapes", typed: "x%41", saved: "x%41.json" },
            { tag: "encoded hash", typed: "x%23y", saved: "x%23y.json" },
            { tag: "encoded slash", typed: "a%2Fb", saved: "a%2Fb.json" },
            { tag: "hash, question mark and blanks", typed: "my export #1 ?2 50%", saved: "my export #1 ?2 50%.json" },
            { tag: "own suffix", typed: "notes.txt", saved: "notes.txt" },
            { tag: "Enter in the name field", typed: "entered #1", saved: "entered #1.json", byEnter: true },
        ]
    }
    function test_typed_names(data) {
        openExport("Typed")
        acceptFileDialogWithTypedName(data.typed, undefined, data.byEnter)
        tryVerify(() => !exportDialog().visible)
        compare(exportedName(homePath() + "/" + data.saved), "Typed")
        compare(decodeURIComponent(String(exportDialog().selectedFile).replace(/^file:\/\//, "")), homePath() + "/" + data.saved)
    }

    // A whole path typed into the name field is used as it is, and a folder gone to with Ctrl+L
    // leaves the button enabled as soon as a name is typed.
    function test_absolute_path_and_folder_move() {
        const folder = String(StandardPaths.writableLocation(StandardPaths.GenericConfigLocation)).replace(/^file:\/\//, "")
        openExport("Whole")
        acceptFileDialogWithTypedName(folder + "/x?1.json", undefined, true)
        tryVerify(() => !exportDialog().visible)
        compare(exportedName(folder + "/x?1.json"), "Whole")

        clearData()
        openExport("Moved")
        acceptFileDialogWithTypedName("moved", fileUrl(homePath()))
        compare(exportedName(homePath() + "/moved.json"), "Moved")
        clearData()
        openExport("Moved again")
        acceptFileDialogWithTypedName("moved again", fileUrl(folder))
        compare(exportedName(folder + "/moved again.json"), "Moved again")
    }

    // An existing file is replaced only once the user says so; "Cancel" goes back to the name.
    function test_replace_asks_first() {
        const path = homePath() + "/taken #1.json"
        verify(testFiles.write(fileUrl(path), "old"))
        openExport("Replacing")
        acceptFileDialogWithTypedName("taken #1", undefined, true)
        const prompt = mustShow("replaceFileConfirm")
        verify(exportDialog().visible)
        verify(findVisible(root(), o => o.text === "Replace \"taken #1.json\"?"))
        clickCentre(mustShow("replaceFileCancel"))
        tryVerify(() => !shown("replaceFileConfirm"))
        verify(exportDialog().visible)
        tryVerify(() => shown("fileNameTextField").activeFocus)
        compare(readFile(fileUrl(path)), "old")

        keyClick(Qt.Key_Return)
        clickCentre(mustShow("replaceFileConfirm"))
        tryVerify(() => !exportDialog().visible)
        compare(exportedName(path), "Replacing")
    }

    // The open dialogs: a typed name (Enter), a file picked from the list, and a name that names
    // no file, which keeps the dialog open with the reason.
    function test_open_dialogs() {
        verify(testFiles.write(fileUrl(homePath() + "/in #1.json"),
            '{"info":{"name":"Typed in","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},"item":[]}'))
        verify(testFiles.write(fileUrl(homePath() + "/picked.json"),
            '{"info":{"name":"Picked","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},"item":[]}'))
        clickCentre(findChild(mustShow("collectionsEmptyState"), "emptyStateImportButton"))
        tryVerify(() => importDialog().visible)
        compare(importDialog().fileMode, TarnFileDialog.OpenFile)
        compare(shown("fileDialogAcceptButton").text, "Open")
        acceptFileDialogWithTypedName("nothing here.json", undefined, true)
        verify(importDialog().visible)
        compare(mustShow("fileDialogMessage").text, "The file \"" + homePath() + "/nothing here.json\" does not exist.")
        keySequence(StandardKey.SelectAll)
        typeText("in #1.json")
        keyClick(Qt.Key_Return)
        tryVerify(() => !importDialog().visible)
        tryCompare(win.toast, "message", "Collection imported successfully", 5000)
        tryVerify(() => backend.collections.rowCount() === 1)

        clickCentre(findChild(mustShow("collectionsHeader"), "sideBarImportButton"))
        tryVerify(() => importDialog().visible)
        const entries = mustShow("fileDialogEntries")
        tryVerify(() => findAllVisible(entries, o => o.objectName === "fileDialogEntry" && o.fileName === "picked.json", []).length === 1)
        waitForItemPolished(entries)
        const picked = findAllVisible(entries, o => o.objectName === "fileDialogEntry" && o.fileName === "picked.json", [])[0]
        clickCentre(picked)
        compare(shown("fileNameTextField").text, "picked.json")
        clickCentre(shown("fileDialogAcceptButton"))
        tryVerify(() => !importDialog().visible)
        tryVerify(() => backend.collections.rowCount() === 2)
        compare(backend.collections.data(backend.collections.index(1, 0), TreeRole.Name), "Picked")
    }

    // The body's file picker takes a typed path through its own field.
    function test_body_file_picker() {
        const path = homePath() + "/body #2.bin"
        verify(testFiles.write(fileUrl(path), "bytes"))
        const newTab = findChild(win.mainArea, "newTabButton")
        verify(newTab, "the new tab button")
        clickCentre(newTab)
        tryVerify(() => findChild(win.mainArea, "optionsBar") !== null)
        const options = findChild(win.mainArea, "optionsBar")
        waitForItemPolished(options)
        const bodyButton = findAllVisible(options, o => o.text === "Body" && o.hasOwnProperty("clicked"), [])[0]
        verify(bodyButton, "the Body page button")
        clickCentre(bodyButton)
        tryVerify(() => findChild(win.mainArea, "bodyFileDialog") !== null)
        const body = findChild(win.mainArea, "bodyFileDialog")
        body.open()
        tryVerify(() => body.visible)
        compare(body.fileMode, TarnFileDialog.OpenFile)
        compare(body.title, "Select a file")
        acceptFileDialogWithTypedName(path, undefined, true)
        tryVerify(() => !body.visible)
        compare(backend.tabs.data(backend.tabs.index(0, 0), TabRole.BodyBinaryPath), path)

        // The form's file picker, the same way, with a name typed in the folder it shows.
        backend.set_request_body_type(0, BodyType.Form)
        backend.add_form_field(0)
        backend.update_form_field_is_file(0, 0, true)
        const picker = findChild(win.mainArea, "formFileDialog")
        picker.openFor(0)
        tryVerify(() => picker.visible)
        compare(picker.title, "Please choose a file to upload")
        acceptFileDialogWithTypedName("body #2.bin", undefined, true)
        tryVerify(() => !picker.visible)
        const form = backend.tabs.data(backend.tabs.index(0, 0), TabRole.BodyForm)
        compare(form.data(form.index(0, 0), FormFieldRole.FilePaths), [path])
    }
}
