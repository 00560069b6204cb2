import QtQuick
import Tarnwick.Models
import "MenuKeys.js" as MenuKeys

// The keys of a collections tree. Up and Down walk its rows (a "Collection is empty" row is
// passed by), Home and End go to the ends, Right opens a collection or steps to its first row,
// Left closes it or steps out to the collection that holds the row; the view follows. Enter,
// Space and the menu key (or Shift+F10) are handed to the tree for the row. Each key reads only
// the rows it lands on, whatever the size of the tree.
QtObject {
    id: walker

    property TreeView tree: null
    // The row the keys act on; -1 until the tree first takes the focus.
    property int row: -1
    // Rows taken away leave the keys on the last row that is left.
    readonly property int _rows: tree ? tree.rows : 0
    on_RowsChanged: if (row >= _rows) row = _rows - 1

    // Enter or Return (`enter`), or Space, on `row`.
    signal activated(int row, bool enter)
    signal menuRequested(int row)

    function valueAt(at, role) { return tree.model.data(tree.modelIndex(0, at), role) }
    function isPlaceholder(at) { return valueAt(at, TreeRole.IsEmpty) === true }
    function isRequest(at) { return valueAt(at, TreeRole.IsRequest) === true }

    // Opens or closes the collection at `at`; the tree counts its rows anew at once, so that
    // the next key, come before the next frame, meets them.
    function _fold(at, open) {
        if (open)
            tree.expand(at)
        else
            tree.collapse(at)
        tree.forceLayout()
    }

    // Puts the keys on `at`, or, when it is a placeholder, on the row beyond it in the direction
    // `step` (a placeholder is never first, and never next to another).
    function moveTo(at, step) {
        const rows = tree ? tree.rows : 0
        if (rows <= 0) {
            row = -1
            return
        }
        at = Math.max(0, Math.min(rows - 1, at))
        if (isPlaceholder(at))
            at = at + step >= 0 && at + step < rows ? at + step : at - step
        row = at
        tree.positionViewAtRow(at, TableView.Contain)
    }

    // The keys start on `preferred` (or the first row) when they are on no row of the tree.
    function begin(preferred) {
        if (row < 0 || row >= tree.rows)
            moveTo(preferred >= 0 ? preferred : 0, 1)
    }

    function handle(event) {
        if (!tree || tree.rows <= 0)
            return
        begin(-1)
        const key = event.key
        let handled = true
        if (MenuKeys.opensMenu(event)) {
            tree.positionViewAtRow(row, TableView.Contain)
            menuRequested(row)
        } else if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) {
            handled = false
        } else if (key === Qt.Key_Down) {
            moveTo(row + 1, 1)
        } else if (key === Qt.Key_Up) {
            moveTo(row - 1, -1)
        } else if (key === Qt.Key_Home) {
            moveTo(0, 1)
        } else if (key === Qt.Key_End) {
            moveTo(tree.rows - 1, -1)
        } else if (key === Qt.Key_Right) {
            if (!isRequest(row)) {
                if (!tree.isExpanded(row))
                    _fold(row, true)
                else if (row + 1 < tree.rows && tree.depth(row + 1) > tree.depth(row) && !isPlaceholder(row + 1))
                    moveTo(row + 1, 1)
            }
        } else if (key === Qt.Key_Left) {
            if (!isRequest(row) && tree.isExpanded(row)) {
                _fold(row, false)
            } else {
                const parent = tree.modelIndex(0, row).parent
                if (parent.valid)
                    moveTo(tree.cellAtIndex(parent).y, -1)
            }
        } else if (key === Qt.Key_Return || key === Qt.Key_Enter) {
            activated(row, true)
        } else if (key === Qt.Key_Space) {
            activated(row, false)
        } else {
            handled = false
        }
        event.accepted = handled
    }
}
