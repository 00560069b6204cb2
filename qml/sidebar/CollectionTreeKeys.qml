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

    // Whether the tree shows a row `at`. Its count of rows follows a collection opened or closed
    // only with the next frame; its indexes follow at once.
    function _exists(at) { return at >= 0 && tree.modelIndex(0, at).valid }

    // Puts the keys on `at`, or, when it is a placeholder, on the row beyond it in the direction
    // `step` (a placeholder is never first, and never next to another).
    function moveTo(at, step) {
        const rows = tree ? tree.rows : 0
        if (rows <= 0) {
            row = -1
            return
        }
        at = Math.max(0, at)
        while (at > 0 && !_exists(at))
            at = Math.min(at - 1, rows - 1)
        if (isPlaceholder(at))
            at = _exists(at + step) ? at + step : at - step
        row = at
        // A row the tree has not counted yet is shown once it has.
        if (at < rows)
            show(at)
        else
            Qt.callLater(() => { if (row === at && at < tree.rows) show(at) })
    }

    // Scrolls the tree to the row unless it is in view already: the tree lays its rows out anew
    // for each scroll it is asked for, even one that moves nothing.
    function show(at) {
        const item = tree.itemAtCell(0, at)
        if (item && item.y >= tree.contentY && item.y + item.height <= tree.contentY + tree.height)
            return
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
            show(row)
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
                    tree.expand(row)
                else if (_exists(row + 1) && tree.depth(row + 1) > tree.depth(row) && !isPlaceholder(row + 1))
                    moveTo(row + 1, 1)
            }
        } else if (key === Qt.Key_Left) {
            if (!isRequest(row) && tree.isExpanded(row)) {
                tree.collapse(row)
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
