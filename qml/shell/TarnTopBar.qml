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

    // The menu and the dialogs are made when first opened, which keeps them out of start-up.
    property TarnContextMenu actionsMenu: null
    property TarnDialog renameDialog: null
    property TarnDialog deleteDialog: null
    property CreateWorkspaceDialog createWorkspaceDialog: null
    property SettingsDialog settingsDialog: null

    function made(name, component) {
        if (!topBar[name]) topBar[name] = component.createObject(topBar)
        return topBar[name]
    }
    function openActionsMenu() { made("actionsMenu", actionsMenuComponent).popup() }
    function openRenameDialog() { made("renameDialog", renameDialogComponent).open() }
    function openDeleteDialog() { made("deleteDialog", deleteDialogComponent).open() }
    function openCreateWorkspaceDialog() { made("createWorkspaceDialog", createWorkspaceDialogComponent).open() }
    function openSettingsDialog() { made("settingsDialog", settingsDialogComponent).open() }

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
                onClicked: topBar.openActionsMenu()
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

    Component {
        id: actionsMenuComponent
        TarnContextMenu {
            id: actionsMenu
            popupWidth: 170

            ColumnLayout {
                spacing: 8
                width: actionsMenu.availableWidth
                TarnMenuItem {
                    id: renameMenuItem
                    objectName: "renameMenuItem"
                    Layout.fillWidth: true
                    text: "Rename workspace"
                    enabled: workspaceSelector.currentIndex >= 0
                    onTriggered: {
                        actionsMenu.close()
                        topBar.openRenameDialog()
                    }
                }
                TarnMenuItem {
                    id: deleteMenuItem
                    objectName: "deleteMenuItem"
                    Layout.fillWidth: true
                    text: "Delete workspace"
                    enabled: workspaceSelector.currentIndex > 0
                    visible: enabled
                    onTriggered: {
                        actionsMenu.close()
                        topBar.openDeleteDialog()
                    }
                }
            }
        }
    }

    Component {
        id: renameDialogComponent
        TarnDialog {
            id: renameDialog

            function submit() {
                const name = renameField.text.trim()
                if (name === "") return
                backend.rename_workspace(name)
                renameDialog.close()
            }

            onOpened: {
                renameField.text = topBar.currentWorkspaceName()
                renameField.forceActiveFocus()
                renameField.selectAll()
            }
            onClosed: renameField.text = ""

            contentItem: ColumnLayout {
                spacing: 16
                DialogTitle { text: "Rename Workspace" }
                TarnTextField {
                    id: renameField
                    objectName: "renameField"
                    Layout.fillWidth: true
                    placeholderText: "Workspace name"
                    onAccepted: renameDialog.submit()
                }
                TarnButton {
                    objectName: "renameSaveButton"
                    Layout.fillWidth: true
                    text: "Save"
                    variant: TarnButton.Primary
                    centerAlignText: true
                    disabled: renameField.text.trim() === ""
                    onClicked: {
                        if (disabled) return
                        renameDialog.submit()
                    }
                }
            }
        }
    }

    Component {
        id: deleteDialogComponent
        TarnDialog {
            id: deleteDialog

            property string workspaceName: ""

            onOpened: workspaceName = topBar.currentWorkspaceName()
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
    }

    Component { id: createWorkspaceDialogComponent; CreateWorkspaceDialog {} }
    Component { id: settingsDialogComponent; SettingsDialog {} }

    component DialogTitle: Text {
        textFormat: Text.PlainText
        color: Theme.colors.text.primary._default
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.body_lg
        font.weight: Theme.font.weight.body
    }
}
