import QtQuick
import QtQuick.Layouts

// A dialog that asks for one name: a title, a field and a button. It opens with the field
// focused and fully selected, and empties it when closed. Enter and the button hand the name
// (trimmed when `trimmed`) to `submitted` and close; both are refused while that name is empty
// or `ready` is false.
TarnDialog {
    id: dialog

    property string title
    property alias titlePixelSize: titleText.font.pixelSize
    property alias titleObjectName: titleText.objectName
    property alias field: field
    property alias fieldObjectName: field.objectName
    property alias placeholderText: field.placeholderText
    property alias maximumLength: field.maximumLength
    property alias text: field.text
    property alias button: button
    property alias buttonObjectName: button.objectName
    property alias buttonText: button.text
    property bool trimmed: false
    property bool ready: true
    readonly property string name: trimmed ? field.text.trim() : field.text
    readonly property bool canSubmit: ready && name !== ""

    signal submitted(string name)

    defaultButton: button

    function submit() {
        if (!canSubmit) return
        submitted(name)
        close()
    }

    onOpened: {
        field.forceActiveFocus()
        field.selectAll()
    }
    onClosed: field.text = ""

    contentItem: ColumnLayout {
        spacing: Theme.spacing.md

        DialogTitle {
            id: titleText
            Layout.fillWidth: true
            text: dialog.title
            elide: Text.ElideRight
        }
        TarnTextField {
            id: field
            Layout.fillWidth: true
            onAccepted: dialog.submit()
        }
        TarnButton {
            id: button
            Layout.fillWidth: true
            text: "Save"
            variant: TarnButton.Primary
            centerAlignText: true
            disabled: !dialog.canSubmit
            onClicked: dialog.submit()
        }
    }
}
