import QtQuick
import QtQuick.Layouts

// The menu of a collection row in the side bar. It names the row it was opened for until it
// closes; each choice is handed on with that row and name.
TarnContextMenu {
    id: collectionMenu

    property int targetRow: -1
    property string targetName
    // "Move to Workspace" is offered only when there is another workspace.
    property bool canMove: false

    signal newRequestChosen(int row)
    signal newFolderChosen(int row)
    signal renameChosen(int row, string name)
    signal duplicateChosen(int row)
    signal exportChosen(int row, string name)
    signal moveChosen(int row, string name)
    signal deleteChosen(int row, string name)

    objectName: "collectionMenu"
    popupWidth: 156
    onClosed: {
        targetRow = -1
        targetName = ""
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 0

        TarnMenuItem {
            Layout.fillWidth: true
            text: "New Request"
            onTriggered: {
                collectionMenu.newRequestChosen(collectionMenu.targetRow)
                collectionMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "New Folder"
            onTriggered: {
                collectionMenu.newFolderChosen(collectionMenu.targetRow)
                collectionMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Rename"
            onTriggered: {
                collectionMenu.renameChosen(collectionMenu.targetRow, collectionMenu.targetName)
                collectionMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Duplicate"
            onTriggered: {
                collectionMenu.duplicateChosen(collectionMenu.targetRow)
                collectionMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Export"
            onTriggered: {
                collectionMenu.exportChosen(collectionMenu.targetRow, collectionMenu.targetName)
                collectionMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Move to Workspace"
            visible: collectionMenu.canMove
            onTriggered: {
                collectionMenu.moveChosen(collectionMenu.targetRow, collectionMenu.targetName)
                collectionMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Delete"
            onTriggered: {
                collectionMenu.deleteChosen(collectionMenu.targetRow, collectionMenu.targetName)
                collectionMenu.close()
            }
        }
    }
}
