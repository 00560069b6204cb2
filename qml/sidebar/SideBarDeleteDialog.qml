import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Asks before something is deleted for good: 'Delete "name"?', a message, "Cancel" and "Delete".
TarnDialog {
    id: dialog

    // The row it was opened for (-1 once closed) and the name it asks about.
    property int row: -1
    property string name
    property string message
    property bool ready: true

    signal confirmed()

    function openFor(forRow, forName) {
        row = forRow
        name = forName
        open()
    }

    width: 480
    y: Math.round((tarnwick.height - height) / 2)

    onClosed: {
        row = -1
        name = ""
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing.md

        Text {
            Layout.fillWidth: true
            objectName: "deleteDialogTitle"
            text: "Delete \"" + dialog.name + "\"?"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.text.primary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_md
            font.weight: Theme.font.weight.body
        }
        Text {
            Layout.fillWidth: true
            objectName: "deleteDialogMessage"
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.text.secondary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_md
            font.weight: Theme.font.weight.body
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.spacing.lg
            TarnButton {
                objectName: "deleteDialogCancel"
                text: "Cancel"
                variant: TarnButton.LinkColored
                onClicked: dialog.close()
            }
            TarnButton {
                objectName: "deleteDialogConfirm"
                text: "Delete"
                variant: TarnButton.Primary
                disabled: !dialog.ready
                onClicked: {
                    if (disabled) return
                    dialog.confirmed()
                    dialog.close()
                }
            }
        }
    }
}
