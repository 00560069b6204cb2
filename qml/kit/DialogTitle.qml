import QtQuick

// The title line of a dialog.
Text {
    textFormat: Text.PlainText
    color: Theme.colors.text.primary._default
    font.family: Theme.font.family
    font.pixelSize: Theme.font.size.body_lg
    font.weight: Theme.font.weight.body
}
