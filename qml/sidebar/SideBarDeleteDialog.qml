import QtQuick

// Asks before something is deleted for good: 'Delete "name"?', a message, "Cancel" and "Delete".
TarnConfirmDialog {
    // The row it was opened for (-1 once closed) and the name it asks about.
    property int row: -1
    property string name

    function openFor(forRow, forName) {
        row = forRow
        name = forName
        open()
    }

    width: 480
    y: Math.round(((parent ? parent.height : 0) - height) / 2)
    title: "Delete \"" + name + "\"?"
    titlePixelSize: Theme.font.size.body_md
    titleObjectName: "deleteDialogTitle"
    messageObjectName: "deleteDialogMessage"
    cancelObjectName: "deleteDialogCancel"
    confirmObjectName: "deleteDialogConfirm"

    onClosed: {
        row = -1
        name = ""
    }
}
