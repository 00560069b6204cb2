import QtQuick

// Stands in for the platform's file dialog: it keeps what it was opened with, and the test
// answers for the user with `choose(url)` or `cancel()`.
QtObject {
    objectName: "nativeFileDialogStandIn"
    property string title
    property int fileMode
    property int options
    property var nameFilters: []
    property string defaultSuffix
    property string acceptLabel
    property url currentFolder
    property url selectedFile
    property int openings: 0
    property bool shown: false

    signal accepted()
    signal rejected()

    function open() {
        ++openings
        shown = true
    }
    function choose(url) {
        selectedFile = url
        shown = false
        accepted()
    }
    function cancel() {
        shown = false
        rejected()
    }
}
