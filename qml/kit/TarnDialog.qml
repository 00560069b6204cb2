import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// The modal frame of every dialog: centred on the window, 150 px from its top.
Popup {
    id: dialog

    parent: T.Overlay.overlay
    modal: true
    focus: true
    x: Math.round((parent ? parent.width : 0) / 2 - width / 2)
    y: 150
    width: 400
    height: contentHeight + topPadding + bottomPadding
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    T.Overlay.modal: Rectangle { color: "#7F000000" }

    // Each opening starts with the focus on the dialog itself, whichever button had it when it
    // closed last, so that Tab reaches its items in the same order however it was opened.
    // (A dialog with a field puts the focus there once opened.)
    onAboutToShow: contentItem.focus = true

    background: Rectangle {
        color: Theme.colors.background.primary.default_alt
        radius: Theme.border.radius.lg
    }
}
