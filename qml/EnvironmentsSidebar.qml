import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnwick.Models

// Page 1 of the side bar: the environments of the active workspace. A click opens one in an
// environment tab; its menu renames, moves, exports and deletes it.
ColumnLayout {
    id: page

    // The tab strip's list view and the number of workspaces, from the side bar.
    property ListView tabbar: null
    property int workspaceCount: 0

    // The menus and the dialogs are made when first opened, which keeps them out of start-up
    // (the file dialogs, made from their own files, keep their module out too); made(name)
    // gives the one of that name, making it first if need be.
    property TarnContextMenu environmentMenu: null
    property SideBarNameDialog createEnvironmentDialog: null
    property SideBarNameDialog renameEnvironmentDialog: null
    property SideBarDeleteDialog deleteEnvironmentDialog: null
    property SideBarMoveDialog moveEnvironmentDialog: null
    property QtObject environmentImportDialog: null
    property QtObject environmentExportDialog: null

    function made(name) {
        if (page[name])
            return page[name]
        let popup = null
        if (name === "environmentImportDialog") {
            popup = Qt.createComponent("qrc:/SideBarImportDialog.qml").createObject(page, { objectName: name })
            popup.chosen.connect((fileUrl) => backend.import_environment(fileUrl))
        } else if (name === "environmentExportDialog") {
            popup = Qt.createComponent("qrc:/SideBarExportDialog.qml").createObject(page, { objectName: name, title: "Export Environment" })
            popup.chosen.connect((row, fileUrl) => backend.export_environment(row, fileUrl))
        } else {
            const components = {
                environmentMenu: environmentMenuComponent,
                createEnvironmentDialog: createEnvironmentDialogComponent,
                renameEnvironmentDialog: renameEnvironmentDialogComponent,
                deleteEnvironmentDialog: deleteEnvironmentDialogComponent,
                moveEnvironmentDialog: moveEnvironmentDialogComponent
            }
            popup = components[name].createObject(page)
        }
        page[name] = popup
        return popup
    }

    function sanitizedExportFileName(name) {
        return page.made("environmentExportDialog").sanitizedName(name, "environment")
    }

    // Opens the row's menu at the pointer: `x`, `y` in `item`.
    function openMenu(row, name, item, x, y) {
        const at = item.mapToItem(page, x, y)
        const menu = page.made("environmentMenu")
        menu.targetRow = row
        menu.targetName = name
        menu.popup(at.x, at.y)
    }

    objectName: "environmentsPage"
    spacing: 12

    Connections {
        target: backend
        function onEnvironmentImportFinished(success, message) { toast.show(message, success ? "success" : "error") }
        function onEnvironmentExportFinished(success, message) { toast.show(message, success ? "success" : "error") }
    }

    Shortcut {
        sequences: [StandardKey.New]
        enabled: backend.sidebar_tab === SideBarPage.Environments
        onActivated: page.made("createEnvironmentDialog").openWith("")
    }

    SideBarPageHeader {
        objectName: "environmentsHeader"
        Layout.fillWidth: true
        visible: environmentList.count > 0
        onNewClicked: page.made("createEnvironmentDialog").openWith("")
        onImportClicked: page.made("environmentImportDialog").open()
    }

    SideBarEmptyState {
        objectName: "environmentsEmptyState"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: environmentList.count === 0
        iconSource: "icons/environment.svg"
        title: "No environments yet"
        hint: "Create a new environment or import one to get started"
        newText: "New Environment"
        onNewClicked: page.made("createEnvironmentDialog").openWith("")
        onImportClicked: page.made("environmentImportDialog").open()
    }

    ScrollView {
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: environmentList.count > 0
        clip: true

        ListView {
            id: environmentList
            objectName: "environmentsList"
            model: backend.environments
            orientation: ListView.Vertical
            boundsBehavior: Flickable.StopAtBounds
            flickDeceleration: 10000
            currentIndex: -1

            delegate: Rectangle {
                id: environmentRow
                required property int index
                required property string name
                // One hover handler for the whole row, its more button included.
                readonly property bool hovered: rowHover.hovered
                readonly property bool menuTarget: page.environmentMenu !== null && page.environmentMenu.visible
                                                && page.environmentMenu.targetRow === index

                objectName: "environmentRow"
                width: page.width - 12
                implicitHeight: Math.ceil(nameText.implicitHeight * 1.5)
                radius: Theme.border.radius.md
                color: hovered ? Theme.colors.background.brand.default_hover : "transparent"

                HoverHandler {
                    id: rowHover
                    cursorShape: Qt.PointingHandCursor
                }

                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton) {
                            page.openMenu(environmentRow.index, environmentRow.name, rowMouse, mouse.x, mouse.y)
                            return
                        }
                        const tab = backend.open_environment_tab(environmentRow.index)
                        if (page.tabbar) page.tabbar.currentIndex = tab
                    }
                }

                RowLayout {
                    anchors.fill: parent
                    spacing: 4
                    Item { Layout.preferredWidth: 8 - 4 }
                    Text {
                        id: nameText
                        objectName: "environmentName"
                        Layout.fillWidth: true
                        clip: true
                        elide: Text.ElideRight
                        text: environmentRow.name
                        textFormat: Text.PlainText
                        color: environmentRow.hovered ? Theme.colors.text.brand._default
                                                      : Theme.colors.text.secondary._default
                        font.family: Theme.font.family
                        font.pixelSize: Theme.font.size.body_sm
                        font.weight: Theme.font.weight.body
                    }
                    SideBarRowButton {
                        id: moreButton
                        objectName: "environmentMoreButton"
                        visible: environmentRow.hovered || environmentRow.menuTarget
                        Layout.preferredHeight: environmentRow.height
                        Layout.preferredWidth: environmentRow.height
                        iconSource: "icons/three-dots.svg"
                        onClicked: page.openMenu(environmentRow.index, environmentRow.name, moreButton,
                                                 moreButton.width / 2, moreButton.height / 2)
                    }
                    Item { Layout.preferredWidth: 8 - 4 }
                }
            }
        }
    }

    Component {
        id: environmentMenuComponent
        TarnContextMenu {
            id: environmentMenu
            objectName: "environmentRowMenu"
            property int targetRow: -1
            property string targetName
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
                        const dialog = page.made("renameEnvironmentDialog")
                        dialog.row = environmentMenu.targetRow
                        dialog.openWith(environmentMenu.targetName)
                        environmentMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Move to Workspace"
                    visible: page.workspaceCount > 1
                    onTriggered: {
                        const dialog = page.made("moveEnvironmentDialog")
                        dialog.row = environmentMenu.targetRow
                        dialog.name = environmentMenu.targetName
                        dialog.open()
                        environmentMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Export"
                    onTriggered: {
                        page.made("environmentExportDialog").openFor(environmentMenu.targetRow,
                            page.sanitizedExportFileName(environmentMenu.targetName) + ".postman_environment.json")
                        environmentMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Delete"
                    onTriggered: {
                        const dialog = page.made("deleteEnvironmentDialog")
                        dialog.row = environmentMenu.targetRow
                        dialog.name = environmentMenu.targetName
                        dialog.open()
                        environmentMenu.close()
                    }
                }
            }
        }
    }

    Component {
        id: createEnvironmentDialogComponent
        SideBarNameDialog {
            id: createEnvironmentDialog
            objectName: "createEnvironmentDialog"
            title: "Create Environment"
            placeholderText: "Environment Name"
            onSubmitted: (name) => backend.create_environment(name.trim())
        }
    }

    Component {
        id: renameEnvironmentDialogComponent
        SideBarNameDialog {
            id: renameEnvironmentDialog
            objectName: "renameEnvironmentDialog"
            property int row: -1
            title: "Rename Environment"
            placeholderText: "Environment Name"
            ready: row >= 0
            onSubmitted: (name) => backend.rename_environment(row, name)
            onClosed: row = -1
        }
    }

    Component {
        id: deleteEnvironmentDialogComponent
        SideBarDeleteDialog {
            id: deleteEnvironmentDialog
            objectName: "deleteEnvironmentDialog"
            property int row: -1
            message: "Are you sure you want to permanently delete this environment?"
            ready: row >= 0
            onConfirmed: backend.delete_environment(row)
            onClosed: row = -1
        }
    }

    Component {
        id: moveEnvironmentDialogComponent
        SideBarMoveDialog {
            id: moveEnvironmentDialog
            objectName: "moveEnvironmentDialog"
            property int row: -1
            message: "Move this environment to another workspace."
            ready: row >= 0
            onMoveRequested: (workspace) => backend.move_environment_to_workspace(row, workspace)
            onClosed: row = -1
        }
    }
}
