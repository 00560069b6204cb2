import QtQuick
import QtQuick.Controls.Basic

ToolTip {
    id: tip

    visible: false

    // An owner that has left the window (a view's delegate on its way out) opens no tip: the
    // delay that its hover started stops with it, whatever the owner's binding still says.
    readonly property bool _ownerInWindow: parent !== null && parent.Window.window !== null
    on_OwnerInWindowChanged: {
        if (!_ownerInWindow)
            close()
    }
    padding: 0
    font.family: Theme.font.family
    font.pixelSize: Theme.font.size.label
    font.weight: Theme.font.weight.label

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        padding: 8
        color: Theme.colors.text.primary._default
    }

    background: Rectangle {
        color: Theme.colors.background.secondary._default
        border.width: 1
        border.color: Theme.colors.border.primary._default
        radius: 4
        opacity: 0.98
    }
}
