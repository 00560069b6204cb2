import QtQuick
import QtQuick.Controls.impl

// The last cell of an editor table row: removes the row. Its tooltip is built only while the
// pointer is over it.
Rectangle {
    id: cell

    property string tooltipText: ""
    signal clicked()

    implicitWidth: 40
    implicitHeight: 40
    color: Theme.colors.background.primary.default_alt
    border.width: 1
    border.color: Theme.colors.border.primary._default

    Rectangle {
        x: 1
        y: 1
        width: 38
        height: 38
        color: hover.hovered ? Theme.colors.background.error._default : "transparent"
        IconImage {
            anchors.centerIn: parent
            width: 20
            height: 20
            sourceSize: Qt.size(20, 20)
            source: "icons/close.svg"
            color: hover.hovered ? Theme.colors.icon.error._default : Theme.colors.icon.tertiary._default
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: cell.clicked()
    }
    Loader {
        active: hover.hovered && cell.tooltipText !== ""
        sourceComponent: TarnToolTip {
            text: cell.tooltipText
            delay: 500
            visible: true
        }
    }
}
