import QtQuick
import QtQuick.Layouts

// The environment selector's menu: "No Environment" and each environment of the workspace,
// the current one marked; a choice makes it current.
TarnContextMenu {
    id: environmentMenu

    objectName: "environmentMenu"
    popupWidth: 220

    ColumnLayout {
        spacing: 8
        width: parent ? parent.width : implicitWidth

        TarnMenuItem {
            Layout.fillWidth: true
            text: backend.current_environment_index === -1 ? "No Environment (Current)" : "No Environment"
            onTriggered: {
                backend.set_current_environment_index(-1)
                environmentMenu.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            visible: environmentRepeater.count > 0
            color: Theme.colors.border.primary._default
        }
        Repeater {
            id: environmentRepeater
            model: backend.environments
            delegate: TarnMenuItem {
                required property int index
                required property string name
                Layout.fillWidth: true
                text: name + (index === backend.current_environment_index ? " (Current)" : "")
                onTriggered: {
                    backend.set_current_environment_index(index)
                    environmentMenu.close()
                }
            }
        }
    }
}
