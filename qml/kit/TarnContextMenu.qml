import QtQuick
import QtQuick.Controls.Basic

Menu {
    id: menu

    property int popupWidth: 150

    padding: 8

    background: Rectangle {
        implicitWidth: menu.popupWidth
        color: Theme.colors.background.primary.default_alt
        radius: 8
        border.width: 1
        border.color: Theme.colors.border.primary._default
    }
}
