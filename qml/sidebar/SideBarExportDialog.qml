import QtQuick
import Tarnwick.Models

// Chooses where an export is written, starting in the home folder and proposing a file name
// made from the item's name. It remembers which row it was opened for until it closes.
TarnFileDialog {
    id: dialog

    property int pendingRow: -1

    signal chosen(int row, string fileUrl)

    // The item's name made fit for a file name: trimmed, `fallback` when empty, and each
    // character that file systems refuse replaced by "_".
    function sanitizedName(name, fallback) {
        const trimmed = String(name).trim()
        return (trimmed.length > 0 ? trimmed : fallback).replace(/[\\/:*?"<>|]/g, "_")
    }

    // Proposes `fileName` in the current folder and opens for `row`.
    function openFor(row, fileName) {
        pendingRow = row
        selectedFile = LocalFiles.urlOf(LocalFiles.resolved(LocalFiles.pathOf(String(currentFolder)), fileName))
        open()
    }

    fileMode: TarnFileDialog.SaveFile
    defaultSuffix: "json"
    nameFilters: ["JSON files (*.json)"]

    onAccepted: {
        const row = pendingRow
        pendingRow = -1
        if (row >= 0) chosen(row, String(selectedFile))
    }
    onRejected: pendingRow = -1
}
