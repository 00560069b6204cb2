import QtQuick
import QtTest
import "qrc:/"
import Tarnwick.Models
import "Drawn.js" as Drawn

// The tab strip and the life of tabs, driven through the real window: new tabs, the selection
// after closing, the tab menu, renaming, the unsaved-changes prompt and the environment menu.
WindowTestCase {
    id: test
    name: "MainArea"

    // Request tabs opened with the plus button; the last one is current. Their page numbers
    // (not an edit) tell them apart: A is on page 0, B on page 1, ...
    function openTabs(count) {
        for (let i = 0; i < count; ++i) {
            click(child("newTabButton"))
            backend.set_request_active_options_tab(i, i)
        }
        compare(bar.count, count)
        compare(bar.currentIndex, count - 1)
        waitForRendering(window.contentItem)
    }
    function letter(row) { return String.fromCharCode(65 + role(row, TabRole.ActiveOptionsTab)) }
    function modify(row) {
        backend.set_request_url(row, "http://example.invalid/" + row)
        verify(role(row, TabRole.IsModified))
    }
    function letters() {
        const all = []
        for (let row = 0; row < backend.tabs.rowCount(); ++row)
            all.push(letter(row))
        return all
    }
    function openTabMenu(row) {
        click(tab(row), Qt.RightButton)
        const menu = child("tabMenu")
        tryVerify(() => menu.opened)
        return menu
    }
    function chooseFromTabMenu(row, text) {
        const menu = openTabMenu(row)
        const item = menuItem(menu, text)
        verify(item, "no menu item " + text)
        click(item)
        tryVerify(() => !menu.visible)
    }

    function test_a_new_tab_and_empty_state() {
        verify(child("emptyState").visible)
        keySequence(StandardKey.AddTab)
        compare(bar.count, 1)
        compare(bar.currentIndex, 0)
        verify(!child("emptyState").visible)
        const url = child("urlField")
        tryVerify(() => url.activeFocus)
        keySequence(StandardKey.Close)
        compare(bar.count, 0)
        tryCompare(bar, "currentIndex", -1)
        verify(child("emptyState").visible)
    }

    function test_b_strip_mirrors_tabs() {
        openTabs(2)
        compare(tab(0).text, "Untitled")
        compare(tab(0).tabType, TabKind.Request)
        compare(tab(0).method, "GET")
        verify(Qt.colorEqual(tab(0).methodColor, Theme.methodColors["GET"]))
        verify(tab(1).active)
        verify(!tab(0).active)

        backend.set_request_method(0, 1)
        compare(tab(0).method, "POST")
        verify(Qt.colorEqual(tab(0).methodColor, Theme.methodColors["POST"]))
        backend.set_request_method(0, 8)
        compare(tab(0).method, "TRACE")
        verify(Qt.colorEqual(tab(0).methodColor, Theme.colors.text.info._default))

        verify(tab(0).modified)
        verify(!tab(1).modified)
        modify(1)
        verify(tab(1).modified)
        backend.rename_request_tab(0, "<b>bold</b>")
        compare(tab(0).text, "<b>bold</b>")

        // A left click selects; right and middle clicks do not.
        click(tab(0))
        compare(bar.currentIndex, 0)
        click(tab(1), Qt.RightButton)
        compare(bar.currentIndex, 0)
        child("tabMenu").close()
    }

    function test_c_close_selection_data() {
        return [
            { tag: "current first", count: 3, current: 0, close: 0, how: "key", expect: "B" },
            { tag: "current middle", count: 3, current: 1, close: 1, how: "key", expect: "A" },
            { tag: "current last", count: 3, current: 2, close: 2, how: "key", expect: "B" },
            { tag: "current by its close button", count: 3, current: 1, close: 1, how: "button", expect: "A" },
            { tag: "before current by middle click", count: 3, current: 2, close: 0, how: "middle", expect: "C" },
            { tag: "before current by close button", count: 3, current: 2, close: 1, how: "button", expect: "C" },
            { tag: "after current by middle click", count: 3, current: 0, close: 2, how: "middle", expect: "A" },
            { tag: "only tab", count: 1, current: 0, close: 0, how: "key", expect: "" },
        ]
    }
    function test_c_close_selection(data) {
        openTabs(data.count)
        click(tab(data.current))
        compare(bar.currentIndex, data.current)
        if (data.how === "key") {
            keySequence(StandardKey.Close)
        } else if (data.how === "middle") {
            click(tab(data.close), Qt.MiddleButton)
        } else {
            const target = tab(data.close)
            mouseMove(target, target.width / 2, target.height / 2)
            const close = child("tabCloseButton", target)
            tryVerify(() => close.visible)
            click(close)
        }
        compare(bar.count, data.count - 1)
        tryCompare(test, "currentNameNow", data.expect)
        tryCompare(child("emptyState"), "visible", data.expect === "")
    }
    readonly property string currentNameNow: bar && bar.currentItem && bar.currentItem.rowIndex >= 0
                                             ? String.fromCharCode(65 + bar.currentItem.tabData.activeOptionsTab) : ""

    function test_d_tab_menu() {
        openTabs(2)
        let menu = openTabMenu(0)
        verify(menuItem(menu, "Duplicate").visible)
        click(menuItem(menu, "Duplicate"))
        compare(letters(), ["A", "B", "A"])
        compare(bar.currentIndex, 1)

        // Closing a tab before the current one keeps the current tab.
        chooseFromTabMenu(0, "Close tab")
        compare(letters(), ["B", "A"])
        tryCompare(test, "currentNameNow", "B")
    }

    function test_e_close_other_tabs_asks_for_the_modified() {
        openTabs(5)
        modify(0)
        modify(4)
        chooseFromTabMenu(2, "Close other tabs")
        compare(letters(), ["A", "C", "E"])
        const dialog = child("unsavedDialog")
        tryVerify(() => dialog.opened)
        compare(child("unsavedMessage").text, "You have 2 tabs with unsaved changes. Do you want to save them?")
        compare(dialog.indices, [2, 0])
        click(child("unsavedDiscardButton"))
        compare(letters(), ["C"])
        tryVerify(() => !dialog.visible)
    }

    function test_f_close_all_tabs() {
        openTabs(3)
        chooseFromTabMenu(1, "Close all tabs")
        compare(bar.count, 0)
        verify(!child("unsavedDialog").opened)
        tryCompare(bar, "currentIndex", -1)

        openTabs(3)
        modify(1)
        chooseFromTabMenu(0, "Close all tabs")
        compare(letters(), ["B"])
        const dialog = child("unsavedDialog")
        tryVerify(() => dialog.opened)
        compare(child("unsavedMessage").text, "Do you want to save the changes you made to \"Untitled\"?")
    }

    function test_g_unsaved_one_tab_discard_and_cancel() {
        openTabs(2)
        modify(1)
        keySequence(StandardKey.Close)
        const dialog = child("unsavedDialog")
        tryVerify(() => dialog.opened)
        compare(child("unsavedMessage").text, "Do you want to save the changes you made to \"Untitled\"?")
        click(child("unsavedCancelButton"))
        tryVerify(() => !dialog.visible)
        compare(dialog.indices, [])
        compare(letters(), ["A", "B"])

        keySequence(StandardKey.Close)
        tryVerify(() => dialog.opened)
        click(child("unsavedDiscardButton"))
        compare(letters(), ["A"])
        tryCompare(test, "currentNameNow", "A")
    }

    // Escape acts as "Cancel": the queue is emptied, so no later dialog closes a tab.
    function test_h_unsaved_escape_empties_the_queue() {
        openTabs(2)
        modify(0)
        modify(1)
        click(tab(1))
        keySequence(StandardKey.Close)
        const dialog = child("unsavedDialog")
        tryVerify(() => dialog.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !dialog.visible)
        compare(dialog.indices, [])
        compare(letters(), ["A", "B"])
    }

    function test_i_rename_request() {
        openTabs(2)
        keySequence("Ctrl+R")
        const dialog = child("renameDialog")
        tryVerify(() => dialog.opened)
        const field = child("renameField")
        compare(field.text, "Untitled")
        compare(field.placeholderText, "Request Name")
        compare(field.selectedText, "Untitled")
        tryVerify(() => field.activeFocus)
        const texts = findAll(dialog.contentItem, (o) => o.text === "Rename Request")
        compare(texts.length, 1)

        // Empty names are refused; names are kept as typed, blanks included.
        keyClick(Qt.Key_Backspace)
        verify(child("renameSaveButton").disabled)
        keyClick(Qt.Key_Return)
        verify(dialog.opened)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_N)
        keyClick(Qt.Key_Return)
        tryVerify(() => !dialog.visible)
        compare(names(), ["Untitled", " n"])

        chooseFromTabMenu(0, "Rename")
        tryVerify(() => dialog.opened)
        compare(field.text, "Untitled")
        field.text = "First"
        click(child("renameSaveButton"))
        compare(names(), ["First", " n"])
    }

    function test_j_environment_menu_without_environments() {
        while (backend.environments.rowCount() > 0)
            backend.delete_environment(0)
        const button = child("environmentButton")
        compare(button.text, backend.current_environment_name)
        click(button)
        const menu = child("environmentMenu")
        tryVerify(() => menu.opened)
        const none = findAll(menu.contentItem, (o) => typeof o.text === "string" && o.text.startsWith("No Environment") && o.hasOwnProperty("triggered"))
        compare(none.length, 1)
        compare(none[0].text, "No Environment (Current)")
        const separators = findAll(menu.contentItem, (o) => o.visible === true && o.implicitHeight === 1 && o.color !== undefined)
        compare(separators.length, 0)
        click(none[0])
        tryVerify(() => !menu.visible)
        compare(backend.current_environment_index, -1)
    }

    // A new top-level collection with a unique name; its tree index.
    property int collectionsMade: 0
    function newCollection() {
        const name = "Coll " + (++collectionsMade)
        backend.create_collection(backend.collections.index(-1, 0), name)
        for (let r = 0; r < backend.collections.rowCount(); ++r) {
            const index = backend.collections.index(r, 0)
            if (backend.collections.data(index, TreeRole.Name) === name)
                return index
        }
        fail("collection not created")
    }
    // A modified request tab stored in a new collection, made current; its row.
    function storedModifiedTab() {
        backend.create_collection_request(newCollection())
        const row = backend.tabs.rowCount() - 1
        bar.currentIndex = row
        modify(row)
        return row
    }
    function treeRow(dialog, name) {
        const rows = findAll(dialog.contentItem, (o) => o.name === name && o.hasOwnProperty("isRequest"))
        verify(rows.length > 0, "no tree row " + name)
        return rows[0]
    }

    function test_k_collection_and_environment_tabs() {
        const collection = newCollection()
        const name = backend.collections.data(collection, TreeRole.Name)
        bar.currentIndex = backend.open_collection_tab(collection)
        backend.create_environment("Env <i>k</i>")
        const environmentRow = backend.environments.rowCount() - 1
        bar.currentIndex = backend.open_environment_tab(environmentRow)
        compare(bar.count, 2)
        compare(tab(0).tabType, TabKind.Collection)
        verify(tab(0).isCollection)
        compare(tab(0).text, name)
        compare(tab(0).method, "")
        compare(tab(1).tabType, TabKind.Environment)
        verify(tab(1).isEnvironment)
        compare(tab(1).text, "Env <i>k</i>")
        verify(!tab(0).modified && !tab(1).modified)

        // The loaded content follows the kind.
        waitForRendering(window.contentItem)
        compare(child("tabContentLoader").item.tabIndex, 1)
        click(tab(0))
        tryVerify(() => child("tabContentLoader").item.tabIndex === 0)
        compare(child("tabContentLoader").item.modelData.name, name)

        // No "Duplicate" on either; renaming reads the kind.
        for (const row of [0, 1]) {
            const menu = openTabMenu(row)
            verify(!menuItem(menu, "Duplicate").visible)
            click(menuItem(menu, "Rename"))
            const dialog = child("renameDialog")
            tryVerify(() => dialog.opened)
            const kind = row === 0 ? "Collection" : "Environment"
            compare(findAll(dialog.contentItem, (o) => o.text === "Rename " + kind).length, 1)
            compare(child("renameField").placeholderText, kind + " Name")
            child("renameField").text = kind + " renamed"
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible)
            compare(role(row, TabRole.Name), kind + " renamed")
        }

        // Closing them never asks.
        keySequence(StandardKey.Close)
        waitForRendering(window.contentItem)
        keySequence(StandardKey.Close)
        compare(bar.count, 0)
        verify(!child("unsavedDialog").opened)
        backend.delete_environment(environmentRow)
    }

    function test_l_environment_menu() {
        backend.create_environment("Staging")
        backend.create_environment("<img src=x>")
        const last = backend.environments.rowCount() - 1
        click(child("environmentButton"))
        const menu = child("environmentMenu")
        tryVerify(() => menu.opened)
        const item = (text) => menuItem(menu, text)
        verify(item("No Environment (Current)"))
        verify(item("<img src=x>"))
        click(item("Staging"))
        tryVerify(() => !menu.visible)
        compare(backend.current_environment_index, last - 1)
        compare(child("environmentButton").text, "Staging")

        click(child("environmentButton"))
        tryVerify(() => menu.opened)
        verify(item("No Environment"))
        verify(item("Staging (Current)"))
        const separators = findAll(menu.contentItem, (o) => o.visible === true && o.implicitHeight === 1 && o.color !== undefined)
        compare(separators.length, 1)
        click(item("No Environment"))
        tryVerify(() => !menu.visible)
        compare(backend.current_environment_index, -1)
        backend.delete_environment(last)
        backend.delete_environment(last - 1)
    }

    function test_m_save_changes_batch_data() {
        return [ { tag: "added to a collection", add: true }, { tag: "save to collection cancelled", add: false } ]
    }
    // Two modified tabs, the higher without a collection: the stored one is saved only after
    // "Save to Collection" for the other has closed.
    function test_m_save_changes_batch(data) {
        const stored = storedModifiedTab()
        click(child("newTabButton"))
        const loose = stored + 1
        modify(loose)
        const target = newCollection()
        chooseFromTabMenu(0, "Close all tabs")
        const unsaved = child("unsavedDialog")
        tryVerify(() => unsaved.opened)
        click(child("unsavedSaveButton"))
        const save = child("saveToCollectionDialog")
        tryVerify(() => save.opened)
        compare(save.requestIndex, loose)
        compare(child("saveToCollectionName").text, "Untitled")
        compare(bar.count, 2)
        verify(role(stored, TabRole.IsModified))
        const saveButton = child("saveToCollectionSave")
        verify(saveButton.disabled)

        if (data.add) {
            click(treeRow(save, backend.collections.data(target, TreeRole.Name)))
            verify(!saveButton.disabled)
            child("saveToCollectionName").text = "Kept"
            click(saveButton)
            tryVerify(() => !save.visible)
            compare(bar.count, 0)
            const requests = backend.collections.rowCount(target)
            compare(backend.collections.data(backend.collections.index(requests - 1, 0, target), TreeRole.Name), "Kept")
        } else {
            click(child("saveToCollectionCancel"))
            tryVerify(() => !save.visible)
            compare(bar.count, 1)
            verify(role(0, TabRole.IsModified))
            compare(role(0, TabRole.Name), "Untitled")
        }
        compare(unsaved.indices, [])
    }

    function test_n_save_shortcut() {
        // A stored request saves in place.
        const row = storedModifiedTab()
        keySequence(StandardKey.Save)
        verify(!role(row, TabRole.IsModified))
        verify(!child("saveToCollectionDialog").opened)

        // A request of no collection asks for one; an empty name is refused.
        click(child("newTabButton"))
        modify(row + 1)
        keySequence(StandardKey.Save)
        const save = child("saveToCollectionDialog")
        tryVerify(() => save.opened)
        const name = child("saveToCollectionName")
        tryVerify(() => name.activeFocus)
        // The proposed name is selected: typing replaces it.
        compare(name.selectedText, "Untitled")
        for (const c of "My request")
            keyClick(c)
        compare(name.text, "My request")
        click(treeRow(save, backend.collections.data(backend.collections.index(0, 0), TreeRole.Name)))
        name.text = ""
        verify(child("saveToCollectionSave").disabled)
        name.forceActiveFocus()
        keyClick(Qt.Key_Return)
        verify(save.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !save.visible)
        verify(role(row + 1, TabRole.IsModified))
        compare(bar.count, 2)
    }

    // The dialog lies below the top bar and inside the window, in a window as tall as a
    // 1080-pixel screen gives at 1.5x, in a shorter and in a taller one.
    function test_n_save_to_collection_dialog_placement_data() {
        return [{ tag: "690 px", height: 690 }, { tag: "450 px", height: 450 }, { tag: "800 px", height: 800 },
                { tag: "1000 px", height: 1000 }]
    }
    function test_n_save_to_collection_dialog_placement(data) {
        window.height = data.height
        click(child("newTabButton"))
        modify(0)
        keySequence(StandardKey.Save)
        const save = child("saveToCollectionDialog")
        tryVerify(() => save.opened)
        const dialog = save.background.mapToItem(null, 0, 0, save.background.width, save.background.height)
        const topBar = window.topBar.mapToItem(null, 0, 0, window.topBar.width, window.topBar.height)
        verify(dialog.y >= topBar.y + topBar.height, "the dialog starts at " + dialog.y + " over the top bar")
        verify(dialog.y + dialog.height <= window.height, "the dialog ends at " + (dialog.y + dialog.height))
        verify(dialog.height >= 200, "the dialog is " + dialog.height + " px high")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !save.visible)
        window.height = 800
    }

    // A wheel turn towards the user scrolls the strip towards the last tab, away from the user
    // towards the first; the current tab is kept in view.
    function test_o_strip_wheel() {
        openTabs(14)
        waitForRendering(window.contentItem)
        verify(bar.contentWidth > bar.width)
        tryVerify(() => bar.contentX > 0)
        const end = bar.contentX
        mouseWheel(bar, bar.width / 2, bar.height / 2, 0, 120)
        tryVerify(() => !bar.flicking && !bar.moving)
        verify(bar.contentX < end)
        const middle = bar.contentX
        mouseWheel(bar, bar.width / 2, bar.height / 2, 0, -120)
        tryVerify(() => !bar.flicking && !bar.moving)
        verify(bar.contentX > middle)
    }

    // Each request of no collection asks in turn; cancelling keeps it and goes on.
    function test_p_save_changes_asks_for_each_loose_tab() {
        openTabs(2)
        modify(0)
        modify(1)
        chooseFromTabMenu(0, "Close all tabs")
        const unsaved = child("unsavedDialog")
        tryVerify(() => unsaved.opened)
        click(child("unsavedSaveButton"))
        const save = child("saveToCollectionDialog")
        tryVerify(() => save.opened)
        compare(save.requestIndex, 1)
        click(child("saveToCollectionCancel"))
        tryVerify(() => save.opened && save.requestIndex === 0)
        click(child("saveToCollectionCancel"))
        tryVerify(() => !save.visible)
        compare(bar.count, 2)
        verify(role(0, TabRole.IsModified) && role(1, TabRole.IsModified))
        compare(unsaved.indices, [])
    }

    // With no collection at all, the frame of Save to Collection says how to make one; the hint
    // gives way to the tree once there is one.
    function test_p_save_to_collection_without_collections() {
        while (backend.collections.rowCount() > 0)
            backend.delete_collection(backend.collections.index(0, 0))
        click(child("newTabButton"))
        modify(0)
        keySequence(StandardKey.Save)
        const save = child("saveToCollectionDialog")
        tryVerify(() => save.opened)
        const hint = child("saveToCollectionNoCollection")
        compare(hint.text, "No collections yet. Create one with \"New Collection\" in the side bar first.")
        tryVerify(() => Drawn.whollyDrawn(hint))
        const frame = Drawn.windowRect(hint.parent), drawn = Drawn.drawnRect(hint)
        verify(drawn.x >= frame.x && drawn.y >= frame.y && drawn.x + drawn.width <= frame.x + frame.width
               && drawn.y + drawn.height <= frame.y + frame.height, "inside the frame")
        verify(hint.contentWidth <= hint.width && hint.contentHeight <= hint.height, "the text fits")
        verify(child("saveToCollectionSave").disabled)

        backend.create_collection(backend.collections.index(-1, 0), "First")
        tryVerify(() => !hint.visible)
        click(treeRow(save, "First"))
        verify(!child("saveToCollectionSave").disabled)
        click(child("saveToCollectionCancel"))
        tryVerify(() => !save.visible)
    }

    // --- What is drawn where ------------------------------------------------------------------

    function overlap(a, b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
    }
    // The open pop-up (menu, tool tip) whose text is `text`, as drawn: its frame in the overlay.
    function shownPopup(text) {
        const layers = window.contentItem.parent.children
        for (let i = 0; i < layers.length; ++i) {
            if (!String(layers[i]).startsWith("QQuickOverlay"))
                continue
            const found = findAll(layers[i], (o) => o.text === text && o.visible === true)
            return found.length > 0 ? found[0].parent : null
        }
        return null
    }
    // The parts of `item` that a clipping ancestor cuts off, as "name: side" texts.
    function clippedSides(item) {
        const cut = []
        const r = Drawn.windowRect(item)
        for (let a = item.parent; a; a = a.parent) {
            if (!a.clip)
                continue
            const c = Drawn.windowRect(a)
            const name = a.objectName || String(a)
            if (r.x < c.x) cut.push(name + ": left")
            if (r.y < c.y) cut.push(name + ": top")
            if (r.x + r.width > c.x + c.width) cut.push(name + ": right")
            if (r.y + r.height > c.y + c.height) cut.push(name + ": bottom")
        }
        return cut
    }

    // The environment menu drops below its button, right edges aligned, wherever the button is
    // clicked: the button's label stays in sight.
    function test_q_environment_menu_opens_below_its_button_data() {
        return [ { tag: "left end", x: 4 }, { tag: "centre", x: -1 } ]
    }
    function test_q_environment_menu_opens_below_its_button(data) {
        const button = child("environmentButton")
        click(button, Qt.LeftButton, data.x < 0 ? button.width / 2 : data.x)
        const menu = child("environmentMenu")
        tryVerify(() => menu.opened)
        const frame = Drawn.windowRect(menu.background)
        const own = Drawn.windowRect(button)
        verify(!overlap(frame, own), "the menu covers its button")
        fuzzyCompare(frame.y, own.y + own.height + 1, 1)
        fuzzyCompare(frame.x + frame.width, own.x + own.width, 1)
        menu.close()
        tryVerify(() => !menu.visible)
    }

    // On a tab whose name is cut, the whole name shows over the tab and "Close Tab" over its
    // close button, each alone.
    function test_r_tab_tooltips() {
        openTabs(1)
        backend.rename_request_tab(0, "A request with a rather long name")
        const t = tab(0)
        mouseMove(t, 20, t.height / 2)
        tryVerify(() => shownPopup("A request with a rather long name") !== null, 5000, "name tool tip")
        const close = child("tabCloseButton", t)
        mouseMove(close, close.width / 2 - 1, close.height / 2)
        mouseMove(close, close.width / 2, close.height / 2)
        tryVerify(() => close.hovered)
        tryVerify(() => shownPopup("Close Tab") !== null, 5000, "close tool tip")
        const name = shownPopup("A request with a rather long name")
        verify(!name || !overlap(Drawn.windowRect(name), Drawn.windowRect(shownPopup("Close Tab"))), "the name covers \"Close Tab\"")
        mouseMove(window.contentItem, 1, window.height - 1)
        tryVerify(() => shownPopup("Close Tab") === null)
    }

    // A tab closed while its tool tip waits to open (the pointer on its close button): the
    // tab's button leaves the window at once and is deleted later, so the wait may end in
    // between (a loaded machine); the tip then opens nowhere and nothing is logged.
    function test_s_tab_closed_while_its_tooltip_waits() {
        failOnWarning(/cannot find any window/)
        openTabs(2)
        const close = child("tabCloseButton", tab(0))
        mouseMove(tab(0), 10, tab(0).height / 2)
        mouseMove(close, close.width / 2, close.height / 2)
        tryVerify(() => close.hovered)
        backend.close_request_tab(0)
        // The tip's delay runs out before the next events are handled.
        const until = Date.now() + 700
        while (Date.now() < until) {}
        wait(100)
        mouseMove(window.contentItem, 1, window.height - 1)
        verify(shownPopup("Close Tab") === null)
    }

    // The keyboard focus ring of each "Add New" is drawn whole.
    function test_t_add_new_focus_ring_is_whole_data() {
        return [
            { tag: "query parameters", button: "addNewButton", page: 0 },
            { tag: "headers", button: "addNewButton", page: 3 },
            { tag: "form fields", button: "addFieldButton", page: 1, body: BodyType.Form },
            { tag: "environment variables", button: "addVariableButton", environment: true }
        ]
    }
    function test_t_add_new_focus_ring_is_whole(data) {
        if (data.environment) {
            backend.create_environment("Ring")
            bar.currentIndex = backend.open_environment_tab(backend.environments.rowCount() - 1)
        } else {
            openTabs(1)
            backend.set_request_active_options_tab(0, data.page)
            if (data.body !== undefined)
                backend.set_request_body_type(0, data.body)
        }
        let add = null
        tryVerify(() => (add = findAll(area, (o) => o.objectName === data.button && o.visible)[0]) !== undefined)
        add.forceActiveFocus(Qt.TabFocusReason)
        verify(add.visualFocus)
        const ring = add.background.children[0]
        verify(ring.visible)
        waitForRendering(window.contentItem)
        compare(clippedSides(ring), [])
        if (data.environment)
            backend.delete_environment(backend.environments.rowCount() - 1)
    }
}
