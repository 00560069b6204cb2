import QtQuick

// The rows of an editor table: shared-border rows of cells that scroll past the table's cap.
// Give the table's model as `tableModel`, not `model`.
// The row items are reused when the model is reset (each URL edit resets the query table), so a
// keystroke rebinds cells instead of building them again. Another model (the same table of
// another request) gets row items of its own, shown from the table's top: a row item kept for
// reuse still reads the model it was made for, so one reused for the new model drew the old
// model's rows and sent its edits to the new one.
ListView {
    id: view

    property var tableModel: null

    spacing: -1
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true

    function _showModel() {
        if (model === tableModel)
            return
        // Turning reuse off drops the kept row items, and the rows the old model shows go with
        // it instead of being kept.
        reuseItems = false
        model = tableModel
        reuseItems = true
        positionViewAtBeginning()
    }
    onTableModelChanged: _showModel()
    Component.onCompleted: _showModel()
}
