import QtQuick

// The ring a kit control draws around itself, 3 px out, while it has the keyboard's focus.
Rectangle {
    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.icon.tertiary._default
}
