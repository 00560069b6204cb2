import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnwick.Models
import "EnvironmentVariableUtils.js" as EnvironmentVariableUtils

// A monospace multi-line editor with a line-number gutter, wheel scrolling in line steps and
// tinted boxes over "{{variable}}" placeholders. `textEdited()` reports user edits only, and
// `edited()` the same edits as the change each made, so that a long text is never read whole
// after a key; a key or a frame costs the same in a text of megabytes as in a short one. Tab
// types a tab; Ctrl+Tab and Ctrl+Shift+Tab move the focus on and back.
Item {
    id: root

    signal textEdited()
    signal edited(int position, int removed, string added)

    property alias text: textArea.text
    property alias placeholderText: textArea.placeholderText
    property var environmentVariablesModel: null
    // The placeholders in view alone (a long text may hold thousands), with their values.
    property var variableRanges: []
    property real wheelVerticalStepMultiplier: 3.0
    readonly property int contentInset: 16

    // Exposed for the editors that place or read the cursor.
    property alias textArea: textArea
    property alias flickable: flickable

    readonly property real digitAdvance: digitMetrics.advanceWidth
    readonly property real lineHeight: Math.max(monoMetrics.height, 16)
    readonly property int lineCount: Math.max(1, textArea.lineCount)
    // The height of one laid-out line (lines do not wrap, so all are alike).
    readonly property real layoutLineHeight: textArea.lineHeight

    // A press in the box outside the text (its margins, its line numbers) focuses the text and
    // puts the cursor at the nearest place; from the line numbers, the left end of that line.
    function _pressInBox(item, x, y, fromLineNumbers) {
        const at = item.mapToItem(textArea, x, y)
        textArea.forceActiveFocus(Qt.MouseFocusReason)
        textArea.cursorPosition = textArea.positionAt(fromLineNumbers ? 0 : at.x, at.y)
    }

    // Keeps the cursor in view as it moves, with the text's margin at its first and last lines.
    function _showCursor(r) {
        let x = flickable.contentX, y = flickable.contentY
        if (r.x < x)
            x = r.x - contentInset
        else if (r.x + r.width > x + flickable.width)
            x = r.x + r.width - flickable.width + contentInset
        if (r.y < y)
            y = r.y <= 0 ? -contentInset : r.y
        else if (r.y + r.height > y + flickable.height)
            y = r.y + r.height - flickable.height + (r.y + r.height >= textArea.contentHeight ? contentInset : 0)
        flickable.contentX = clampScroll(x, flickable.contentWidth, flickable.width)
        flickable.contentY = clampScroll(y, flickable.contentHeight, flickable.height)
    }

    // The environment's enabled variables by name, read again only when the environment changes
    // (not on every edit that moves a placeholder).
    property var _variableMap: ({})
    function _readVariables() {
        _variableMap = environmentVariablesModel ? EnvironmentVariableUtils.enabledVariableMap(environmentVariablesModel) : {}
        rebuildVariableRanges()
    }

    // The placeholders in view, as the editor found them (by the send's rule), each told
    // whether the environment gives it a value.
    function rebuildVariableRanges() {
        if (!environmentVariablesModel) {
            variableRanges = []
            return
        }
        const map = _variableMap
        variableRanges = textArea.placeholdersInView.map((span) => {
            const hasValue = Object.prototype.hasOwnProperty.call(map, span.key)
            return { start: span.start, end: span.end, shownEnd: span.shownEnd, key: span.key,
                     hasValue: hasValue, value: hasValue ? map[span.key] : "" }
        })
    }

    function clampScroll(value, contentSize, viewSize) {
        return Math.max(-contentInset, Math.min(value, Math.max(-contentInset, contentSize - viewSize + contentInset)))
    }

    implicitWidth: 320
    implicitHeight: flickable.contentHeight + 2 * contentInset
    Layout.preferredHeight: textArea.contentHeight + 2 * contentInset

    FontMetrics {
        id: monoMetrics
        font.family: Theme.font.monospaceFamily
        font.pixelSize: 14
    }
    // One digit's advance, as a property that follows the font once it has loaded.
    TextMetrics {
        id: digitMetrics
        font: monoMetrics.font
        text: "9"
    }

    RowLayout {
        anchors.fill: parent
        spacing: -1

        // Line numbers: only the lines in view get a label.
        Rectangle {
            id: gutter
            objectName: "gutter"
            Layout.fillHeight: true
            Layout.preferredWidth: Math.max(32, Math.ceil(String(root.lineCount).length * root.digitAdvance + 12))
            color: "transparent"
            clip: true

            // Left corners rounded, right ones square: the right end of the rounded shape
            // lies outside the clip, and the text's own border draws the shared line.
            Rectangle {
                width: parent.width + 8
                height: parent.height
                radius: 8
                color: Theme.colors.background.secondary._default
                border.width: 1
                border.color: Theme.colors.border.primary._default
            }

            // A press on the line numbers, as on the box's margins.
            MouseArea {
                anchors.fill: parent
                onPressed: (mouse) => root._pressInBox(this, mouse.x, mouse.y, true)
            }

            Repeater {
                model: {
                    const first = Math.max(0, Math.floor(flickable.contentY / root.layoutLineHeight) - 1)
                    const last = Math.min(root.lineCount, Math.ceil((flickable.contentY + gutter.height) / root.layoutLineHeight) + 1)
                    const rows = []
                    for (let i = first; i < last; ++i) rows.push(i)
                    return rows
                }
                delegate: Text {
                    required property int modelData
                    objectName: "gutterLabel" + modelData
                    x: 6
                    width: gutter.width - 10
                    y: modelData * root.layoutLineHeight - flickable.contentY
                    height: root.layoutLineHeight
                    text: String(modelData + 1)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.font.monospaceFamily
                    font.pixelSize: 14
                    color: Theme.colors.text.tertiary._default
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // Right corners rounded, left ones square (see the gutter).
            Rectangle {
                x: -8
                width: parent.width + 8
                height: parent.height
                radius: 8
                color: Theme.colors.background.primary.default_alt
                border.width: 1
                border.color: Theme.colors.border.primary._default
            }
            Rectangle {
                width: 1
                height: parent.height
                color: Theme.colors.border.primary._default
            }

            // A press anywhere in the box, its margins too, focuses the text and puts the cursor
            // at the nearest place (the text itself takes the presses on it, above this).
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.IBeamCursor
                onPressed: (mouse) => root._pressInBox(this, mouse.x, mouse.y, false)
            }

            Flickable {
                id: flickable
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                interactive: false
                boundsBehavior: Flickable.StopAtBounds
                topMargin: root.contentInset
                bottomMargin: root.contentInset
                leftMargin: root.contentInset
                rightMargin: root.contentInset
                contentWidth: textArea.contentWidth
                contentHeight: textArea.contentHeight
                // Hidden when not needed, so that they take no press meant for the margins.
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: size < 1 }
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded; visible: size < 1 }
                Component.onCompleted: { contentX = -root.contentInset; contentY = -root.contentInset }

                PlainTextEditor {
                    id: textArea
                    // Seen by assistive technology as an editable text (named by its placeholder
                    // text unless `Accessible.name` is given).
                    Accessible.role: Accessible.EditableText
                    width: Math.max(implicitWidth, flickable.width - 2 * root.contentInset)
                    height: Math.max(implicitHeight, flickable.height - 2 * root.contentInset)
                    // Only the part in view is laid out and drawn.
                    viewport: Qt.rect(flickable.contentX, flickable.contentY, flickable.width, flickable.height)
                    font.family: Theme.font.monospaceFamily
                    font.pixelSize: 14
                    font.weight: Theme.font.weight.body
                    tabStopDistance: 4 * root.digitAdvance
                    color: Theme.colors.text.primary._default
                    selectionColor: Theme.colors.selection._default
                    selectedTextColor: Theme.colors.selection.text
                    placeholderTextColor: Theme.colors.text.primary.disabled
                    onEdited: (position, removed, added) => {
                        root.edited(position, removed, added)
                        root.textEdited()
                    }
                    onPlaceholdersInViewChanged: root.rebuildVariableRanges()
                    onCursorRectangleChanged: root._showCursor(cursorRectangle)
                    // Ctrl+Tab leaves a text where Tab is typed, as in Qt's own editors.
                    Keys.onPressed: (event) => {
                        const control = (event.modifiers & Qt.ControlModifier) !== 0
                        const alt = (event.modifiers & (Qt.AltModifier | Qt.MetaModifier)) !== 0
                        if (!control || alt || (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab))
                            return
                        const backward = event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0
                        const next = textArea.nextItemInFocusChain(!backward)
                        if (next && next !== textArea)
                            next.forceActiveFocus(backward ? Qt.BacktabFocusReason : Qt.TabFocusReason)
                        event.accepted = true
                    }
                }

                // Placeholder boxes over the text, scrolling with it.
                Item {
                    id: areaOverlay
                    parent: flickable.contentItem
                    width: textArea.width
                    height: textArea.height
                    z: 2
                    visible: root.variableRanges.length > 0
                    Repeater {
                        model: areaOverlay.visible ? root.variableRanges : []
                        delegate: Rectangle {
                            required property var modelData
                            required property int index
                            readonly property var span: modelData
                            objectName: "variableBox" + index
                            readonly property rect startRect: {
                                textArea.contentWidth; textArea.contentHeight
                                return textArea.positionToRectangle(span.start)
                            }
                            // Its first line's part: a name may go on over a line break.
                            readonly property real endX: {
                                textArea.contentWidth; textArea.contentHeight
                                return textArea.positionToRectangle(span.shownEnd).x
                            }
                            x: startRect.x - 2
                            y: startRect.y
                            width: Math.max(endX - startRect.x + 4, 12)
                            height: Math.max(root.lineHeight + 4, 18)
                            radius: 4
                            opacity: 0.3
                            color: span.hasValue ? Theme.colors.background.brand._default
                                                 : Theme.colors.background.error._default
                            border.width: 1
                            border.color: span.hasValue ? Theme.colors.border.brand._default
                                                        : Theme.colors.border.error._default
                        }
                    }
                }
            }
        }
    }

    // The focus shows as a field's does: a border in the brand's colour around the box.
    Rectangle {
        objectName: "focusBorder"
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: Theme.border.sm
        border.color: Theme.colors.border.brand._default
        visible: textArea.activeFocus
    }

    // The wheel scrolls by lines, with Shift sideways. At its first or last line the text
    // leaves the wheel to what lies under it (a scrolling page), as a list does at its ends:
    // a mouse area passes an event it does not accept on, where a wheel handler keeps it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            let x = flickable.contentX, y = flickable.contentY
            if (wheel.modifiers === Qt.ShiftModifier) {
                const d = wheel.angleDelta.x !== 0 ? wheel.angleDelta.x : wheel.angleDelta.y
                x = root.clampScroll(x - d / 120 * 48, flickable.contentWidth, flickable.width)
            } else if (wheel.modifiers === Qt.NoModifier && wheel.angleDelta.y !== 0) {
                y = root.clampScroll(y - wheel.angleDelta.y / 120 * root.lineHeight * root.wheelVerticalStepMultiplier,
                                     flickable.contentHeight, flickable.height)
            }
            wheel.accepted = x !== flickable.contentX || y !== flickable.contentY
            flickable.contentX = x
            flickable.contentY = y
        }
    }

    onEnvironmentVariablesModelChanged: _readVariables()
    Component.onCompleted: _readVariables()

    Connections {
        target: root.environmentVariablesModel
        ignoreUnknownSignals: true
        function onDataChanged() { root._readVariables() }
        function onModelReset() { root._readVariables() }
        function onRowsInserted() { root._readVariables() }
        function onRowsRemoved() { root._readVariables() }
    }
}
