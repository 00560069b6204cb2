import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Moves something to another workspace: 'Move "name"', a message, the workspace list,
// "Cancel" and "Move". It opens on the first workspace that is not the current one.
TarnDialog {
    id: dialog

    // The row it was opened for (-1 once closed) and the name it asks about.
    property int row: -1
    property string name
    property string message
    property bool ready: true
    readonly property int selectedWorkspace: workspaceBox.currentIndex
    readonly property bool canMove: ready && selectedWorkspace >= 0
                                    && selectedWorkspace !== backend.current_workspace_index

    signal moveRequested(int workspaceIndex)

    function openFor(forRow, forName) {
        row = forRow
        name = forName
        open()
    }

    function firstOtherWorkspace() {
        const count = backend.workspaces.rowCount()
        for (let i = 0; i < count; ++i)
            if (i !== backend.current_workspace_index) return i
        return -1
    }

    width: 480
    defaultButton: moveButton

    onAboutToShow: workspaceBox.currentIndex = firstOtherWorkspace()
    onClosed: {
        workspaceBox.currentIndex = -1
        row = -1
        name = ""
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing.md

        Text {
            Layout.fillWidth: true
            objectName: "moveDialogTitle"
            text: "Move \"" + dialog.name + "\""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.text.primary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_md
            font.weight: Theme.font.weight.body
        }
        Text {
            Layout.fillWidth: true
            objectName: "moveDialogMessage"
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.text.secondary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_md
            font.weight: Theme.font.weight.body
        }
        TarnComboBox {
            id: workspaceBox
            objectName: "moveDialogWorkspaces"
            Layout.fillWidth: true
            popupWidth: 220
            model: backend.workspaces
            textRole: "name"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.spacing.lg
            TarnButton {
                objectName: "moveDialogCancel"
                text: "Cancel"
                variant: TarnButton.LinkColored
                onClicked: dialog.close()
            }
            TarnButton {
                id: moveButton
                objectName: "moveDialogConfirm"
                text: "Move"
                variant: TarnButton.Primary
                disabled: !dialog.canMove
                onClicked: {
                    if (disabled) return
                    dialog.moveRequested(dialog.selectedWorkspace)
                    dialog.close()
                }
            }
        }
    }
}
