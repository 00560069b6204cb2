import QtQuick
import QtQuick.Layouts
import Tarnwick.Models

// Renames one open tab of any kind: the field starts with its name, fully selected; "Save"
// and Enter refuse an empty name.
TarnDialog {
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
        renameField.text = name
        open()
    }

    function submit() {
        const name = renameField.text
        if (name === "" || targetRow < 0 || targetRow >= backend.tabs.rowCount())
            return
        if (targetType === TabKind.Collection)
            backend.rename_collection_tab(targetRow, name)
        else if (targetType === TabKind.Environment)
            backend.rename_environment_tab(targetRow, name)
        else
            backend.rename_request_tab(targetRow, name)
        close()
    }

    objectName: "renameDialog"

    onOpened: {
        renameField.forceActiveFocus()
        renameField.selectAll()
    }
    onClosed: {
        targetName = ""
        targetRow = -1
        targetType = TabKind.Request
        renameField.text = ""
    }

    ColumnLayout {
        width: parent.width
        spacing: 16

        Text {
            text: "Rename " + dialog.kindLabel
            textFormat: Text.PlainText
            color: Theme.colors.text.primary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_md
            font.weight: Theme.font.weight.body
        }
        TarnTextField {
            id: renameField
            objectName: "renameField"
            Layout.fillWidth: true
            placeholderText: dialog.kindLabel + " Name"
            onAccepted: dialog.submit()
        }
        TarnButton {
            objectName: "renameSaveButton"
            Layout.fillWidth: true
            centerAlignText: true
            text: "Save"
            disabled: renameField.text === ""
            onClicked: {
                if (disabled)
                    return
                dialog.submit()
            }
        }
    }
}
