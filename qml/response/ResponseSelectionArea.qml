import QtQuick

// The pointer over the response viewer's text: a press takes the focus and starts a selection,
// a drag extends it (the viewer scrolls while the pointer rests near an edge), and a release
// where the press was leaves nothing selected.
MouseArea {
    id: area

    required property Item view

    acceptedButtons: Qt.LeftButton
    cursorShape: Qt.IBeamCursor
    preventStealing: true

    onPressed: mouse => {
        view.forceActiveFocus()
        view.beginSelection(mouse.x, mouse.y)
    }
    onPositionChanged: mouse => {
        if (view.isSelecting)
            view.updateSelection(mouse.x, mouse.y)
    }
    onReleased: {
        view.isSelecting = false
        view.clearSelectionAutoScroll()
        if (view.selAnchorLine === view.selActiveLine && view.selAnchorChar === view.selActiveChar) {
            view.selAnchorLine = -1
            view.selActiveLine = -1
        }
    }
}
