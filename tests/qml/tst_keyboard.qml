import QtQuick
import QtTest
import Tarnwick.Models
import "qrc:///"
import "Drawn.js" as Drawn

// The window from the keyboard alone: the request editor and the response area walked with Tab
// and the arrows, the tables' remove cells, the top bar's workspace controls and the close
// prompt. Every item that takes the focus must be drawn whole and show that it has it.
WindowTestCase {
    id: test
    name: "Keyboard"

    readonly property string longJson: JSON.stringify({ items: Array.from({ length: 120 }, (_, i) => ({ id: i })) }, null, 2)

    function cleanup() {
        window.height = 800
        dropCollections()
        backend.set_sidebar_tab(SideBarPage.Collections)
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }
    function within(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }
    function describe(item) {
        return item ? String(item) + " " + JSON.stringify(item.objectName) + (item.text !== undefined ? " " + JSON.stringify(String(item.text)) : "") : "nothing"
    }
    // What the focused item draws to show it has the focus: a focus ring or frame, a text
    // cursor, or a border of 2 px (a text field's).
    function focusShown(item) {
        const rings = findAll(item, (o) => (o.objectName === "focusRing" || o.objectName === "focusFrame") && o.visible)
        if (rings.length > 0)
            return rings.some((ring) => Drawn.whollyDrawn(ring) && Drawn.drawnRect(ring).width > 0)
        if (item.cursorVisible === true)
            return true
        const frame = item.background ? item.background : item
        return frame.border !== undefined && frame.border.width >= 2
    }
    // Drawn whole; for a text in a scroll area of its own (a body), its cursor is.
    function shown(item) {
        const drawn = Drawn.drawnRect(item)
        if (drawn.width <= 0)
            return false
        if (item.cursorRectangle === undefined || Drawn.whollyDrawn(item))
            return Drawn.whollyDrawn(item)
        const c = item.cursorRectangle
        const r = item.mapToItem(null, c.x, c.y, Math.max(1, c.width), c.height)
        return r.x >= drawn.x && r.y >= drawn.y && r.x + r.width <= drawn.x + drawn.width && r.y + r.height <= drawn.y + drawn.height
    }
    // Presses a key and checks where the focus went: `expected(item)` holds for the focused
    // item, which is drawn whole and shows its focus.
    function press(key, modifiers, expected, what) {
        keyClick(key, modifiers)
        let item = null
        tryVerify(() => (item = window.activeFocusItem) !== null && expected(item), 2000,
                  "the focus is not on " + what + " but on " + describe(window.activeFocusItem))
        tryVerify(() => shown(item), 2000, what + " is not drawn whole: " + JSON.stringify(Drawn.drawnRect(item)))
        tryVerify(() => focusShown(item), 2000, what + " does not show its focus")
        return item
    }
    function tabTo(expected, what) { return press(Qt.Key_Tab, Qt.NoModifier, expected, what) }
    function backTo(expected, what) { return press(Qt.Key_Backtab, Qt.ShiftModifier, expected, what) }
    function named(name) { return (item) => item.objectName === name }
    // The focus in a pages bar, whose ring is drawn around the label `text`.
    function label(bar, text) {
        return (item) => within(item, child(bar))
                         && findAll(child(bar), (o) => o.objectName === "focusRing" && o.visible).some((ring) => ring.parent.parent.text === text)
    }

    // From the URL field, with Tab, Shift+Tab, the arrows, Space and typed text only: the
    // method, Send, each option page through its bar, a header row with its remove cell, the
    // response pages through theirs and the response text scrolled by its keys.
    function test_walk_the_editor_and_the_response_by_keyboard() {
        window.height = 720
        loopback.route("/long", 200, [["Content-Type", "application/json"]], longJson)
        keySequence(StandardKey.AddTab)
        tryVerify(() => child("urlField").activeFocus)
        typeText(loopback.url("/long"))
        keyClick(Qt.Key_Return)
        tryCompare(child("responseArea"), "status", RequestStatus.Success, 10000)

        tabTo(named("methodCombo"), "the method")
        tabTo(named("sendButton"), "Send")
        tabTo(label("optionsBar", "Parameters"), "the options bar")
        press(Qt.Key_Right, Qt.NoModifier, label("optionsBar", "Body"), "Body in the options bar")
        compare(role(0, TabRole.ActiveOptionsTab), RequestOptionsTab.Body)
        verify(child("body").visible)
        tabTo((item) => item.text === "None" && within(item, child("body")), "the first body kind")
        // Space picks a kind; its editor is reached next.
        tabTo((item) => item.text === "Text", "the second body kind")
        keyClick(Qt.Key_Space)
        compare(role(0, TabRole.BodyType), BodyType.Text)
        const kindOrBody = (item) => item.checked !== undefined || within(item, child("bodyText"))
        for (let turn = 0; turn < 10 && !within(window.activeFocusItem, child("bodyText")); ++turn)
            tabTo(kindOrBody, "a body kind or the body text")
        verify(within(window.activeFocusItem, child("bodyText")), "Tab never reached the body text")
        typeText("hi")
        compare(role(0, TabRole.BodyText), "hi")
        // Tab types a tab there; Ctrl+Tab leaves forward, Ctrl+Shift+Tab backward.
        keyClick(Qt.Key_Tab)
        compare(role(0, TabRole.BodyText), "hi\t")
        verify(within(window.activeFocusItem, child("bodyText")), "Tab left the body text")
        press(Qt.Key_Tab, Qt.ControlModifier, (item) => !within(item, child("bodyText")) && !within(item, child("body")),
              "what follows the body text")
        backTo((item) => within(item, child("bodyText")), "the body text")
        press(Qt.Key_Backtab, Qt.ControlModifier | Qt.ShiftModifier, (item) => item.checked !== undefined && within(item, child("body")),
              "a body kind")
        compare(role(0, TabRole.BodyText), "hi\t")
        const kindOrBar = (item) => item.checked !== undefined || within(item, child("optionsBar"))
        for (let turn = 0; turn < 10 && !child("optionsBar").activeFocus; ++turn)
            backTo(kindOrBar, "a body kind or the options bar")
        verify(window.activeFocusItem.text === "Body", "Shift+Tab from the kinds reaches the options bar")
        press(Qt.Key_Right, Qt.NoModifier, label("optionsBar", "Authorization"), "Authorization in the options bar")
        compare(role(0, TabRole.ActiveOptionsTab), RequestOptionsTab.Authorization)
        tabTo(named("authTypeCombo"), "the authorization type")
        backTo(label("optionsBar", "Authorization"), "Authorization in the options bar")
        press(Qt.Key_Right, Qt.NoModifier, label("optionsBar", "Headers"), "Headers in the options bar")
        press(Qt.Key_Right, Qt.NoModifier, label("optionsBar", "Headers"), "Headers, the last page")
        compare(role(0, TabRole.ActiveOptionsTab), RequestOptionsTab.Headers)

        // A header row made and filled from the keyboard; its remove cell lies in the Tab order.
        const headers = child("headers")
        tabTo(named("bulkEditCheck"), "Bulk edit")
        const headerModel = role(0, TabRole.Headers)
        const rows = headerModel.rowCount()
        const removeCell = (item) => item.tooltipText === "Remove Header"
        let removeCells = 0
        for (let turn = 0; turn < 4 * rows + 1 && !child("addNewButton", headers).activeFocus; ++turn) {
            if (removeCell(tabTo((item) => within(item, headers), "a cell of the headers table or Add New")))
                ++removeCells
        }
        compare(removeCells, rows)
        verify(child("addNewButton", headers).activeFocus, "Tab never reached Add New")
        keyClick(Qt.Key_Space)
        tryVerify(() => headerModel.rowCount() === rows + 1)
        // The new row's cells are laid out with the next frame.
        nextFrame()
        backTo(removeCell, "the row's remove cell")
        backTo((item) => item.placeholderText === "Value", "the value cell")
        backTo((item) => item.placeholderText === "Key", "the key cell")
        typeText("X-Keyboard")
        tabTo((item) => item.placeholderText === "Value", "the value cell")
        typeText("1")
        compare(headerModel.data(headerModel.index(rows, 0), ParamRole.Key), "X-Keyboard")
        compare(headerModel.data(headerModel.index(rows, 0), ParamRole.Value), "1")
        tabTo(removeCell, "the row's remove cell")
        tabTo(named("addNewButton"), "Add New")

        // The response pages' bar, then the text's own keys.
        tabTo(label("responseTabBar", "Pretty"), "the response pages bar")
        press(Qt.Key_Right, Qt.NoModifier, label("responseTabBar", "Raw"), "Raw in the response pages bar")
        compare(role(0, TabRole.ActiveResponseTab), ResponseTab.Body)
        verify(child("rawView").visible)
        press(Qt.Key_Left, Qt.NoModifier, label("responseTabBar", "Pretty"), "Pretty in the response pages bar")
        compare(role(0, TabRole.ActiveResponseTab), ResponseTab.Pretty)
        tabTo(named("wrapLinesCheckBox"), "Wrap lines")
        const view = tabTo(named("prettyView"), "the response text")
        const scroll = view._scrollArea
        const bottom = scroll.contentHeight - scroll.height
        verify(bottom > 10 * view._lineHeight, "the response fits its view")
        const keys = [[Qt.Key_Down, view._lineHeight], [Qt.Key_PageDown, view._lineHeight + view._renderViewportHeight],
                      [Qt.Key_End, bottom], [Qt.Key_Up, bottom - view._lineHeight],
                      [Qt.Key_PageUp, bottom - view._lineHeight - view._renderViewportHeight], [Qt.Key_Home, 0]]
        for (const [key, y] of keys) {
            press(key, Qt.NoModifier, named("prettyView"), "the response text")
            compare(scroll.contentY, y, "after key " + key)
        }
        // The first row drawn is the one scrolled to.
        press(Qt.Key_PageDown, Qt.NoModifier, named("prettyView"), "the response text")
        nextFrame()
        compare(view._firstVisibleRow, Math.floor((scroll.contentY - view.verticalPadding) / view._lineHeight))
        backTo(named("wrapLinesCheckBox"), "Wrap lines")
    }

    // A drop-down list opened with Space draws the row that Down and Up move to as the row under
    // the pointer is drawn, and no other; Enter picks that row. The method, the authorization
    // type and a form row's type, with the pointer away from the list.
    function test_drop_down_lists_draw_the_keyboard_row_data() {
        return [
            { tag: "method", combo: "methodCombo", owner: "tabContentLoader", page: RequestOptionsTab.Parameters,
              read: () => role(0, TabRole.Method), start: "GET", down: 2, up: 1, picked: "POST" },
            { tag: "authorization type", combo: "authTypeCombo", owner: "tabContentLoader", page: RequestOptionsTab.Authorization,
              read: () => role(0, TabRole.AuthType), start: AuthType.InheritFromParent, down: 2, up: 1, picked: AuthType.Basic },
            { tag: "form row type", combo: "formTypeCombo", owner: "body", page: RequestOptionsTab.Body,
              read: () => role(0, TabRole.BodyForm).data(role(0, TabRole.BodyForm).index(0, 0), FormFieldRole.IsFile),
              start: false, down: 1, up: 1, picked: true },
        ]
    }
    function test_drop_down_lists_draw_the_keyboard_row(data) {
        keySequence(StandardKey.AddTab)
        if (data.tag === "form row type") {
            backend.set_request_body_type(0, BodyType.Form)
            backend.add_form_field(0)
        }
        backend.set_request_active_options_tab(0, data.page)
        nextFrame()
        let combo = null
        tryVerify(() => (combo = findAll(child(data.owner), (o) => o.objectName === data.combo && o.visible)[0]) !== undefined)
        compare(data.read(), data.start)
        mouseMove(window.contentItem, window.width - 20, window.height - 20)
        combo.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryCompare(combo.popup, "opened", true)
        const list = findChild(combo.popup.contentItem, "comboList")
        verify(list)
        const brand = String(Theme.colors.background.brand._default)
        const drawnRows = () => {
            const rows = []
            for (let i = 0; i < combo.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row && String(row.background.color) === brand && Drawn.drawnRect(row).height > 0)
                    rows.push(i)
            }
            return rows
        }
        for (let i = 0; i < data.down; ++i)
            keyClick(Qt.Key_Down)
        compare(combo.highlightedIndex, data.down)
        tryCompare(list, "currentIndex", data.down)
        nextFrame()
        compare(drawnRows(), [data.down])
        compare(String(list.itemAtIndex(data.down).contentItem.color), String(Theme.colors.text.primary._default))
        for (let i = data.down; i > data.up; --i)
            keyClick(Qt.Key_Up)
        nextFrame()
        compare(drawnRows(), [data.up])
        keyClick(Qt.Key_Return)
        tryCompare(combo.popup, "visible", false)
        compare(data.read(), data.picked)
    }

    // A top-level collection named `name`, and its model index.
    function makeCollection(name) {
        backend.create_collection(backend.collections.index(-1, 0), name)
        return backend.collections.index(backend.collections.rowCount() - 1, 0)
    }
    function dropCollections() {
        while (backend.collections.rowCount() > 0)
            backend.delete_collection(backend.collections.index(0, 0))
        while (backend.environments.rowCount() > 0)
            backend.delete_environment(0)
        backend.close_all_request_tabs()
    }
    // The tree's row item that shows `name`.
    function rowNamed(tree, name) {
        const rows = findAll(tree, (o) => o.objectName === "rowName" && o.text === name && o.visible)
        return rows.length > 0 ? rows[0] : null
    }
    // The ring drawn on the row the keys act on, and the name in that row; null and "" unless
    // one item shows it (between an expansion and the next frame, items not yet laid out again
    // can name the same row).
    function keyRings(tree) { return findAll(tree.contentItem, (o) => o.objectName === "focusRing" && o.visible) }
    function keyRing(tree) {
        const rings = keyRings(tree)
        return rings.length === 1 ? rings[0] : null
    }
    function keyRowName(tree) {
        const ring = keyRing(tree)
        if (!ring)
            return ""
        const names = findAll(ring.parent, (o) => o.objectName === "rowName" || o.objectName === "environmentName")
        return names.length > 0 ? names[0].text : ""
    }
    // Presses keys until `done()` holds (at most `turns` of them), each landing as `expected`.
    function tabUntil(done, expected, what, turns) {
        for (let turn = 0; turn < (turns || 10) && !done(); ++turn)
            tabTo(expected, what)
        verify(done(), "Tab never reached " + what)
    }

    // From Ctrl+S on a new tab to the request stored, by keyboard alone: the name typed, Tab to
    // the tree, Down to the second collection, Space chooses it, Tab to Save, Space saves.
    function test_save_to_collection_by_keyboard() {
        makeCollection("Keys First")
        const second = makeCollection("Keys Second")
        keySequence(StandardKey.AddTab)
        tryVerify(() => child("urlField").activeFocus)
        typeText("http://127.0.0.1:9/kept")
        verify(role(0, TabRole.IsModified))
        keySequence(StandardKey.Save)
        const dialog = child("saveToCollectionDialog")
        tryCompare(dialog, "opened", true)
        tryVerify(() => child("saveToCollectionName").activeFocus)
        typeText("Stored by keys")
        const tree = tabTo(named("saveToCollectionTree"), "the collection tree")
        compare(keyRowName(tree), "Keys First")
        verify(child("saveToCollectionSave").disabled, "a collection is chosen before any was")
        press(Qt.Key_Down, Qt.NoModifier, named("saveToCollectionTree"), "the collection tree")
        compare(keyRowName(tree), "Keys Second")
        keyClick(Qt.Key_Space)
        compare(tree.currentRow, 1)
        verify(!child("saveToCollectionSave").disabled)
        // The chosen row is drawn on the brand colour.
        const chosen = rowNamed(tree, "Keys Second").parent.parent.children[0]
        compare(String(chosen.color), String(Theme.colors.background.brand._default))
        tabTo(named("saveToCollectionCancel"), "Cancel")
        tabTo(named("saveToCollectionSave"), "Save")
        keyClick(Qt.Key_Space)
        tryCompare(dialog, "opened", false)
        verify(!role(0, TabRole.IsModified))
        compare(backend.collections.rowCount(second), 1)
        compare(backend.collections.data(backend.collections.index(0, 0, second), TreeRole.Name), "Stored by keys")
        dropCollections()
    }

    // The side bar's tree entered with Tab and walked with the arrows: Right opens a collection
    // and steps in, Enter opens a request, Shift+F10 and the menu key open a row's menu, Left
    // steps out and closes, Enter on a collection opens its tab.
    function test_side_bar_tree_by_keyboard() {
        const folder = makeCollection("Keys Folder")
        makeCollection("Keys Other")
        backend.create_collection_request(folder)
        backend.rename_collection_request(backend.collections.index(0, 0, folder), "Keys Request")
        backend.close_all_request_tabs()
        bar.currentIndex = -1
        const tree = child("collectionsTree", window.sideBar)
        child("sideBarTab0", window.sideBar).forceActiveFocus(Qt.TabFocusReason)
        tabUntil(() => tree.activeFocus, (item) => within(item, window.sideBar), "the collections tree")
        tryVerify(() => focusShown(tree), 2000, "the tree shows no focus")
        compare(keyRowName(tree), "Keys Folder")
        const step = (key, modifiers, name) => {
            press(key, modifiers, named("collectionsTree"), "the collections tree")
            tryVerify(() => keyRowName(tree) === name, 2000, "the keys are on " + keyRowName(tree) + ", not on " + name)
            nextFrame()
            compare(keyRings(tree).length, 1)
            compare(keyRowName(tree), name)
        }
        step(Qt.Key_Down, Qt.NoModifier, "Keys Other")
        step(Qt.Key_Up, Qt.NoModifier, "Keys Folder")
        step(Qt.Key_Right, Qt.NoModifier, "Keys Folder")
        verify(tree.isExpanded(0))
        step(Qt.Key_Right, Qt.NoModifier, "Keys Request")
        step(Qt.Key_Return, Qt.NoModifier, "Keys Request")
        tryCompare(bar, "count", 1)
        compare(bar.currentIndex, 0)
        compare(role(0, TabRole.Name), "Keys Request")

        // Shift+F10 opens the request's menu at its row; Escape gives the keys back to the tree.
        const rowAt = Drawn.windowRect(keyRing(tree).parent)
        keyClick(Qt.Key_F10, Qt.ShiftModifier)
        let menu = child("requestMenu", window.sideBar)
        tryCompare(menu, "opened", true)
        compare(menu.targetRow, 1)
        compare(menu.targetName, "Keys Request")
        const menuAt = menu.contentItem.parent.mapToItem(null, 0, 0)
        verify(menuAt.y >= rowAt.y && menuAt.y <= rowAt.y + rowAt.height + 1, "the menu opened at y " + menuAt.y + ", away from the row at " + rowAt.y)
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "visible", false)
        tryVerify(() => tree.activeFocus, 2000, "the tree lost the keys to " + describe(window.activeFocusItem))

        step(Qt.Key_Left, Qt.NoModifier, "Keys Folder")
        // The menu key opens the collection's menu; Down and Enter choose "New Request" there.
        keyClick(Qt.Key_Menu)
        menu = child("collectionMenu", window.sideBar)
        tryCompare(menu, "opened", true)
        compare(menu.targetRow, 0)
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "visible", false)
        step(Qt.Key_Left, Qt.NoModifier, "Keys Folder")
        verify(!tree.isExpanded(0))
        step(Qt.Key_End, Qt.NoModifier, "Keys Other")
        step(Qt.Key_Home, Qt.NoModifier, "Keys Folder")
        step(Qt.Key_Space, Qt.NoModifier, "Keys Folder")
        verify(tree.isExpanded(0))
        step(Qt.Key_Enter, Qt.NoModifier, "Keys Folder")
        tryCompare(bar, "count", 2)
        compare(role(bar.currentIndex, TabRole.TabTypeRole), TabKind.Collection)
        verify(tree.isExpanded(0), "Enter folded the collection")
        dropCollections()
    }

    // The environments entered with Tab: the arrows move, Enter opens one, Shift+F10 opens its
    // menu.
    function test_environments_by_keyboard() {
        backend.create_environment("Keys Dev")
        backend.create_environment("Keys Prod")
        const page1 = child("sideBarTab1", window.sideBar)
        page1.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryCompare(backend, "sidebar_tab", SideBarPage.Environments)
        const list = child("environmentsList", window.sideBar)
        tabUntil(() => list.activeFocus, (item) => within(item, window.sideBar), "the environments")
        tryVerify(() => focusShown(list), 2000, "the list shows no focus")
        compare(keyRowName(list), "Keys Dev")
        press(Qt.Key_Down, Qt.NoModifier, named("environmentsList"), "the environments")
        compare(keyRowName(list), "Keys Prod")
        keyClick(Qt.Key_Return)
        tryCompare(bar, "count", 1)
        compare(role(0, TabRole.TabTypeRole), TabKind.Environment)
        compare(role(0, TabRole.Name), "Keys Prod")
        compare(bar.currentIndex, 0)
        keyClick(Qt.Key_F10, Qt.ShiftModifier)
        const menu = child("environmentRowMenu", window.sideBar)
        tryCompare(menu, "opened", true)
        compare(menu.targetRow, 1)
        compare(menu.targetName, "Keys Prod")
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "visible", false)
        tryVerify(() => list.activeFocus)
        press(Qt.Key_Up, Qt.NoModifier, named("environmentsList"), "the environments")
        compare(keyRowName(list), "Keys Dev")
        backend.set_sidebar_tab(SideBarPage.Collections)
        dropCollections()
    }

    // Tabs take the focus from Tab and show it; Space makes one current; Shift+F10 or the menu
    // key opens its menu below it; Ctrl+PgDown and Ctrl+PgUp switch tabs round the ends, also
    // from the URL field.
    function test_tab_strip_by_keyboard_data() {
        return [ { tag: "Shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier },
                 { tag: "Menu", key: Qt.Key_Menu, modifiers: Qt.NoModifier } ]
    }
    function test_tab_strip_by_keyboard(data) {
        for (let i = 0; i < 3; ++i)
            keySequence(StandardKey.AddTab)
        compare(bar.currentIndex, 2)
        tryVerify(() => child("urlField").activeFocus)
        keyClick(Qt.Key_PageDown, Qt.ControlModifier)
        compare(bar.currentIndex, 0)
        keyClick(Qt.Key_PageUp, Qt.ControlModifier)
        compare(bar.currentIndex, 2)
        keyClick(Qt.Key_PageUp, Qt.ControlModifier)
        compare(bar.currentIndex, 1)
        verify(Drawn.whollyDrawn(tab(1)))

        tab(0).forceActiveFocus(Qt.TabFocusReason)
        const first = tabTo((item) => item === tab(1), "the second tab")
        tabTo((item) => item === tab(2), "the third tab")
        backTo((item) => item === tab(1), "the second tab")
        backTo((item) => item === tab(0), "the first tab")
        keyClick(Qt.Key_Space)
        compare(bar.currentIndex, 0)
        tabTo((item) => item === tab(1), "the second tab")
        keyClick(data.key, data.modifiers)
        const menu = child("tabMenu")
        tryCompare(menu, "opened", true)
        compare(menu.targetRow, 1)
        const below = tab(1).mapToItem(null, 0, tab(1).height)
        const placed = menu.contentItem.parent.mapToItem(null, 0, 0)
        verify(Math.abs(placed.x - below.x) < 1 && Math.abs(placed.y - below.y) < 1,
               "the menu opened at " + placed + ", not below the tab at " + below)
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "visible", false)
        tryVerify(() => tab(1).activeFocus, 2000, "the tab lost the focus to " + describe(window.activeFocusItem))
        compare(bar.currentIndex, 0)
    }

    // In a window 333 px high "Save to Collection" keeps a row of its tree in view, with its
    // buttons; the keys scroll the tree to the row they reach.
    function test_save_to_collection_in_a_short_window() {
        for (let i = 0; i < 6; ++i)
            makeCollection("Keys Short " + i)
        window.height = 333
        tryCompare(window.contentItem, "height", 333)
        keySequence(StandardKey.AddTab)
        tryVerify(() => child("urlField").activeFocus)
        typeText("x")
        keySequence(StandardKey.Save)
        const dialog = child("saveToCollectionDialog")
        tryCompare(dialog, "opened", true)
        nextFrame()
        const tree = child("saveToCollectionTree")
        for (const name of ["saveToCollectionName", "saveToCollectionCancel", "saveToCollectionSave"])
            verify(Drawn.whollyDrawn(child(name)), name + " is cut: " + JSON.stringify(Drawn.drawnRect(child(name))))
        const firstRow = rowNamed(tree, "Keys Short 0")
        verify(firstRow, "no row of the tree is made")
        verify(Drawn.whollyDrawn(firstRow.parent.parent), "the first row is cut: " + JSON.stringify(Drawn.drawnRect(firstRow.parent.parent)))
        tryVerify(() => child("saveToCollectionName").activeFocus)
        tabTo(named("saveToCollectionTree"), "the collection tree")
        for (let i = 1; i < 6; ++i) {
            press(Qt.Key_Down, Qt.NoModifier, named("saveToCollectionTree"), "the collection tree")
            nextFrame()
            const ring = keyRing(tree)
            tryVerify(() => keyRing(tree) && Drawn.whollyDrawn(keyRing(tree).parent))
            verify(ring && Drawn.whollyDrawn(ring.parent), "row " + i + " is not in view: " + JSON.stringify([tree.height, tree.contentY, tree.contentHeight, ring ? Drawn.windowRect(ring.parent) : null, ring ? Drawn.drawnRect(ring.parent) : null]))
            compare(keyRowName(tree), "Keys Short " + i)
        }
        keyClick(Qt.Key_Return)
        compare(tree.currentRow, 5)
        dialog.close()
        dropCollections()
    }

    // Tab reaches every remove cell of the three kinds of table; Space on one removes its row
    // and leaves the focus on the remove cell now in its place (the row below it moved up, or
    // the row above it for the last row), and on "Add New" once the table is empty.
    function test_remove_cells_by_keyboard_data() {
        return [
            { tag: "headers", tooltip: "Remove Header", owner: "headers", table: "table", add: "addNewButton",
              fill: () => { backend.bulk_edit_headers(0, "a:1\nb:2\nc:3"); backend.set_request_active_options_tab(0, RequestOptionsTab.Headers) },
              rows: () => role(0, TabRole.Headers).rowCount() },
            { tag: "form fields", tooltip: "Remove Field", owner: "body", table: "formTable", add: "addFieldButton",
              fill: () => {
                  backend.set_request_body_type(0, BodyType.Form)
                  for (let i = 0; i < 3; ++i) backend.add_form_field(0)
                  backend.set_request_active_options_tab(0, RequestOptionsTab.Body)
              },
              rows: () => role(0, TabRole.BodyForm).rowCount() },
            { tag: "environment variables", tooltip: "Remove Variable", owner: "tabContentLoader", table: "variablesTable", add: "addVariableButton",
              fill: () => {
                  backend.create_environment("Keys")
                  bar.currentIndex = backend.open_environment_tab(backend.environments.rowCount() - 1)
                  for (let i = 0; i < 3; ++i) backend.add_env_variable()
              },
              rows: () => backend.environment_editor_variables_model.rowCount() },
        ]
    }
    function test_remove_cells_by_keyboard(data) {
        if (data.tag !== "environment variables")
            keySequence(StandardKey.AddTab)
        data.fill()
        compare(data.rows(), 3)
        nextFrame()
        const table = child(data.table, child(data.owner))
        const add = child(data.add, child(data.owner))
        const removeCell = (item) => item.tooltipText === data.tooltip && within(item, table)
        // From the first check cell of the table to the last remove cell.
        const first = findAll(table, (o) => o.checked !== undefined && o.activeFocusOnTab && o.visible)
        verify(first.length > 0)
        first[0].forceActiveFocus(Qt.TabFocusReason)
        let reached = 0
        for (let turn = 0; turn < 30 && reached < 3; ++turn) {
            if (removeCell(tabTo((item) => within(item, table), "a cell of the table")))
                ++reached
        }
        compare(reached, 3)
        for (let left = 2; left >= 0; --left) {
            const cell = window.activeFocusItem
            const y = Drawn.windowRect(cell).y
            press(Qt.Key_Space, Qt.NoModifier, left > 0 ? removeCell : (item) => item === add,
                  left > 0 ? "a remove cell" : "Add New")
            compare(data.rows(), left)
            if (left > 0) {
                // In the same place, or a row higher when the last row went.
                const now = Drawn.windowRect(window.activeFocusItem).y
                verify(now === y || Math.abs(now - (y - 39)) < 0.5, "the focus moved from y " + y + " to " + now)
            }
        }
        if (data.tag === "environment variables")
            backend.delete_environment(backend.environments.rowCount() - 1)
    }

    // A multipart file row's "Upload file" lies in the Tab order, shows its focus and opens the
    // file dialog with Space, Return or Enter.
    function test_upload_file_by_keyboard_data() {
        return [ { tag: "Space", key: Qt.Key_Space }, { tag: "Return", key: Qt.Key_Return }, { tag: "Enter", key: Qt.Key_Enter } ]
    }
    function test_upload_file_by_keyboard(data) {
        keySequence(StandardKey.AddTab)
        backend.set_request_body_type(0, BodyType.Form)
        backend.add_form_field(0)
        backend.update_form_field_is_file(0, 0, true)
        backend.set_request_active_options_tab(0, RequestOptionsTab.Body)
        nextFrame()
        const table = child("formTable", child("body"))
        tryVerify(() => findAll(table, (o) => o.objectName === "uploadFileButton" && o.visible).length === 1)
        const first = findAll(table, (o) => o.checked !== undefined && o.activeFocusOnTab && o.visible)
        verify(first.length > 0)
        first[0].forceActiveFocus(Qt.TabFocusReason)
        for (let turn = 0; turn < 4 && window.activeFocusItem.objectName !== "uploadFileButton"; ++turn)
            tabTo((item) => within(item, table), "a cell of the form table")
        compare(window.activeFocusItem.objectName, "uploadFileButton")
        const dialog = child("formFileDialog", child("body"))
        verify(!dialog.visible)
        keyClick(data.key)
        tryVerify(() => dialog.visible, 2000, "the file dialog did not open")
        compare(dialog.fieldRow, 0)
        dialog.close()
        tryVerify(() => !dialog.visible)
    }

    // The top bar's controls and the side bar's page buttons show the focus that Tab gives
    // them; a click draws no ring. "Workspace Actions" pressed with Space opens its menu right
    // below itself, wherever the pointer is (a click opens it at the pointer, which the offscreen
    // platform does not follow), and its tool tip does not cover the menu.
    function test_workspace_controls_by_keyboard() {
        const topBar = window.topBar
        const button = topBar.workspaceActionsButton
        const ring = (item) => findAll(item, (o) => o.objectName === "focusRing" && o.visible).length > 0
        const pages = [child("sideBarTab0", window.sideBar), child("sideBarTab1", window.sideBar)]
        click(pages[1])
        tryCompare(backend, "sidebar_tab", SideBarPage.Environments)
        verify(!ring(pages[1]), "a click drew a focus ring")
        click(pages[0])
        tryCompare(backend, "sidebar_tab", SideBarPage.Collections)
        verify(!ring(pages[0]), "a click drew a focus ring")

        topBar.settingsButton.forceActiveFocus(Qt.TabFocusReason)
        verify(focusShown(topBar.settingsButton), "Settings shows no focus")
        tabTo((item) => item === pages[0], "the side bar's first page button")
        tabTo((item) => item === pages[1], "the side bar's second page button")
        backTo((item) => item === pages[0], "the side bar's first page button")
        backTo((item) => item === topBar.settingsButton, "Settings")
        backTo((item) => item === button, "Workspace Actions")
        backTo((item) => item === topBar.workspaceSelector, "the workspace selector")
        tabTo((item) => item === button, "Workspace Actions")

        // The pointer rests on the button until its tip shows; Space then opens the menu.
        mouseMove(button, button.width / 2, button.height / 2)
        tryVerify(() => button.toolTip.opened, 5000, "the tip never showed")
        keyClick(Qt.Key_Space)
        const menu = topBar.actionsMenu
        tryCompare(menu, "opened", true)
        tryVerify(() => !button.toolTip.visible, 2000, "the tip stays over the menu")
        const at = button.mapToItem(null, 0, button.height)
        const placed = menu.contentItem.parent.mapToItem(null, 0, 0)
        verify(Math.abs(placed.x - at.x) < 1 && Math.abs(placed.y - at.y) < 1,
               "the menu opened at " + placed + ", not below the button at " + at)
        // Tab, or Down, reaches its items, each drawn as under the pointer; Enter chooses one.
        mouseMove(window.contentItem, 900, 500)
        const rename = findChild(menu.contentItem, "renameMenuItem")
        const idle = String(rename.background.color)
        keyClick(Qt.Key_Tab)
        verify(rename.activeFocus)
        verify(String(rename.background.color) !== idle, "the focused item looks as the others")
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "visible", false)
        verify(button.activeFocus)
        keyClick(Qt.Key_Space)
        tryCompare(menu, "opened", true)
        keyClick(Qt.Key_Down)
        verify(rename.activeFocus && rename.visualFocus)
        keyClick(Qt.Key_Return)
        tryCompare(menu, "visible", false)
        const dialog = topBar.renameDialog
        tryCompare(dialog, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
    }

    // In a menu the arrows move between the items shown and enabled, round the ends; Enter
    // and Space choose the focused one.
    function test_menu_arrows() {
        keySequence(StandardKey.AddTab)
        keySequence(StandardKey.AddTab)
        nextFrame()
        click(tab(0), Qt.RightButton)
        const menu = child("tabMenu")
        tryCompare(menu, "opened", true)
        const focused = () => window.activeFocusItem ? String(window.activeFocusItem.text) : ""
        const walk = [[Qt.Key_Down, "Rename"], [Qt.Key_Down, "Duplicate"], [Qt.Key_Down, "Close tab"],
                      [Qt.Key_Down, "Close other tabs"], [Qt.Key_Down, "Close all tabs"], [Qt.Key_Down, "Rename"],
                      [Qt.Key_Up, "Close all tabs"], [Qt.Key_Up, "Close other tabs"]]
        for (const [key, text] of walk) {
            keyClick(key)
            compare(focused(), text)
            verify(window.activeFocusItem.visualFocus)
        }
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        compare(focused(), "Duplicate")
        keyClick(Qt.Key_Return)
        tryCompare(menu, "visible", false)
        compare(backend.tabs.rowCount(), 3)

        // A collection tab's menu has no "Duplicate": the arrows pass it by.
        backend.create_collection(backend.collections.index(-1, 0), "Arrows")
        const collection = backend.collections.index(backend.collections.rowCount() - 1, 0)
        const row = backend.open_collection_tab(collection)
        nextFrame()
        click(tab(row), Qt.RightButton)
        tryCompare(menu, "opened", true)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(focused(), "Close tab")
        keyClick(Qt.Key_Space)
        tryCompare(menu, "visible", false)
        compare(backend.tabs.rowCount(), 3)
        compare(role(2, TabRole.TabTypeRole), TabKind.Request)
        backend.delete_collection(collection)
    }

    // However the close prompt opens (the close shortcut or the tab menu's "Close all tabs"),
    // and whatever had the focus when it closed last, Tab first reaches "Cancel": Tab, Tab and
    // Space discard the changes.
    function test_close_prompt_starts_from_the_same_focus_data() {
        return [
            { tag: "shortcut after shortcut", first: "shortcut", then: "shortcut" },
            { tag: "menu after shortcut", first: "shortcut", then: "menu" },
            { tag: "shortcut after menu", first: "menu", then: "shortcut" },
        ]
    }
    function test_close_prompt_starts_from_the_same_focus(data) {
        keySequence(StandardKey.AddTab)
        keySequence(StandardKey.AddTab)
        backend.set_request_url(bar.currentIndex, "http://example.invalid/changed")
        verify(role(bar.currentIndex, TabRole.IsModified))
        const open = (how) => {
            if (how === "shortcut") {
                keySequence(StandardKey.Close)
            } else {
                click(tab(bar.currentIndex), Qt.RightButton)
                const menu = child("tabMenu")
                tryCompare(menu, "opened", true)
                click(menuItem(menu, "Close all tabs"))
            }
            const dialog = child("unsavedDialog")
            tryCompare(dialog, "opened", true)
            return dialog
        }
        // The first time, Tab to "Cancel" and press it.
        let dialog = open(data.first)
        tabTo(named("unsavedCancelButton"), "Cancel")
        keyClick(Qt.Key_Space)
        tryCompare(dialog, "opened", false)
        compare(backend.tabs.rowCount(), data.first === "menu" ? 1 : 2)
        dialog = open(data.then)
        tabTo(named("unsavedCancelButton"), "Cancel")
        tabTo(named("unsavedDiscardButton"), "Discard Changes")
        keyClick(Qt.Key_Space)
        tryCompare(dialog, "opened", false)
        compare(backend.tabs.rowCount(), data.first === "menu" || data.then === "menu" ? 0 : 1)
        verify(!findChild(area, "saveToCollectionDialog") || !findChild(area, "saveToCollectionDialog").opened,
               "Save to Collection opened")
    }
}
