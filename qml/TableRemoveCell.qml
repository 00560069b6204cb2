import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl

// The last cell of an editor table row: removes the row.
Rectangle {
    id: cell

    property string tooltipText: ""
    signal clicked()

    implicitWidth: 40
    implicitHeight: 40
    color: Theme.colors.background.primary.default_alt
    border.width: 1
    border.color: Theme.colors.border.primary._default

    AbstractButton {
        id: button
        x: 1
        y: 1
        width: 38
        height: 38
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        background: Rectangle {
            color: button.hovered ? Theme.colors.background.error._default : "transparent"
        }
        contentItem: Item {
            IconImage {
                anchors.centerIn: parent
                width: 20
                height: 20
                sourceSize: Qt.size(20, 20)
                source: "icons/close.svg"
                color: button.hovered ? Theme.colors.icon.error._default : Theme.colors.icon.tertiary._default
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TarnToolTip {
            text: cell.tooltipText
            delay: 500
            visible: button.hovered && cell.tooltipText !== ""
        }
        onClicked: cell.clicked()
    }
}
