import QtQuick
import QtQuick.Controls.impl
import Tarnwick.Models
import "EnvironmentVariableUtils.js" as EnvironmentVariableUtils

// A text cell of an editor table: transparent, a brand border while focused, dimmed on a
// disabled row, optionally with suggestions and an override warning at its right end.
// A table builds a row of cells for every shown row whenever its model is reset (each URL
// edit resets the query table), so a cell only draws its text and variable marks; the kit's
// field that edits it is made when the user clicks or tabs into the cell, and goes when the
// focus leaves.
Rectangle {
    id: cell

    property string text: ""
    property string placeholderText: ""
    property var suggestions: []
    property bool readOnly: false
    property color textColor: Theme.colors.text.primary._default
    property bool rowDisabled: false
    property bool focusBorder: true
    // Whether `{{name}}` placeholders are marked against the selected environment.
    property bool highlightVariables: true
    // The override warning's tooltip; no warning while empty.
    property string warning: ""
    // The kit's field while the cell is being edited, else the item that draws the text.
    readonly property var field: editor.item ? editor.item : shown
    readonly property bool editing: editor.active

    signal edited(string text)

    readonly property real rightInset: 12 + (warning !== "" ? 24 : 0)

    implicitWidth: 160
    implicitHeight: 40
    color: Theme.colors.background.primary.default_alt
    border.width: 1
    border.color: Theme.colors.border.primary._default
    activeFocusOnTab: !readOnly

    // Puts the editing field in place with the cursor at (x, y) of the text, or at its end.
    function startEditing(x, y) {
        if (readOnly)
            return
        editor.active = true
        const input = editor.item
        input.forceActiveFocus()
        input.cursorPosition = x === undefined ? input.text.length : input.positionAt(x + input.leftPadding, y)
    }
    // A middle click pastes the text selected last (X11), as it does in a field being edited.
    function pasteSelectionAt(x, y) {
        const pasted = PrimarySelection.text()
        startEditing(x, y)
        if (pasted === "" || !editor.item)
            return
        const input = editor.item
        input.insert(input.cursorPosition, pasted)
        edited(input.text)
    }
    function stopEditingUnlessFocused() {
        if (editor.item && !editor.item.activeFocus)
            editor.active = false
    }

    onActiveFocusChanged: {
        if (activeFocus)
            startEditing()
    }

    Item {
        id: shown
        x: 12
        width: Math.max(0, cell.width - 12 - cell.rightInset)
        height: cell.height
        clip: true
        visible: !editor.active
        opacity: cell.rowDisabled && cell.text !== "" ? 0.5 : 1

        Text {
            id: shownText
            anchors.verticalCenter: parent.verticalCenter
            text: cell.text !== "" ? cell.text : cell.placeholderText
            textFormat: Text.PlainText
            color: cell.text !== "" ? cell.textColor : Theme.colors.text.primary.disabled
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_sm
            font.weight: Theme.font.weight.body
        }

        // Variable marks, only for a text that holds a placeholder.
        Loader {
            anchors.fill: parent
            active: cell.highlightVariables && cell.text.indexOf("{{") >= 0
            sourceComponent: Item {
                property int revision: 0
                Connections {
                    target: backend.selected_environment_variables_model
                    ignoreUnknownSignals: true
                    function onDataChanged() { ++revision }
                    function onModelReset() { ++revision }
                    function onRowsInserted() { ++revision }
                    function onRowsRemoved() { ++revision }
                }
                FontMetrics {
                    id: metrics
                    font: shownText.font
                }
                Repeater {
                    model: {
                        revision
                        return EnvironmentVariableUtils.computeRanges(cell.text, backend.selected_environment_variables_model)
                    }
                    delegate: Rectangle {
                        required property var modelData
                        x: metrics.advanceWidth(cell.text.substring(0, modelData.start)) - 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(metrics.advanceWidth(cell.text.substring(modelData.start, modelData.end)) + 4, 12)
                        height: Math.max(shownText.font.pixelSize + 8, 18)
                        radius: 4
                        opacity: 0.35
                        color: modelData.hasValue ? Theme.colors.background.brand._default : Theme.colors.background.error._default
                        border.width: 1
                        border.color: modelData.hasValue ? Theme.colors.border.brand._default : Theme.colors.border.error._default
                    }
                }
            }
        }
    }

    Loader {
        id: editor
        anchors.fill: parent
        active: false
        sourceComponent: TarnSearchField {
            leftPadding: 12
            rightPadding: cell.rightInset
            topPadding: 10
            bottomPadding: 10
            text: cell.text
            suggestions: cell.suggestions
            opacity: cell.rowDisabled && text !== "" ? 0.5 : 1
            color: cell.textColor
            placeholderText: cell.placeholderText
            environmentVariablesModel: cell.highlightVariables ? backend.selected_environment_variables_model : null
            background: Rectangle {
                color: "transparent"
                border.width: cell.focusBorder && parent.activeFocus ? 2 : 0
                border.color: Theme.colors.border.brand._default
            }
            onTextEdited: cell.edited(text)
            onSuggestionSelected: (value) => cell.edited(value)
            // Shift+Tab leaves the cell backwards: the item before the field is the cell itself,
            // which would hand the focus straight back to a new field.
            Keys.onBacktabPressed: (event) => {
                const before = cell.nextItemInFocusChain(false)
                if (before && before !== cell) {
                    before.forceActiveFocus(Qt.BacktabFocusReason)
                    event.accepted = true
                } else {
                    event.accepted = false
                }
            }
            onActiveFocusChanged: {
                if (!activeFocus)
                    Qt.callLater(cell.stopEditingUnlessFocused)
            }
        }
    }

    TapHandler {
        enabled: !editor.active && !cell.readOnly
        acceptedButtons: Qt.LeftButton | Qt.MiddleButton
        onTapped: (point, button) => {
            if (button === Qt.MiddleButton)
                cell.pasteSelectionAt(point.position.x - 12, point.position.y)
            else
                cell.startEditing(point.position.x - 12, point.position.y)
        }
    }
    HoverHandler {
        cursorShape: cell.readOnly ? Qt.ArrowCursor : Qt.IBeamCursor
    }

    IconImage {
        id: warningIcon
        objectName: "overrideWarning"
        visible: cell.warning !== ""
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        sourceSize: Qt.size(16, 16)
        source: "icons/warning.svg"
        color: Theme.colors.icon.warning._default
        z: 3
        HoverHandler {
            id: warningHover
            cursorShape: Qt.PointingHandCursor
        }
        Loader {
            active: warningHover.hovered
            sourceComponent: TarnToolTip {
                text: cell.warning
                delay: 0
                visible: true
            }
        }
    }
}
