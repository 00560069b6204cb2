import QtQuick
import Tarnwick.Models

// The tabs waiting to close once the unsaved-changes dialog has its answer.
//
// The rule that makes it work: the rows wait highest first. Closing a tab moves only the rows
// after it, so every row still waiting keeps naming the same tab while those before it close.
//
// "Save Changes" (`saveNext`) takes the rows in turn: a tab saved to its file closes and the
// next follows; a tab with no file yet asks for a collection (`collectionWanted`) and the queue
// waits until that dialog closes (`collectionDialogClosed`): the tab closes only if it was
// saved there. A file that could not be written ends the queue and the tab keeps its changes.
// "Discard Changes" (`discardAll`) hands every row to `discarded`, which closes it as it is.
// `finished` tells when the queue has emptied, by either answer, a failed save or a cancel.
QtObject {
    id: queue

    // Rows still to be saved or discarded, highest first.
    property var rows: []

    signal collectionWanted(int row)
    signal discarded(int row)
    signal finished()

    // The open tabs' rows, read by the main area too.
    function rowExists(row) { return row >= 0 && row < backend.tabs.rowCount() }
    function tabRole(row, role) { return backend.tabs.data(backend.tabs.index(row, 0), role) }
    function isModified(row) { return tabRole(row, TabRole.IsModified) === true }
    // A request tab with changes not yet saved (other kinds of tab save as they are edited).
    function isUnsavedRequest(row) { return isModified(row) && tabRole(row, TabRole.TabTypeRole) === TabKind.Request }

    function start(rowsToClose) { rows = rowsToClose.slice().sort((a, b) => b - a) }
    function clear() {
        const waiting = rows.length > 0
        rows = []
        if (waiting)
            finished()
    }
    function dropFirst() { rows = rows.slice(1) }

    function saveNext() {
        while (rows.length > 0) {
            const row = rows[0]
            if (!rowExists(row)) {
                dropFirst()
                continue
            }
            let saved = true
            if (isUnsavedRequest(row))
                saved = backend.save_request_tab(row)
            if (saved && isModified(row)) {
                // The file could not be written: the tab keeps its changes, the rest waits.
                clear()
                return
            }
            if (saved) {
                backend.close_request_tab(row)
                dropFirst()
                continue
            }
            collectionWanted(row)
            return
        }
        finished()
    }

    function collectionDialogClosed() {
        if (rows.length === 0)
            return
        const row = rows[0]
        if (rowExists(row) && !isModified(row))
            backend.close_request_tab(row)
        dropFirst()
        saveNext()
    }

    function discardAll() {
        const taken = rows
        rows = []
        for (const row of taken) {
            if (rowExists(row))
                discarded(row)
        }
        finished()
    }
}
