import QtQuick
import QtQuick.Layouts
import Tarnwick.Models

// The menu of one tab in the strip (right click): rename, duplicate and the three ways of
// closing. It names the tab it was opened for; what each item does is the strip's business.
TarnContextMenu {
    id: tabMenu

    property int targetRow: -1
    property string targetName: ""
    property int targetType: TabKind.Request

    signal renameChosen(int row, string name, int type)
    signal duplicateChosen(int row)
    signal closeChosen(int row)
    signal closeOthersChosen(int row)
    signal closeAllChosen()

    // At the pointer, or below `item` (the tab) when one is given.
    function openFor(row, name, type, item) {
        targetRow = row
        targetName = name
        targetType = type
        if (item)
            popup(item, 0, item.height)
        else
            popup()
    }

    objectName: "tabMenu"
    popupWidth: 150

    onClosed: {
        targetRow = -1
        targetName = ""
        targetType = TabKind.Request
    }

    ColumnLayout {
        spacing: 8
        width: parent ? parent.width : implicitWidth

        TarnMenuItem {
            Layout.fillWidth: true
            text: "Rename"
            onTriggered: {
                tabMenu.renameChosen(tabMenu.targetRow, tabMenu.targetName, tabMenu.targetType)
                tabMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Duplicate"
            visible: tabMenu.targetType === TabKind.Request
            onTriggered: {
                tabMenu.duplicateChosen(tabMenu.targetRow)
                tabMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Close tab"
            onTriggered: {
                tabMenu.closeChosen(tabMenu.targetRow)
                tabMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Close other tabs"
            onTriggered: {
                tabMenu.closeOthersChosen(tabMenu.targetRow)
                tabMenu.close()
            }
        }
        TarnMenuItem {
            Layout.fillWidth: true
            text: "Close all tabs"
            onTriggered: {
                tabMenu.closeAllChosen()
                tabMenu.close()
            }
        }
    }
}
