import QtQuick
import Tarnwick.Models

// Renames one open tab of any kind: the field starts with its name, fully selected; "Save"
// and Enter refuse an empty name.
TarnNameDialog {
    id: dialog

    property string targetName: ""
    property int targetRow: -1
    property int targetType: TabKind.Request
    readonly property string kindLabel: targetType === TabKind.Collection ? "Collection"
                                      : targetType === TabKind.Environment ? "Environment" : "Request"

    function openFor(row, name, type) {
        targetRow = row
        targetName = name
        targetType = type
        text = name
        open()
    }

    objectName: "renameDialog"
    title: "Rename " + kindLabel
    titlePixelSize: Theme.font.size.body_md
    fieldObjectName: "renameField"
    placeholderText: kindLabel + " Name"
    buttonObjectName: "renameSaveButton"
    ready: targetRow >= 0

    onSubmitted: (name) => {
        if (targetRow >= backend.tabs.rowCount())
            return
        if (targetType === TabKind.Collection)
            backend.rename_collection_tab(targetRow, name)
        else if (targetType === TabKind.Environment)
            backend.rename_environment_tab(targetRow, name)
        else
            backend.rename_request_tab(targetRow, name)
    }
    onClosed: {
        targetName = ""
        targetRow = -1
        targetType = TabKind.Request
    }
}
