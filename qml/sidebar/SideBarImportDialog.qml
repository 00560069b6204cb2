import QtQuick
import QtQuick.Dialogs
import QtCore

// Chooses one existing JSON file to import, starting in the home folder. `chosen` carries the
// file's URL as text; cancelling does nothing.
FileDialog {
    id: dialog

    signal chosen(string fileUrl)

    title: "Please choose file(s) to import"
    fileMode: FileDialog.OpenFile
    options: FileDialog.ReadOnly
    nameFilters: ["JSON files (*.json)"]
    currentFolder: StandardPaths.standardLocations(StandardPaths.HomeLocation)[0]
    onAccepted: chosen(String(selectedFile))
}
