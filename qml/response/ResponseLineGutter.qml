import QtQuick

// The line-number column of the response viewer: on each row shown, the number of the line it
// starts, or nothing on a wrapped line's later rows. Rows are placed by the viewer's figures, in
// coordinates that do not scroll.
Rectangle {
    id: gutter

    // The rows shown: the first one's number, how many, their height, and where row 0 would
    // lie (the top padding less the scroll).
    property real firstRow: 0
    property int rowCount: 0
    property real rowHeight: 1
    property real rowOrigin: 0
    // Raised whenever the rows show other text, so that the numbers are read again.
    property int rowsVersion: 0
    // The text of a row's number: function (row) returning a string.
    property var numberOf: row => ""
    readonly property alias repeater: numbers

    color: Theme.colors.background.secondary._default
    border.width: Theme.border.xs
    border.color: Theme.colors.border.primary._default
    radius: Theme.border.radius.md
    clip: true

    // Square right corners over the rounded ones.
    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: Theme.border.radius.md
        color: parent.color
        Rectangle { anchors.top: parent.top; anchors.right: parent.right; width: parent.width; height: Theme.border.xs; color: gutter.border.color }
        Rectangle { anchors.bottom: parent.bottom; anchors.right: parent.right; width: parent.width; height: Theme.border.xs; color: gutter.border.color }
        Rectangle { anchors.top: parent.top; anchors.bottom: parent.bottom; anchors.right: parent.right; width: Theme.border.xs; color: gutter.border.color }
    }

    Repeater {
        id: numbers
        model: gutter.rowCount
        delegate: Text {
            required property int index
            readonly property real row: gutter.firstRow + index
            x: 4
            y: gutter.rowOrigin + row * gutter.rowHeight
            width: gutter.width - 10
            height: gutter.rowHeight
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            font.family: Theme.font.monospaceFamily
            font.pixelSize: Theme.font.size.body_sm
            color: Theme.colors.text.tertiary._default
            text: (gutter.rowsVersion, gutter.numberOf(row))
        }
    }
}
