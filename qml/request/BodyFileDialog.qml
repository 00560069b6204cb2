import QtQuick
import QtQuick.Dialogs
import QtCore

// Chooses one existing file to send, starting in the home folder. `chosen` carries the file's
// URL text as it comes; the backend decodes it.
FileDialog {
    signal chosen(string fileUrl)

    fileMode: FileDialog.OpenFile
    options: FileDialog.ReadOnly
    currentFolder: StandardPaths.standardLocations(StandardPaths.HomeLocation)[0]
    onAccepted: chosen(selectedFile.toString())
}
