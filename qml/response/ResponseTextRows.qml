import QtQuick

// The rows of the response viewer that are in view, each with its part of the selection. The
// viewer works out what each row shows; rows are placed by its figures, in coordinates that do
// not scroll, so that only small numbers reach the scene graph.
Item {
    id: rows

    // The rows shown: the first one, how many, their height, and where row 0 would lie (the top
    // padding less the scroll).
    property real firstRow: 0
    property int rowCount: 0
    property real rowHeight: 1
    property real rowOrigin: 0
    // Raised whenever the rows show other text, so that they read it again.
    property int rowsVersion: 0
    property bool wrapLines: false
    // Where each row starts, and how wide it is drawn.
    property real rowX: 0
    property real rowWidth: 0
    property real charWidth: 1
    // Without wrapping, the characters of each line in view: from `sliceStart`, `sliceLength` of them.
    property real sliceStart: 0
    property real sliceLength: 0
    // The selection, in (line, character) positions; no line is -1.
    property real selStartLine: -1
    property real selStartChar: -1
    property real selEndLine: -1
    property real selEndChar: -1
    // Lookups on the viewer: a row's line, the first character and the length of its segment
    // while wrapping, a line's length and a row's text.
    property var lineOf: row => row
    property var segmentStartOf: row => 0
    property var segmentLengthOf: row => 0
    property var lineLengthOf: line => 0
    property var textOf: row => ""
    readonly property alias repeater: rowRepeater

    clip: true

    Repeater {
        id: rowRepeater
        model: rows.rowCount
        delegate: Item {
            id: rowItem
            required property int index
            readonly property real row: rows.firstRow + index
            readonly property real line: (rows.rowsVersion, rows.lineOf(row))
            readonly property real segmentStart: rows.wrapLines ? (rows.rowsVersion, rows.segmentStartOf(row)) : rows.sliceStart
            readonly property real segmentEnd: rows.wrapLines ? segmentStart + (rows.rowsVersion, rows.segmentLengthOf(row))
                                                              : rows.sliceStart + rows.sliceLength
            readonly property bool selected: rows.selStartLine >= 0 && line >= rows.selStartLine && line <= rows.selEndLine
            // A selection kept over a new text is cut at the end of the line it now covers.
            readonly property real lineLength: (rows.rowsVersion, rows.lineLengthOf(line))
            readonly property real selectionBegin: line === rows.selStartLine ? Math.min(rows.selStartChar, lineLength) : 0
            readonly property real selectionEnd: !selected ? 0 : line === rows.selEndLine ? Math.min(rows.selEndChar, lineLength)
                                                                                         : lineLength
            readonly property alias text: rowText.text

            x: rows.rowX
            y: rows.rowOrigin + row * rows.rowHeight
            width: rows.rowWidth
            height: rows.rowHeight
            clip: true

            Rectangle {
                objectName: "selectionHighlight"
                readonly property real visibleBegin: Math.max(rowItem.selectionBegin, rowItem.segmentStart)
                readonly property real visibleEnd: Math.min(rowItem.selectionEnd, rowItem.segmentEnd)
                visible: rowItem.selected && width > 0
                x: Math.max(0, rowItem.selectionBegin - rowItem.segmentStart) * rows.charWidth
                width: Math.max(0, visibleEnd - visibleBegin) * rows.charWidth
                height: parent.height
                color: Theme.colors.selection._default
                opacity: 0.3
            }

            Text {
                id: rowText
                objectName: "rowText"
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                font.family: Theme.font.monospaceFamily
                font.pixelSize: Theme.font.size.body_sm
                color: Theme.colors.text.secondary._default
                text: (rows.rowsVersion, rows.textOf(rowItem.row))
            }
        }
    }
}
