import QtQuick
import QtQuick.Controls.Basic

MenuItem {
    id: item

    font.family: Theme.font.family
    font.pixelSize: Theme.font.size.body_sm
    font.weight: Theme.font.weight.body

    contentItem: Text {
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        opacity: item.enabled ? 1 : 0.5
        color: item.hovered ? Theme.colors.text.primary._default : Theme.colors.text.secondary._default
    }

    background: Rectangle {
        radius: 8
        color: item.hovered ? Theme.colors.background.brand._default : "transparent"
    }
}
