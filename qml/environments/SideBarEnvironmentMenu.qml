import QtQuick
import QtQuick.Layouts

// The menu of an environment row in the side bar. It names the row it was opened for until it
// closes; each choice is handed on with that row and name.
TarnContextMenu {
    id: environmentRowMenu

    property int targetRow: -1
    property string targetName
    // "Move to Workspace" is offered only when there is another workspace.
    property bool canMove: false

    signal renameChosen(int row, string name)
    signal moveChosen(int row, string name)
    signal exportChosen(int row, string name)
    signal deleteChosen(int row, string name)

    objectName: "environmentRowMenu"
    popupWidth: 176
    onClosed: {
        targetRow = -1
        targetName = ""
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 0

        TarnMenuItem {
            Layout.fillWidth: true
            text: "Rename"
            onTriggered: {
                environmentRowMenu.renameChosen(environmentRowMenu.targetRow, environmentRowMenu.targetName)
                environmentRowMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Move to Workspace"
            visible: environmentRowMenu.canMove
            onTriggered: {
                environmentRowMenu.moveChosen(environmentRowMenu.targetRow, environmentRowMenu.targetName)
                environmentRowMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Export"
            onTriggered: {
                environmentRowMenu.exportChosen(environmentRowMenu.targetRow, environmentRowMenu.targetName)
                environmentRowMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Delete"
            onTriggered: {
                environmentRowMenu.deleteChosen(environmentRowMenu.targetRow, environmentRowMenu.targetName)
                environmentRowMenu.close()
            }
        }
    }
}
