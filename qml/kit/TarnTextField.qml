import QtQuick
import QtQuick.Controls.Basic
import "EnvironmentVariableUtils.js" as EnvironmentVariableUtils

// The kit's one-line input: themed colours, a focus border, an optional slot at the left end
// (`component` then `icon`) and tinted boxes over the "{{variable}}" placeholders it holds.
TextField {
    id: control

    enum Size { Medium, Large }

    property int size: TarnTextField.Medium
    property Component component: null
    property Component icon: null
    property var environmentVariablesModel: null
    property var variableRanges: []

    function rebuildVariableRanges() {
        if (!environmentVariablesModel || echoMode !== TextInput.Normal)
            variableRanges = []
        else
            variableRanges = EnvironmentVariableUtils.computeRanges(text, environmentVariablesModel)
    }

    implicitWidth: 160
    implicitHeight: size === TarnTextField.Large ? 44 : 36
    topPadding: 8
    bottomPadding: 8
    rightPadding: 10
    // Width of the left slot, computed directly: a Row lays out only at the next polish.
    readonly property real leftSlotWidth: (componentLoader.active ? componentLoader.width : 0)
                                          + (iconLoader.active ? iconLoader.width : 0)
                                          + (componentLoader.active && iconLoader.active ? leftSlot.spacing : 0)
    leftPadding: leftSlotWidth > 0 ? 10 + leftSlotWidth + 10 : 10
    verticalAlignment: TextInput.AlignVCenter
    // Room for a whole value (a long token, a URL): the backend keeps each field to its own
    // capacity, 64 KiB for values.
    maximumLength: 65536

    font.family: Theme.font.family
    font.pixelSize: Theme.font.size.body_sm
    font.weight: Theme.font.weight.body
    color: Theme.colors.text.primary._default
    selectionColor: Theme.colors.selection._default
    selectedTextColor: Theme.colors.selection.text
    placeholderTextColor: Theme.colors.text.primary.disabled

    background: Rectangle {
        implicitWidth: 160
        radius: Theme.border.radius.md
        color: Theme.colors.background.primary.default_alt
        border.width: control.activeFocus ? Theme.border.sm : Theme.border.xs
        border.color: control.activeFocus ? Theme.colors.border.brand._default
                                          : Theme.colors.border.primary._default
    }

    Row {
        id: leftSlot
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Loader {
            id: componentLoader
            active: control.component !== null
            visible: active
            sourceComponent: control.component
            anchors.verticalCenter: parent.verticalCenter
        }
        Loader {
            id: iconLoader
            active: control.icon !== null
            visible: active
            sourceComponent: control.icon
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    onTextChanged: rebuildVariableRanges()
    onEchoModeChanged: rebuildVariableRanges()
    onEnvironmentVariablesModelChanged: rebuildVariableRanges()
    Component.onCompleted: rebuildVariableRanges()

    Connections {
        target: control.environmentVariablesModel
        ignoreUnknownSignals: true
        function onDataChanged() { control.rebuildVariableRanges() }
        function onModelReset() { control.rebuildVariableRanges() }
        function onRowsInserted() { control.rebuildVariableRanges() }
        function onRowsRemoved() { control.rebuildVariableRanges() }
    }

    // The placeholder boxes: each starts 2 px before the placeholder's first character as
    // displayed, so it follows the text when the field scrolls horizontally.
    Item {
        id: highlightOverlay
        objectName: "variableOverlay"
        x: control.leftPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height
        clip: true
        z: 2
        visible: control.variableRanges.length > 0 && control.echoMode === TextInput.Normal

        FontMetrics { id: fieldMetrics; font: control.font }

        Repeater {
            model: highlightOverlay.visible ? control.variableRanges : []
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "variableBox" + index
                // Re-evaluated when the text, its width or the field's width changes.
                readonly property real startX: {
                    control.contentWidth; control.width; control.cursorPosition
                    if (modelData.end > control.length) return 0
                    return control.positionToRectangle(modelData.start).x - 2
                }
                x: startX
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(fieldMetrics.advanceWidth(control.text.substring(modelData.start, modelData.end)) + 4, 12)
                height: Math.max(control.font.pixelSize + 8, 18)
                radius: 4
                opacity: 0.35
                color: modelData.hasValue ? Theme.colors.background.brand._default
                                          : Theme.colors.background.error._default
                border.width: 1
                border.color: modelData.hasValue ? Theme.colors.border.brand._default
                                                 : Theme.colors.border.error._default
            }
        }
    }
}
