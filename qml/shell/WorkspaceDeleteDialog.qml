import QtQuick
import QtQuick.Layouts

// Asks before deleting the active workspace, named by `workspaceName` (set before it shows).
TarnDialog {
    id: deleteDialog

    property string workspaceName: ""

    onClosed: workspaceName = ""

    width: 460
    contentItem: ColumnLayout {
        spacing: 16
        DialogTitle {
            objectName: "deleteTitle"
            Layout.fillWidth: true
            text: "Delete \"" + deleteDialog.workspaceName + "\"?"
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            text: "This will permanently remove the workspace and all of its collections. This action cannot be undone."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.text.secondary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_md
        }
        Row {
            spacing: 24
            TarnButton {
                objectName: "deleteCancelButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                variant: TarnButton.LinkColored
                onClicked: deleteDialog.close()
            }
            TarnButton {
                objectName: "deleteConfirmButton"
                text: "Delete"
                variant: TarnButton.Primary
                onClicked: {
                    backend.delete_workspace()
                    deleteDialog.close()
                }
            }
        }
    }
}
