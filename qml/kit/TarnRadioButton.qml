import QtQuick
import QtQuick.Controls.Basic

RadioButton {
    id: control

    spacing: 6
    padding: 0
    font.family: Theme.font.family
    font.pixelSize: Theme.font.size.body_sm
    font.weight: Theme.font.weight.body

    indicator: Rectangle {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        radius: 8
        color: control.checked ? Theme.colors.border.brand._default : Theme.colors.background.primary.default_alt
        border.width: control.checked ? 4 : 1
        border.color: control.checked ? Theme.colors.background.brand._default : Theme.colors.border.primary._default

        TarnFocusRing {
            visible: control.visualFocus
            radius: parent.radius + 3
        }
    }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.colors.text.secondary._default
        verticalAlignment: Text.AlignVCenter
        leftPadding: 22
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
