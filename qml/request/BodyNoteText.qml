import QtQuick

// The small secondary text of the body page: notes, file names and paths.
Text {
    textFormat: Text.PlainText
    color: Theme.colors.text.secondary._default
    font.family: Theme.font.family
    font.pixelSize: Theme.font.size.body_sm
    font.weight: Theme.font.weight.body
}
