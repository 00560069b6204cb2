import QtQuick
import QtQuick.Dialogs
import QtCore

// Chooses where an export is written, starting in the home folder and proposing a file name
// made from the item's name. It remembers which row it was opened for until it closes.
FileDialog {
    id: dialog

    property int pendingRow: -1

    signal chosen(int row, string fileUrl)

    // The item's name made fit for a file name: trimmed, `fallback` when empty, and each
    // character that file systems refuse replaced by "_".
    function sanitizedName(name, fallback) {
        const trimmed = String(name).trim()
        return (trimmed.length > 0 ? trimmed : fallback).replace(/[\\/:*?"<>|]/g, "_")
    }

    // Proposes `fileName` in the current folder and opens for `row`. The name is
    // percent-encoded, so that "#" or "?" in it stays part of the file name.
    function openFor(row, fileName) {
        const folder = String(currentFolder).replace(/\/+$/, "")
        pendingRow = row
        selectedFile = folder + "/" + encodeURIComponent(fileName)
        open()
    }

    // The chosen file as the backend takes it. Qt's own dialog (used where the platform has
    // none) makes a name typed into its "File name" field into a URL by its text, with no
    // scheme: "#" or "?" in the name then begin a fragment or a query, before which the default
    // suffix goes when the path has no dot ("a#1" arrives as "/home/me/a.json#1"). Such a
    // location is given back the name as typed, the suffix added after it when it has no dot.
    function _chosenLocation() {
        const location = String(selectedFile)
        if (location.startsWith("file:")) return location
        const suffix = "." + defaultSuffix
        const cut = location.search(/[?#]/)
        let typed = location
        if (cut >= 0) {
            let path = location.slice(0, cut)
            if (path.endsWith(suffix) && path.slice(0, -suffix.length).indexOf(".") < 0)
                path = path.slice(0, -suffix.length)
            typed = path + location.slice(cut)
        }
        return typed.slice(typed.lastIndexOf("/") + 1).indexOf(".") < 0 ? typed + suffix : typed
    }

    fileMode: FileDialog.SaveFile
    defaultSuffix: "json"
    nameFilters: ["JSON files (*.json)"]
    currentFolder: StandardPaths.standardLocations(StandardPaths.HomeLocation)[0]

    onAccepted: {
        const row = pendingRow
        pendingRow = -1
        if (row >= 0) chosen(row, _chosenLocation())
    }
    onRejected: pendingRow = -1
}
