import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl

// The enabled cell of an editor table: checked while the row takes part in the request. Only a
// user toggle reports; a change of the model just redraws the box.
Rectangle {
    id: cell

    property bool checked: true
    signal toggled()

    implicitWidth: 40
    implicitHeight: 40
    color: Theme.colors.background.primary.default_alt
    border.width: 1
    border.color: Theme.colors.border.primary._default

    CheckBox {
        id: box
        anchors.fill: parent
        padding: 0
        checked: cell.checked
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        indicator: Rectangle {
            x: 1
            y: 1
            width: 38
            height: 38
            color: box.hovered ? Theme.colors.background.primary.default_hover : "transparent"
            IconImage {
                anchors.centerIn: parent
                width: 20
                height: 20
                sourceSize: Qt.size(20, 20)
                visible: box.checked
                source: "icons/check.svg"
                color: Theme.colors.icon.brand._default
            }
        }
        contentItem: Item {}
        background: Item {}
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        onToggled: {
            cell.toggled()
            checked = Qt.binding(() => cell.checked)
        }
    }
}
