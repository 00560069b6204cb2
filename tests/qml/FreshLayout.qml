import QtQuick
import Tarnwick.Models

// Places in an editor's text as an editor made afresh lays them out, with the same font and tab
// stops: a reference that no earlier edit can have left stale.
QtObject {
    function rectangles(editor, positions) {
        const fresh = Qt.createQmlObject("import Tarnwick.Models; PlainTextEditor { visible: false }", editor)
        fresh.font = editor.font
        fresh.tabStopDistance = editor.tabStopDistance
        fresh.text = editor.text
        const found = positions.map((position) => fresh.positionToRectangle(position))
        fresh.destroy()
        return found
    }
}
