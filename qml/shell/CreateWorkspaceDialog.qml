import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

TarnDialog {
    id: dialog

    property alias nameField: nameField
    property alias createButton: createButton

    function submit() {
        if (createButton.disabled) return
        backend.create_workspace(nameField.text.trim())
        dialog.close()
    }

    onOpened: nameField.forceActiveFocus()
    onClosed: nameField.text = ""

    contentItem: ColumnLayout {
        spacing: 16

        DialogTitle {
            text: "Create Workspace"
        }

        TarnTextField {
            id: nameField
            Layout.fillWidth: true
            placeholderText: "Workspace name"
            maximumLength: 128
            onAccepted: dialog.submit()
        }

        TarnButton {
            id: createButton
            Layout.fillWidth: true
            text: "Create"
            variant: TarnButton.Primary
            centerAlignText: true
            disabled: nameField.text.trim() === ""
            onClicked: dialog.submit()
        }
    }
}
