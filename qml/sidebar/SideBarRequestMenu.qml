import QtQuick
import QtQuick.Layouts

// The menu of a request row in the side bar. It names the row it was opened for until it
// closes; each choice is handed on with that row and name.
TarnContextMenu {
    id: requestMenu

    property int targetRow: -1
    property string targetName

    signal renameChosen(int row, string name)
    signal duplicateChosen(int row)
    signal deleteChosen(int row, string name)

    objectName: "requestMenu"
    popupWidth: 120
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
                requestMenu.renameChosen(requestMenu.targetRow, requestMenu.targetName)
                requestMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Duplicate"
            onTriggered: {
                requestMenu.duplicateChosen(requestMenu.targetRow)
                requestMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Delete"
            onTriggered: {
                requestMenu.deleteChosen(requestMenu.targetRow, requestMenu.targetName)
                requestMenu.close()
            }
        }
    }
}
