import QtQuick
import QtQuick.Layouts

// The workspace actions ("…" beside the selector): rename the active workspace, or delete it
// when it is not the first.
TarnContextMenu {
    id: actionsMenu

    // The selector's current row.
    property int selectorIndex: -1

    signal renameChosen()
    signal deleteChosen()

    popupWidth: 170

    ColumnLayout {
        spacing: 8
        width: actionsMenu.availableWidth
        TarnMenuItem {
            objectName: "renameMenuItem"
            Layout.fillWidth: true
            text: "Rename workspace"
            enabled: actionsMenu.selectorIndex >= 0
            onTriggered: {
                actionsMenu.close()
                actionsMenu.renameChosen()
            }
        }
        TarnMenuItem {
            objectName: "deleteMenuItem"
            Layout.fillWidth: true
            text: "Delete workspace"
            enabled: actionsMenu.selectorIndex > 0
            visible: enabled
            onTriggered: {
                actionsMenu.close()
                actionsMenu.deleteChosen()
            }
        }
    }
}
