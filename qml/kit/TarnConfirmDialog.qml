import QtQuick
import QtQuick.Layouts

// Asks before something is done for good: a title, a message, "Cancel" and a confirming button
// ("Delete" unless told otherwise). The confirming button emits `confirmed` and closes; it is
// refused while `ready` is false.
TarnDialog {
    id: dialog

    property string title
    property alias titlePixelSize: titleText.font.pixelSize
    property alias titleObjectName: titleText.objectName
    property string message
    property alias messageObjectName: messageText.objectName
    property alias cancelObjectName: cancelButton.objectName
    property alias confirmObjectName: confirmButton.objectName
    property alias confirmText: confirmButton.text
    property bool ready: true

    signal confirmed()

    defaultButton: confirmButton

    contentItem: ColumnLayout {
        spacing: Theme.spacing.md

        DialogTitle {
            id: titleText
            Layout.fillWidth: true
            text: dialog.title
            wrapMode: Text.Wrap
        }
        Text {
            id: messageText
            Layout.fillWidth: true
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
                id: cancelButton
                text: "Cancel"
                variant: TarnButton.LinkColored
                onClicked: dialog.close()
            }
            TarnButton {
                id: confirmButton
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
