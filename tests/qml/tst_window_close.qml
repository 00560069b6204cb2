import QtQuick
import QtTest
import Tarnwick.Models
import "Drawn.js" as Drawn

// Closing the window (its close(), as the title bar, Alt+F4 and the window manager do) while
// request tabs have unsaved changes asks what becomes of them first; the window closes only
// once each was saved or discarded.
WindowTestCase {
    id: test
    name: "WindowClose"

    function cleanup() {
        testFiles.setConfigFolderWritable(true)
        const save = findChild(area, "saveToCollectionDialog")
        if (save && save.opened)
            save.close()
        if (!window.visible) {
            window.visible = true
            window.requestActivate()
            tryVerify(() => window.active)
        }
    }

    property int collectionsMade: 0
    function collectionNamed(name) {
        for (let r = 0; r < backend.collections.rowCount(); ++r) {
            const index = backend.collections.index(r, 0)
            if (backend.collections.data(index, TreeRole.Name) === name)
                return index
        }
        fail("no collection " + name)
    }
    function newCollection() {
        const name = "Closing " + (++collectionsMade)
        backend.create_collection(backend.collections.index(-1, 0), name)
        return collectionNamed(name)
    }
    function modify(row) {
        backend.set_request_url(row, "http://example.invalid/" + row)
        verify(role(row, TabRole.IsModified))
    }
    // A request stored in a new collection, its tab modified; the collection's name.
    function storedTab() {
        const collection = newCollection()
        backend.create_collection_request(collection)
        modify(backend.tabs.rowCount() - 1)
        return backend.collections.data(collection, TreeRole.Name)
    }
    function looseTab() {
        backend.open_request_tab()
        modify(backend.tabs.rowCount() - 1)
    }
    // The close asked about is decided once every answer is in: the window has closed, or it
    // stays with its tabs.
    function closeDecided() {
        tryVerify(() => !area._closingWindow || !window.visible, 5000, "the close was never decided")
    }
    function closeAndAsk() {
        window.close()
        const dialog = child("unsavedDialog")
        tryVerify(() => dialog.opened)
        verify(window.visible, "the window closed before the answer")
        tryVerify(() => Drawn.whollyDrawn(child("unsavedMessage")))
        return dialog
    }

    function test_a_nothing_unsaved_closes_at_once() {
        backend.open_request_tab()
        bar.currentIndex = 0
        window.close()
        tryVerify(() => !window.visible)
        const dialog = findChild(area, "unsavedDialog")
        verify(!dialog || !dialog.visible, "the prompt showed")
    }

    // A stored and a loose tab, both modified, and each answer.
    function test_b_answers_data() {
        return [
            { tag: "cancel", answer: "unsavedCancelButton", closes: false, modified: 2 },
            { tag: "escape", answer: "", closes: false, modified: 2 },
            { tag: "discard", answer: "unsavedDiscardButton", closes: true },
            { tag: "save, the loose tab put in a collection", answer: "unsavedSaveButton", collection: true, closes: true },
            { tag: "save, no collection chosen", answer: "unsavedSaveButton", collection: false, closes: false, modified: 1 },
        ]
    }
    function test_b_answers(data) {
        const storedIn = storedTab()
        looseTab()
        bar.currentIndex = 1
        const target = newCollection()
        const dialog = closeAndAsk()
        compare(child("unsavedMessage").text, "You have 2 tabs with unsaved changes. Do you want to save them?")
        if (data.answer === "")
            keyClick(Qt.Key_Escape)
        else
            click(child(data.answer))
        tryVerify(() => !dialog.visible)

        if (data.collection !== undefined) {
            // The loose tab asks for a collection first, as when closing tabs.
            const save = child("saveToCollectionDialog")
            tryVerify(() => save.opened)
            compare(save.requestIndex, 1)
            verify(window.visible)
            if (data.collection) {
                const rows = findAll(save.contentItem, (o) => o.hasOwnProperty("isRequest")
                                     && o.name === backend.collections.data(target, TreeRole.Name))
                verify(rows.length > 0)
                click(rows[0])
                child("saveToCollectionName").text = "Kept at close"
                click(child("saveToCollectionSave"))
            } else {
                click(child("saveToCollectionCancel"))
            }
            tryVerify(() => !save.visible)
        }

        if (data.closes) {
            tryVerify(() => !window.visible, 5000, "the window stayed")
        } else {
            closeDecided()
            verify(window.visible, "the window closed")
            compare(backend.tabs.rowCount(), data.modified)
            for (let row = 0; row < data.modified; ++row)
                verify(role(row, TabRole.IsModified))
        }
        if (data.collection) {
            compare(backend.tabs.rowCount(), 0)
            const requests = backend.collections.rowCount(target)
            compare(backend.collections.data(backend.collections.index(requests - 1, 0, target), TreeRole.Name), "Kept at close")
            // The stored one was written: opened again, it has the edit and no changes.
            const row = backend.open_collection_request_tab(backend.collections.index(0, 0, collectionNamed(storedIn)))
            compare(role(row, TabRole.Url), "http://example.invalid/0")
            verify(!role(row, TabRole.IsModified))
        }
    }

    // A save that cannot be written keeps the window and the tabs' changes; the next close asks
    // again and can discard them.
    function test_c_failed_save_keeps_the_window() {
        storedTab()
        storedTab()
        testFiles.setConfigFolderWritable(false)
        let dialog = closeAndAsk()
        click(child("unsavedSaveButton"))
        tryVerify(() => !dialog.visible)
        closeDecided()
        verify(window.visible, "the window closed")
        compare(backend.tabs.rowCount(), 2)
        verify(role(0, TabRole.IsModified) && role(1, TabRole.IsModified))

        dialog = closeAndAsk()
        click(child("unsavedDiscardButton"))
        tryVerify(() => !window.visible)
    }

    // While Save to Collection is open the window waits for that answer, then asks as usual.
    function test_d_close_while_choosing_a_collection() {
        looseTab()
        bar.currentIndex = 0
        keySequence(StandardKey.Save)
        const save = child("saveToCollectionDialog")
        tryVerify(() => save.opened)
        // The window answers inside close(): here it stays and asks nothing yet.
        window.close()
        nextFrame()
        verify(window.visible, "the window closed")
        const unsaved = findChild(area, "unsavedDialog")
        verify(!unsaved || !unsaved.visible, "a second question opened")
        click(child("saveToCollectionCancel"))
        tryVerify(() => !save.visible)
        closeAndAsk()
        click(child("unsavedDiscardButton"))
        tryVerify(() => !window.visible)
    }
}
