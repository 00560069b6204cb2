import QtQuick
import QtCore
import QtTest
import "qrc:/"
import Tarnwick.Models

// The file dialogs as a user drives them with the keyboard and the mouse: a name typed into the
// "File name" field is written as typed (Enter or the button), a whole path is used as it is,
// the suffix rule, the question before a file is replaced (on the native route too, through a
// stand-in for the platform's dialog), the buttons' texts, the open dialogs (import, body files)
// with typed names and picked files, the list's keys, clean paths, a move to another folder,
// and short windows.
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
            if (dialog) dialog.selectedFile = ""
            if (dialog) dialog.nativeDialogSource = ""
        }
        const prompt = shown("replaceFileCancel")
        if (prompt) clickCentre(prompt)
        waitNoPopup()
        win.width = 1280
        win.height = 800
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
        // Other tests leave files in the home folder: the entry is brought into view first.
        for (let row = 0; row < entries.count; ++row)
            if (entries.model.name(row) === "picked.json") entries.positionViewAtIndex(row, ListView.Center)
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

    // The folder `name` in the home folder, made with the files named (each holding "old").
    function folderWith(name, files) {
        const path = homePath() + "/" + name
        verify(testFiles.makeFolder(fileUrl(path)))
        for (const file of files) verify(testFiles.write(fileUrl(path + "/" + file), "old"))
        return path
    }
    function folderField() { return mustShow("folderPathField") }
    function listedNames() {
        const list = mustShow("fileDialogEntries")
        const names = []
        for (let row = 0; row < list.count; ++row) names.push(list.model.name(row))
        return names
    }
    // Goes to `path` through the folder field (Ctrl+L, the path, Enter).
    function goToFolder(path) {
        keySequence("Ctrl+L")
        tryVerify(() => win.activeFocusItem && win.activeFocusItem.objectName === "folderPathField")
        keySequence(StandardKey.SelectAll)
        typeText(path)
        keyClick(Qt.Key_Return)
    }
    function typeName(name) {
        const field = mustShow("fileNameTextField")
        waitForRendering(field)
        mouseClick(field)
        keySequence(StandardKey.SelectAll)
        typeText(name)
    }

    // The platform's dialog checks the name as typed; a name without the suffix gets it here, and
    // a file of that name is replaced only once the user says so in the kit's question.
    function test_native_dialog_name_without_suffix_data() {
        return [
            { tag: "a URL, replaced by Enter", chosen: "url", keys: [Qt.Key_Return], replaced: true },
            { tag: "a plain path, replaced by Enter", chosen: "path", keys: [Qt.Key_Return], replaced: true },
            { tag: "kept by Escape", chosen: "url", keys: [Qt.Key_Escape], replaced: false, fresh: "fresh #1" },
            { tag: "kept by Cancel", chosen: "url", keys: [Qt.Key_Tab, Qt.Key_Return], replaced: false, fresh: "fresh #2" },
        ]
    }
    function test_native_dialog_name_without_suffix(data) {
        const path = homePath() + "/coll.json"
        verify(testFiles.write(fileUrl(path), "old"))
        sideBar.sanitizedExportFileName("x")  // makes the dialog
        exportDialog().nativeDialogSource = Qt.resolvedUrl("NativeFileDialogStandIn.qml")
        backend.create_collection(backend.collections.index(-1, 0), "Native")
        const tree = findChild(sideBar, "collectionsTree")
        tryVerify(() => tree.itemAtCell(Qt.point(0, 0)) !== null)
        waitForItemPolished(tree)
        const r = tree.itemAtCell(Qt.point(0, 0))
        mouseClick(r, 60, r.height / 2, Qt.RightButton)
        chooseMenuEntry("Export")
        const standIn = findChild(exportDialog(), "nativeFileDialogStandIn")
        verify(standIn, "the stand-in for the platform's dialog")
        tryVerify(() => standIn.shown)
        verify(!exportDialog().visible, "the kit's own dialog stays closed")
        compare(standIn.fileMode, TarnFileDialog.SaveFile)
        compare(LocalFiles.pathOf(String(standIn.selectedFile)), homePath() + "/Native.postman_collection.json")

        standIn.choose(data.chosen === "url" ? fileUrl(homePath() + "/coll") : homePath() + "/coll")
        mustShow("replaceFileConfirm")
        verify(findVisible(root(), o => o.text === "Replace \"coll.json\"?"))
        compare(readFile(fileUrl(path)), "old")
        for (const key of data.keys) keyClick(key)
        if (data.replaced) {
            compare(exportedName(path), "Native")
            compare(standIn.openings, 1)
            return
        }
        tryVerify(() => !shown("replaceFileConfirm"))
        // Back in the platform's dialog, with the name it would write.
        tryCompare(standIn, "openings", 2)
        verify(standIn.shown)
        compare(LocalFiles.pathOf(String(standIn.selectedFile)), path)
        standIn.cancel()
        wait(50)
        compare(readFile(fileUrl(path)), "old")

        // A new name is written without a question, with the suffix.
        clearData()
        backend.create_collection(backend.collections.index(-1, 0), "Fresh")
        tryVerify(() => tree.itemAtCell(Qt.point(0, 0)) !== null)
        waitForItemPolished(tree)
        mouseClick(tree.itemAtCell(Qt.point(0, 0)), 60, 10, Qt.RightButton)
        chooseMenuEntry("Export")
        tryVerify(() => standIn.shown)
        standIn.choose(fileUrl(homePath() + "/" + data.fresh))
        tryVerify(() => readFile(fileUrl(homePath() + "/" + data.fresh + ".json")).indexOf('"Fresh"') >= 0)
        verify(!shown("replaceFileConfirm"))
    }

    // The replace question answered from the keyboard: Enter gives its default answer (Replace),
    // and Enter on a button focused with Tab presses that button.
    function test_replace_question_by_keyboard_data() {
        return [
            { tag: "Enter at once", tabs: 0, replaced: true },
            { tag: "Tab to Cancel, Enter", tabs: 1, focused: "Cancel", replaced: false },
            { tag: "Tab to Replace, Enter", tabs: 2, focused: "Replace", replaced: true },
            { tag: "Escape", tabs: 0, escape: true, replaced: false },
        ]
    }
    function test_replace_question_by_keyboard(data) {
        const path = homePath() + "/taken.json"
        verify(testFiles.write(fileUrl(path), "old"))
        openExport("Keyed")
        acceptFileDialogWithTypedName("taken", undefined, true)
        mustShow("replaceFileConfirm")
        for (let i = 0; i < data.tabs; ++i) keyClick(Qt.Key_Tab)
        if (data.focused) compare(win.activeFocusItem.text, data.focused)
        keyClick(data.escape ? Qt.Key_Escape : Qt.Key_Return)
        if (data.replaced) {
            tryVerify(() => !exportDialog().visible)
            compare(exportedName(path), "Keyed")
        } else {
            tryVerify(() => !shown("replaceFileConfirm"))
            verify(exportDialog().visible)
            compare(readFile(fileUrl(path)), "old")
        }
    }

    // ".." and "./" typed as names: every path shown afterwards is clean, and Up goes up from it.
    function test_dot_names_give_clean_paths() {
        const c8 = folderWith("c8", ["in.json"])
        openExport("Dots")
        goToFolder(c8)
        tryCompare(folderField(), "text", c8)
        typeName("..")
        keyClick(Qt.Key_Return)
        tryCompare(folderField(), "text", homePath())
        verify(exportDialog().visible)
        clickCentre(mustShow("fileDialogUpButton"))
        tryCompare(folderField(), "text", LocalFiles.folderOf(homePath()))
        goToFolder(c8 + "/./../c8/")
        tryCompare(folderField(), "text", c8)

        typeName("./dot")
        keyClick(Qt.Key_Return)
        compare(exportedName(c8 + "/dot.json"), "Dots")
        compare(LocalFiles.pathOf(String(exportDialog().selectedFile)), c8 + "/dot.json")
        verify(String(exportDialog().selectedFile).indexOf("/./") < 0)
        clearData()
        openExport("Again")
        compare(folderField().text, c8)
        compare(shown("fileNameTextField").text, "Again.postman_collection.json")
    }

    // The list's keys in a long folder: End, Home, Page Down and Up, and first letters.
    function test_list_keys_in_a_long_folder() {
        const files = []
        for (let i = 0; i < 400; ++i) files.push("item" + String(i).padStart(3, "0") + ".json")
        files.push("alpha.json", "beta.json", "bravo.json", "zulu.json")
        const longFolder = folderWith("long", files)
        clickCentre(findChild(mustShow("collectionsEmptyState"), "emptyStateImportButton"))
        tryVerify(() => importDialog().visible)
        goToFolder(longFolder)
        const list = mustShow("fileDialogEntries")
        tryCompare(list, "count", 404)
        const name = shown("fileNameTextField")
        list.forceActiveFocus()
        keyClick(Qt.Key_End)
        compare(list.currentIndex, 403)
        compare(name.text, "zulu.json")
        waitForRendering(list)
        const last = list.itemAtIndex(403)
        verify(last && last.visible, "the last entry is drawn")
        const at = last.mapToItem(list, 0, 0)
        verify(at.y >= 0 && at.y + last.height <= list.height + 1, "the last entry is in view")
        keyClick(Qt.Key_Home)
        compare(list.currentIndex, 0)
        compare(name.text, "alpha.json")
        keyClick(Qt.Key_PageDown)
        verify(list.currentIndex > 1, "a page down moves more than one entry")
        const page = list.currentIndex
        keyClick(Qt.Key_PageDown)
        compare(list.currentIndex, 2 * page)
        keyClick(Qt.Key_PageUp)
        compare(list.currentIndex, page)
        keyClick("b")
        compare(name.text, "beta.json")
        keyClick("b")
        compare(name.text, "bravo.json")
        keyClick("b")
        compare(name.text, "beta.json")
        wait(1100)  // a pause ends the letters typed
        keyClick("i")
        keyClick("t")
        keyClick("e")
        keyClick("m")
        keyClick("2")
        compare(name.text, "item200.json")
        keyClick(Qt.Key_Return)
        tryVerify(() => !importDialog().visible)
    }

    // Suffixes match without regard to case; files of other suffixes stay out.
    function test_capital_suffixes_are_listed() {
        const mixed = folderWith("mixed", ["UPPER.JSON", "Mixed.Json", "lower.json", "other.txt", "json"])
        clickCentre(findChild(mustShow("collectionsEmptyState"), "emptyStateImportButton"))
        tryVerify(() => importDialog().visible)
        goToFolder(mixed)
        tryCompare(mustShow("fileDialogEntries"), "count", 3)
        compare(listedNames(), ["lower.json", "Mixed.Json", "UPPER.JSON"])
    }

    // After a move the old folder's entries are neither drawn nor pickable while the new folder
    // is read; then only the new folder's entries are listed.
    function test_no_stale_entries_after_a_move() {
        const small = folderWith("small", ["casea.json"])
        const files = []
        for (let i = 0; i < 3000; ++i) files.push("big" + i + ".json")
        const big = folderWith("big", files)
        openExport("Stale")
        goToFolder(small)
        const list = mustShow("fileDialogEntries")
        tryCompare(list, "count", 1)
        goToFolder(big)
        compare(folderField().text, big)
        verify(listedNames().indexOf("casea.json") < 0, "the old folder's entry is still listed")
        verify(findAllVisible(list, o => o.objectName === "fileDialogEntry" && o.fileName === "casea.json", []).length === 0,
               "the old folder's entry is still drawn")
        tryCompare(list, "count", 3000, 10000)
        verify(listedNames().indexOf("casea.json") < 0)
    }

    // A folder that cannot be read says so; a name too long for the file system keeps the dialog
    // open with the reason, and nothing is written.
    function test_unreadable_folder_and_overlong_name() {
        openExport("Long name")
        exportDialog().reject()
        tryVerify(() => !exportDialog().visible)
        exportDialog().currentFolder = fileUrl(homePath() + "/gone since")
        openExportAgain()
        tryCompare(mustShow("fileDialogEmptyText"), "text", "This folder cannot be read.")
        goToFolder(homePath())
        typeName("n".repeat(300))
        keyClick(Qt.Key_Return)
        compare(mustShow("fileDialogMessage").text, "The name is too long for this file system.")
        verify(exportDialog().visible)
        wait(50)
        verify(win.toast.message.indexOf("Name_Too_Long") < 0)
    }
    function openExportAgain() {
        const tree = findChild(sideBar, "collectionsTree")
        mouseClick(tree.itemAtCell(Qt.point(0, 0)), 60, 10, Qt.RightButton)
        chooseMenuEntry("Export")
        tryVerify(() => exportDialog().visible)
    }

    // Dialogs fit short windows: the file dialog at 1.5 times in 800 by 450 (533 by 300), and
    // the replace question in 1000 by 330; every button lies inside the window.
    function test_dialogs_fit_short_windows() {
        function inside(name) {
            const item = mustShow(name)
            waitForItemPolished(item.parent)
            const at = item.mapToItem(null, 0, 0)
            verify(at.x >= 0 && at.y >= 0 && at.x + item.width <= win.width && at.y + item.height <= win.height,
                   name + " at " + at.x + "," + at.y + " size " + item.width + "x" + item.height
                   + " lies inside " + win.width + "x" + win.height)
        }
        win.width = 533
        win.height = 300
        openExport("Short")
        waitForRendering(win.contentItem)
        inside("fileDialogAcceptButton")
        inside("fileDialogCancelButton")
        inside("fileNameTextField")
        exportDialog().reject()
        waitNoPopup()

        verify(testFiles.write(fileUrl(homePath() + "/short.json"), "old"))
        win.width = 1000
        win.height = 330
        openExportAgain()
        acceptFileDialogWithTypedName("short", undefined, true)
        mustShow("replaceFileConfirm")
        waitForRendering(win.contentItem)
        inside("replaceFileConfirm")
        inside("replaceFileCancel")
        keyClick(Qt.Key_Return)
        compare(exportedName(homePath() + "/short.json"), "Short")
    }

    // Every kit question takes Enter as its default answer and Escape as Cancel.
    function test_kit_questions_take_enter_and_escape() {
        backend.create_collection(backend.collections.index(-1, 0), "Doomed")
        const tree = findChild(sideBar, "collectionsTree")
        tryVerify(() => tree.itemAtCell(Qt.point(0, 0)) !== null)
        waitForItemPolished(tree)
        mouseClick(tree.itemAtCell(Qt.point(0, 0)), 60, 10, Qt.RightButton)
        chooseMenuEntry("Delete")
        mustShow("deleteDialogConfirm")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !shown("deleteDialogConfirm"))
        compare(backend.collections.rowCount(), 1)
        mouseClick(tree.itemAtCell(Qt.point(0, 0)), 60, 10, Qt.RightButton)
        chooseMenuEntry("Delete")
        mustShow("deleteDialogConfirm")
        keyClick(Qt.Key_Return)
        tryVerify(() => backend.collections.rowCount() === 0)
    }
}
