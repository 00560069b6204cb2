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

        Text {
            text: "Create Workspace"
            textFormat: Text.PlainText
            color: Theme.colors.text.primary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_lg
            font.weight: Theme.font.weight.body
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
