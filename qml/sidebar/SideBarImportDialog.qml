import QtQuick

// Chooses one existing JSON file to import, starting in the home folder. `chosen` carries the
// file's URL as text; cancelling does nothing.
TarnFileDialog {
    id: dialog

    signal chosen(string fileUrl)

    title: "Please choose file(s) to import"
    fileMode: TarnFileDialog.OpenFile
    options: TarnFileDialog.ReadOnly
    nameFilters: ["JSON files (*.json)"]
    onAccepted: chosen(String(selectedFile))
}
