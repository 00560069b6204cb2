import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tarnwick.Models

// The modal frame of every dialog: centred on the window, 150 px from its top, moved up and cut
// to the window's height where the window is shorter (with less padding there), so that no
// part of it lies beyond the window's edge. Escape cancels; Enter presses the focused button,
// and elsewhere (but in a text field or area, whose Enter is its own) `defaultButton`.
Popup {
    id: dialog

    // The dialog's default answer, pressed by Enter; none where the dialog has no such answer.
    property Item defaultButton: null

    readonly property real _windowHeight: parent ? parent.height : 0
    readonly property real _margin: 16

    parent: T.Overlay.overlay
    modal: true
    focus: true
    x: Math.round((parent ? parent.width : 0) / 2 - width / 2)
    y: Math.round(Math.max(_margin, Math.min(150, _windowHeight - height - _margin)))
    width: 400
    height: Math.min(implicitHeight, Math.max(0, _windowHeight - 2 * _margin))
    padding: _windowHeight < 480 ? 12 : 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    T.Overlay.modal: Rectangle { color: "#7F000000" }

    // Each opening starts with the focus on the dialog itself, whichever button had it when it
    // closed last, so that Tab reaches its items in the same order however it was opened.
    // (A dialog with a field puts the focus there once opened.)
    onAboutToShow: contentItem.focus = true

    readonly property DialogKeys _keys: DialogKeys {
        // The frame that holds the content: the keys its focused control leaves unused reach it.
        target: dialog.contentItem ? dialog.contentItem.parent : null
        onEnterPressed: {
            const button = dialog.defaultButton
            if (button && button.visible && button.enabled && !button.disabled) button.clicked()
        }
    }

    background: Rectangle {
        color: Theme.colors.background.primary.default_alt
        radius: Theme.border.radius.lg
    }
}
