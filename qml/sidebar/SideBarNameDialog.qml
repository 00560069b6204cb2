import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A dialog that asks for one name: a title, a field and "Save". `submitted` carries the name
// as typed; an empty field (or a caller's `ready` false) refuses both Enter and "Save".
TarnDialog {
    id: dialog

    // The row it was opened for (-1 once closed): the item renamed, or the parent of a new one.
    property int row: -1
    property string title
    property alias placeholderText: field.placeholderText
    property alias text: field.text
    property bool ready: true
    readonly property bool canSubmit: ready && field.text.length > 0

    signal submitted(string name)

    // Opens for `forRow` with the field filled with `name` and fully selected.
    function openFor(forRow, name) {
        row = forRow
        field.text = name
        open()
    }

    function submit() {
        if (!canSubmit) return
        submitted(field.text)
        close()
    }

    onOpened: {
        field.forceActiveFocus()
        field.selectAll()
    }
    onClosed: {
        row = -1
        field.text = ""
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing.md

        Text {
            Layout.fillWidth: true
            objectName: "nameDialogTitle"
            text: dialog.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.text.primary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_md
            font.weight: Theme.font.weight.body
        }
        TarnTextField {
            id: field
            objectName: "nameDialogField"
            Layout.fillWidth: true
            size: TarnTextField.Medium
            onAccepted: dialog.submit()
        }
        TarnButton {
            objectName: "nameDialogSave"
            Layout.fillWidth: true
            text: "Save"
            centerAlignText: true
            disabled: !dialog.canSubmit
            onClicked: dialog.submit()
        }
    }
}
