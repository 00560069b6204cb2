import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tarnwick.Models

// The strip across the top of the window: the mark, the workspace selector with its actions,
// and the settings button.
Rectangle {
    id: topBar

    property alias workspaceSelector: workspaceSelector
    property alias workspaceActionsButton: workspaceActionsButton
    property alias settingsButton: settingsButton

    // The menu and the dialogs, each made when first opened, which keeps them out of start-up.
    readonly property WorkspaceActionsMenu actionsMenu: actionsMenuPopup.object
    readonly property WorkspaceRenameDialog renameDialog: renameDialogPopup.object
    readonly property WorkspaceDeleteDialog deleteDialog: deleteDialogPopup.object
    readonly property CreateWorkspaceDialog createWorkspaceDialog: createWorkspaceDialogPopup.object
    readonly property SettingsDialog settingsDialog: settingsDialogPopup.object

    // Opens the actions menu at the pointer, or right below its button when the keyboard
    // pressed the button: the pointer can be anywhere then.
    function openActionsMenu(atButton) {
        const menu = actionsMenuPopup.get()
        if (!atButton) {
            menu.popup()
            return
        }
        const at = workspaceActionsButton.mapToItem(topBar, 0, workspaceActionsButton.height)
        menu.popup(at.x, at.y)
    }
    function openRenameDialog() { renameDialogPopup.get().open() }
    function openDeleteDialog() { deleteDialogPopup.get().open() }
    function openCreateWorkspaceDialog() { createWorkspaceDialogPopup.get().open() }
    function openSettingsDialog() { settingsDialogPopup.get().open() }

    function currentWorkspaceName() {
        const model = backend.workspaces
        if (!model) return ""
        const name = model.data(model.index(backend.current_workspace_index, 0), WorkspaceRole.Name)
        return name === undefined || name === null ? "" : String(name)
    }

    implicitHeight: 65
    height: 65
    color: Theme.colors.background.secondary._default

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.colors.border.primary._default
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 24

        Row {
            spacing: 10
            Layout.alignment: Qt.AlignVCenter
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/icons/tarnwick.svg"
                sourceSize: Qt.size(30, 30)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Tarnwick"
                textFormat: Text.PlainText
                color: Theme.colors.text.primary._default
                font.family: Theme.font.family
                font.pixelSize: 14
                font.weight: Theme.font.weight.body
            }
        }

        Row {
            spacing: 10
            Layout.alignment: Qt.AlignVCenter

            TarnComboBox {
                id: workspaceSelector
                anchors.verticalCenter: parent.verticalCenter
                model: backend.workspaces
                textRole: "name"
                popupWidth: 180
                stickyFirst: true
                currentIndex: backend.current_workspace_index
                onActivated: (index) => backend.set_current_workspace_index(index)
                footer: Component {
                    Item {
                        implicitHeight: createButton.implicitHeight + 8
                        TarnButton {
                            id: createButton
                            objectName: "createWorkspaceButton"
                            y: 8
                            width: parent.width
                            text: "Create Workspace"
                            size: TarnButton.Small
                            variant: TarnButton.SecondaryColored
                            startIcon: Component {
                                IconImage {
                                    source: "qrc:/icons/plus.svg"
                                    color: Theme.colors.icon.brand._default
                                }
                            }
                            onClicked: {
                                workspaceSelector.popup.close()
                                topBar.openCreateWorkspaceDialog()
                            }
                        }
                    }
                }
            }

            TarnIconButton {
                id: workspaceActionsButton
                anchors.verticalCenter: parent.verticalCenter
                size: TarnIconButton.Small
                padding: 6
                variant: TarnIconButton.TertiaryGrey
                iconSource: "qrc:/icons/three-dots.svg"
                iconColor: Theme.colors.icon.secondary._default
                tooltipText: "Workspace Actions"
                tooltipAllowed: !(topBar.actionsMenu && topBar.actionsMenu.visible)
                // Whether the click about to come is Space let go on the focused button.
                property bool _byKey: false
                Keys.onReleased: (event) => {
                    _byKey = event.key === Qt.Key_Space && !event.isAutoRepeat
                    event.accepted = false
                }
                onClicked: {
                    topBar.openActionsMenu(_byKey)
                    _byKey = false
                }
            }
        }

        Item { Layout.fillWidth: true }

        TarnIconButton {
            id: settingsButton
            Layout.alignment: Qt.AlignVCenter
            size: TarnIconButton.Small
            padding: 6
            variant: TarnIconButton.TertiaryColored
            iconSource: "qrc:/icons/settings.svg"
            iconColor: Theme.colors.icon.brand._default
            tooltipText: "Settings"
            onClicked: topBar.openSettingsDialog()
        }
    }

    // The backend's own changes of the active workspace (a deletion, for one) reach the
    // selector here once a pick by hand has replaced its binding.
    Connections {
        target: backend
        function onCurrent_workspace_index_changed(index) {
            if (workspaceSelector.currentIndex !== index) workspaceSelector.currentIndex = index
        }
    }

    LazyPopup {
        id: actionsMenuPopup
        host: topBar
        component: WorkspaceActionsMenu {
            selectorIndex: workspaceSelector.currentIndex
            onRenameChosen: topBar.openRenameDialog()
            onDeleteChosen: topBar.openDeleteDialog()
        }
    }
    LazyPopup {
        id: renameDialogPopup
        host: topBar
        component: WorkspaceRenameDialog {
            onAboutToShow: text = topBar.currentWorkspaceName()
        }
    }
    LazyPopup {
        id: deleteDialogPopup
        host: topBar
        component: WorkspaceDeleteDialog {
            onAboutToShow: workspaceName = topBar.currentWorkspaceName()
        }
    }
    LazyPopup {
        id: createWorkspaceDialogPopup
        host: topBar
        component: CreateWorkspaceDialog {}
    }
    LazyPopup {
        id: settingsDialogPopup
        host: topBar
        component: SettingsDialog {}
    }
}
