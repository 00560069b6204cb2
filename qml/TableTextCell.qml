import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl

// A text cell of an editor table: transparent, a brand border while focused, dimmed on a
// disabled row, optionally with suggestions and an override warning at its right end.
Rectangle {
    id: cell

    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias suggestions: field.suggestions
    property alias readOnly: field.readOnly
    property alias textColor: field.color
    property alias field: field
    property bool rowDisabled: false
    property bool focusBorder: true
    // The override warning's tooltip; no warning while empty.
    property string warning: ""

    signal edited(string text)

    implicitWidth: 160
    implicitHeight: 40
    color: Theme.colors.background.primary.default_alt
    border.width: 1
    border.color: Theme.colors.border.primary._default

    TarnSearchField {
        id: field
        anchors.fill: parent
        leftPadding: 12
        rightPadding: 12 + (cell.warning !== "" ? 24 : 0)
        topPadding: 10
        bottomPadding: 10
        opacity: cell.rowDisabled && text !== "" ? 0.5 : 1
        color: Theme.colors.text.primary._default
        placeholderTextColor: Theme.colors.text.primary.disabled
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.body_sm
        font.weight: Theme.font.weight.body
        environmentVariablesModel: backend.selected_environment_variables_model
        background: Rectangle {
            color: "transparent"
            border.width: cell.focusBorder && field.activeFocus ? 2 : 0
            border.color: Theme.colors.border.brand._default
        }
        onTextEdited: cell.edited(text)
        onSuggestionSelected: (value) => cell.edited(value)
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
        TarnToolTip {
            text: cell.warning
            delay: 0
            visible: warningHover.hovered
        }
    }
}
