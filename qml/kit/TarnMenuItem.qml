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
        color: item.hovered || item.visualFocus ? Theme.colors.text.primary._default : Theme.colors.text.secondary._default
    }

    // The item that Tab reached in an open menu looks as one under the pointer does.
    background: Rectangle {
        radius: 8
        color: item.hovered || item.visualFocus ? Theme.colors.background.brand._default : "transparent"
    }
}
