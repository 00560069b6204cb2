.pragma library

// Whether a key press asks for the focused item's menu: the Menu key, or Shift+F10.
function opensMenu(event) {
    return event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) !== 0)
}
