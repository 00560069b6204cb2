import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl

// A square icon button shown on a hovered side-bar row (add, more actions).
AbstractButton {
    id: control

    property string iconSource

    hoverEnabled: true
    padding: 0
    implicitWidth: implicitHeight
    implicitHeight: 24

    background: Rectangle {
        id: backgroundRect
        color: "transparent"
        radius: Theme.border.radius.sm

        TarnFocusRing {
            visible: control.visualFocus
            radius: backgroundRect.radius + 2
        }
    }
    contentItem: Item {
        IconImage {
            anchors.centerIn: parent
            source: control.iconSource
            sourceSize: Qt.size(12, 12)
            color: control.hovered ? Theme.colors.icon.brand.hover : Theme.colors.icon.brand._default
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
