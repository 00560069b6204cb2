import QtQuick

// Chooses one existing file to send, starting in the home folder. `chosen` carries the file's
// URL text as it comes; the backend decodes it.
TarnFileDialog {
    signal chosen(string fileUrl)

    fileMode: TarnFileDialog.OpenFile
    options: TarnFileDialog.ReadOnly
    onAccepted: chosen(String(selectedFile))
}
