import QtQuick
import QtQuick.Layouts

// Renames the active workspace. `text` is set before it shows; it opens with the field fully
// selected, and refuses a name that is empty once trimmed.
TarnDialog {
    id: renameDialog

    property alias text: renameField.text

    function submit() {
        const name = renameField.text.trim()
        if (name === "") return
        backend.rename_workspace(name)
        renameDialog.close()
    }

    onOpened: {
        renameField.forceActiveFocus()
        renameField.selectAll()
    }
    onClosed: renameField.text = ""

    contentItem: ColumnLayout {
        spacing: 16
        DialogTitle { text: "Rename Workspace" }
        TarnTextField {
            id: renameField
            objectName: "renameField"
            Layout.fillWidth: true
            placeholderText: "Workspace name"
            onAccepted: renameDialog.submit()
        }
        TarnButton {
            objectName: "renameSaveButton"
            Layout.fillWidth: true
            text: "Save"
            variant: TarnButton.Primary
            centerAlignText: true
            disabled: renameField.text.trim() === ""
            onClicked: {
                if (disabled) return
                renameDialog.submit()
            }
        }
    }
}
