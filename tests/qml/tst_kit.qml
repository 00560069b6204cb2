import QtQuick
import QtQuick.Controls.Basic
import QtTest
import "qrc:///"

// The kit's behaviours that carry logic, driven with the mouse and keys.
Item {
    id: root
    width: 1280
    height: 720

    TarnButton { id: button; x: 20; y: 20; text: "Save" }
    TarnIconButton { id: iconButton; x: 200; y: 20; iconSource: "qrc:/icons/plus.svg"; tooltipText: "Add" }
    TarnTextField { id: field; x: 20; y: 80; width: 300 }
    Component { id: slotComponent; Rectangle { width: 50; height: 10 } }
    TarnSearchField { id: search; x: 20; y: 140; width: 300 }
    TarnTextField { id: otherField; x: 400; y: 140 }
    ListModel {
        id: workspacesModel
        ListElement { name: "Personal" }
        ListElement { name: "Team" }
    }
    TarnComboBox { id: combo; x: 20; y: 200; model: workspacesModel; textRole: "name"; stickyFirst: true }
    TarnTextArea { id: area; x: 400; y: 200; width: 400; height: 300 }
    TarnDialog { id: dialog; Text { text: "Body" } }
    TarnToast { id: toast }
    TarnTextField { id: beforeCheckCell; x: 20; y: 640; width: 100 }
    TableCheckCell { id: checkCell; x: 140; y: 640 }
    LazyPopup { id: missingFilePopup; host: root; source: "qrc:/NoSuchPopup.qml" }
    LazyPopup { id: brokenFilePopup; host: root; source: Qt.resolvedUrl("BrokenPopup.qml") }
    LazyPopup { id: goodPopup; host: root; component: Component { TarnDialog {} } }

    SignalSpy { id: clickSpy; target: button; signalName: "clicked" }
    SignalSpy { id: iconClickSpy; target: iconButton; signalName: "clicked" }
    SignalSpy { id: acceptedSpy; target: search; signalName: "accepted" }
    SignalSpy { id: chosenSpy; target: search; signalName: "suggestionSelected" }
    SignalSpy { id: activatedSpy; target: combo; signalName: "activated" }
    SignalSpy { id: editedSpy; target: area; signalName: "textEdited" }
    SignalSpy { id: cellToggledSpy; target: checkCell; signalName: "toggled" }

    TestCase {
        name: "Kit"
        when: windowShown

        function cleanup() {
            Theme.isDark = true
            button.disabled = false
            if (toast.popup.opened) toast.popup.close()
            dialog.close()
            search.popup.close()
        }

        function test_disabled_button_still_clicks() {
            clickSpy.clear()
            Theme.isDark = false
            button.disabled = true
            mouseClick(button)
            compare(clickSpy.count, 1)
            compare(String(button.background.color), "#e9eaeb")
            compare(String(button.contentItem.children[1].color), "#a4a7ae")
            compare(String(button.background.border.color), String(Theme.colors.border.primary._default))
            button.disabled = false
            compare(String(button.background.color), "#16baa4")
            mouseMove(button, 5, 5)
            tryCompare(button, "hovered", true)
            compare(String(button.background.color), "#1e8678")
        }

        function test_disabled_icon_button_has_the_primary_border() {
            iconClickSpy.clear()
            iconButton.disabled = true
            mouseClick(iconButton)
            compare(iconClickSpy.count, 1)
            compare(String(iconButton.background.border.color), String(Theme.colors.border.primary._default))
            iconButton.disabled = false
            compare(iconButton.background.border.color.a, 0)
            compare(iconButton.padding, 12)
        }

        function test_icon_button_tooltip_after_hover() {
            mouseMove(iconButton, 5, 5)
            const tip = iconButton.toolTip
            compare(tip.text, "Add")
            tryCompare(tip, "visible", true, 2000)
            mouseMove(root, 1000, 600)
            tryCompare(tip, "visible", false)
        }

        function test_text_field_left_slot_and_focus_border() {
            compare(field.leftPadding, 10)
            field.component = slotComponent
            compare(field.leftPadding, 70)
            field.component = null
            compare(field.leftPadding, 10)
            compare(field.height, 36)
            mouseClick(field)
            verify(field.activeFocus)
            compare(field.background.border.width, 2)
            compare(String(field.background.border.color), "#16baa4")
            mouseClick(otherField)
            compare(field.background.border.width, 1)
        }

        function test_search_field_filters_and_keys() {
            chosenSpy.clear()
            search.suggestions = ["Accept", "accept ", "", "Content-Type", "Accept-Encoding", "Authorization"]
            search.text = "acc"
            compare(search.filteredSuggestions, ["Accept", "Accept-Encoding"])
            search.text = ""
            compare(search.filteredSuggestions, ["Accept", "Content-Type", "Accept-Encoding", "Authorization"])
            mouseClick(search)
            verify(search.activeFocus)
            tryCompare(search.popup, "opened", true)
            search.highlightedSuggestionIndex = -1
            keyClick(Qt.Key_Up)
            compare(search.highlightedSuggestionIndex, 3)
            keyClick(Qt.Key_Down)
            compare(search.highlightedSuggestionIndex, 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(search.text, "Content-Type")
            compare(chosenSpy.count, 1)
            compare(chosenSpy.signalArguments[0][0], "Content-Type")
            compare(search.cursorPosition, search.text.length)
            verify(!search.popup.opened)
            wait(50)
            verify(!search.popup.opened, "writing the chosen text does not reopen the list")
            // With the pop-up closed, Return is the field's own.
            acceptedSpy.clear()
            search.text = "zzz"
            verify(!search.popup.opened)
            keyClick(Qt.Key_Return)
            compare(acceptedSpy.count, 1)
            // Escape closes; a press on another field closes too.
            search.text = "a"
            tryCompare(search.popup, "opened", true)
            keyClick(Qt.Key_Escape)
            verify(!search.popup.opened)
            search.text = ""
            tryCompare(search.popup, "opened", true)
            mouseClick(otherField)
            tryCompare(search.popup, "opened", false)
            search.text = ""
        }

        function test_search_field_click_on_row_chooses_it() {
            chosenSpy.clear()
            search.suggestions = ["Accept", "Host"]
            search.text = ""
            mouseClick(search)
            tryCompare(search.popup, "opened", true)
            const list = search.popup.contentItem
            tryVerify(() => list.itemAtIndex(1) !== null, 5000, "the second row is made")
            const row = list.itemAtIndex(1)
            mouseClick(row)
            compare(search.text, "Host")
            compare(chosenSpy.count, 1)
            verify(!search.popup.opened)
        }

        function test_sticky_first_header_follows_the_model() {
            activatedSpy.clear()
            compare(combo.firstText, "Personal")
            workspacesModel.setProperty(0, "name", "Renamed")
            compare(combo.firstText, "Renamed")
            workspacesModel.setProperty(1, "name", "Other")
            compare(combo.firstText, "Renamed")
            combo.currentIndex = 1
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            waitForRendering(combo.popup.contentItem)
            // Row 0 lives only in the pinned header.
            const header = findChild(combo.popup.contentItem, "stickyHeaderRow")
            verify(header)
            mouseClick(header)
            compare(combo.currentIndex, 0)
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], 0)
            tryCompare(combo.popup, "opened", false)
            workspacesModel.setProperty(0, "name", "Personal")
            workspacesModel.setProperty(1, "name", "Team")
        }

        // The row Enter picks is the one drawn lit: reached with the arrows (row 0 in the pinned
        // header too) or under the pointer.
        function test_combo_draws_the_row_enter_picks() {
            activatedSpy.clear()
            const brand = String(Theme.colors.background.brand._default)
            combo.currentIndex = 1
            combo.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryCompare(combo.popup, "opened", true)
            waitForRendering(combo.popup.contentItem)
            const header = findChild(combo.popup.contentItem, "stickyHeaderRow")
            const list = findChild(combo.popup.contentItem, "comboList")
            tryVerify(() => list.itemAtIndex(1) !== null)
            const team = list.itemAtIndex(1)
            compare(String(team.background.color), brand)
            compare(String(header.background.color), "#00000000")
            keyClick(Qt.Key_Up)
            compare(combo.highlightedIndex, 0)
            compare(String(header.background.color), brand)
            compare(String(team.background.color), "#00000000")
            keyClick(Qt.Key_Return)
            tryCompare(combo.popup, "visible", false)
            compare(combo.currentIndex, 0)
            compare(activatedSpy.signalArguments[0][0], 0)

            keyClick(Qt.Key_Space)
            tryCompare(combo.popup, "opened", true)
            waitForRendering(combo.popup.contentItem)
            compare(String(header.background.color), brand)
            tryVerify(() => list.itemAtIndex(1) !== null)
            const again = list.itemAtIndex(1)
            mouseMove(again, again.width / 2, again.height / 2)
            tryCompare(combo, "highlightedIndex", 1)
            compare(String(again.background.color), brand)
            compare(String(header.background.color), "#00000000")
            keyClick(Qt.Key_Return)
            tryCompare(combo.popup, "visible", false)
            compare(combo.currentIndex, 1)
            compare(activatedSpy.count, 2)
        }

        // Tab reaches a table's enabled box, which then shows its ring and toggles with Space.
        function test_table_check_cell_by_keyboard() {
            cellToggledSpy.clear()
            const ring = findChild(checkCell, "focusRing")
            verify(!ring.visible)
            mouseClick(beforeCheckCell)
            keyClick(Qt.Key_Tab)
            verify(checkCell.activeFocus)
            verify(ring.visible)
            keyClick(Qt.Key_Space)
            compare(cellToggledSpy.count, 1)
            mouseClick(beforeCheckCell)
            verify(!ring.visible)
        }

        function test_dialog_geometry() {
            dialog.open()
            tryCompare(dialog, "opened", true)
            compare(dialog.x, 440)
            compare(dialog.y, 150)
            compare(dialog.width, 400)
            compare(dialog.padding, 24)
            compare(dialog.height, dialog.contentHeight + 48)
            verify(dialog.modal)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "opened", false)
        }

        // A pop-up that cannot be made names its file and the reason instead of handing on a null.
        function test_lazy_popup_reports_a_pop_up_it_cannot_make() {
            ignoreWarning(/NoSuchPopup\.qml: cannot make the pop-up: .*No such file/)
            compare(missingFilePopup.get(), null)
            verify(/NoSuchPopup\.qml: cannot make the pop-up: .*No such file/.test(missingFilePopup.error), missingFilePopup.error)

            ignoreWarning(/BrokenPopup\.qml: cannot make the pop-up: .*NoSuchType is not a type/)
            compare(brokenFilePopup.get(), null)
            verify(/NoSuchType is not a type/.test(brokenFilePopup.error), brokenFilePopup.error)

            const made = goodPopup.get()
            verify(made)
            compare(goodPopup.get(), made)
            compare(goodPopup.error, "")
        }

        function test_toast_geometry_and_types() {
            toast.show("Collection imported successfully")
            tryCompare(toast.popup, "opened", true)
            compare(toast.type, "success")
            const content = toast.popup.contentItem
            compare(toast.popup.width, content.implicitWidth + 32)
            compare(toast.popup.x, Math.round((1280 - toast.popup.width) / 2))
            tryCompare(toast.popup, "y", 720 - toast.popup.height - 48)
            compare(String(findChild(content, "toastIcon").source), "qrc:/icons/check.svg")
            toast.show("Import failed", "error")
            compare(toast.type, "error")
            compare(String(findChild(content, "toastIcon").source), "qrc:/icons/close.svg")
            compare(String(findChild(content, "toastMessage").color), String(Theme.colors.text.error._default))
            toast.show("odd", "warning")
            compare(String(findChild(content, "toastIcon").source), "qrc:/icons/check.svg")
            // Long texts stop at 600 px and three lines.
            toast.show(("A long message that goes on and on. ").repeat(40))
            compare(toast.popup.width, 600)
            const message = findChild(content, "toastMessage")
            compare(message.lineCount, 3)
            verify(message.truncated)
        }

        function test_toast_timer_hover_and_click() {
            toast.show("Saved")
            tryCompare(toast.popup, "opened", true)
            verify(toast.dismissTimer.running)
            compare(toast.dismissTimer.interval, 4000)
            // Resting on the toast holds it; leaving starts the full wait again.
            tryCompare(toast.popup, "y", 720 - toast.popup.height - 48)
            mouseMove(toast.popup.contentItem, 20, 10)
            tryCompare(toast.dismissTimer, "running", false)
            wait(300)
            verify(toast.popup.opened)
            mouseMove(root, 10, 700)
            tryCompare(toast.dismissTimer, "running", true)
            // A click closes it at once.
            mouseClick(toast.popup.contentItem, 20, 10)
            tryCompare(toast.popup, "visible", false)
            // Unattended, it closes by itself.
            toast.show("Bye")
            tryCompare(toast.popup, "visible", false, 5000)
        }

        function test_text_area_gutter_wheel_and_edits() {
            editedSpy.clear()
            const lines = []
            for (let i = 1; i <= 100; ++i) lines.push("line " + i)
            area.text = lines.join("\n")
            compare(editedSpy.count, 0)
            const gutter = findChild(area, "gutter")
            verify(gutter.width >= 32)
            compare(area.lineCount, 100)
            area.text = "one line"
            compare(area.lineCount, 1)
            compare(findChild(area, "gutterLabel0").text, "1")
            verify(!findChild(area, "gutterLabel1"))
            area.text = lines.join("\n")
            const flick = area.flickable
            compare(flick.contentY, -16)
            mouseWheel(area, 200, 100, 0, -120)
            compare(flick.contentY, -16 + 3 * area.lineHeight)
            mouseWheel(area, 200, 100, 0, 120)
            compare(flick.contentY, -16)
            mouseWheel(area, 200, 100, 0, 120)
            compare(flick.contentY, -16, "clamped at the top")
            area.text = ("x").repeat(400)
            mouseWheel(area, 200, 100, 0, -120, Qt.NoButton, Qt.ShiftModifier)
            compare(flick.contentX, -16 + 48)
            // Typing is an edit; setting the text is not.
            mouseClick(area, 200, 30)
            keyClick(Qt.Key_A)
            compare(editedSpy.count, 1)
            area.text = "set"
            compare(editedSpy.count, 1)
        }
    }
}
