import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnwick.Models
import "MenuKeys.js" as MenuKeys

// Page 1 of the side bar: the environments of the active workspace. A click opens one in an
// environment tab; its menu renames, moves, exports and deletes it.
ColumnLayout {
    id: page

    // The tab strip's list view and the number of workspaces, from the side bar.
    property ListView tabbar: null
    property int workspaceCount: 0
    // Where the results of imports and exports are shown.
    required property TarnToast toast

    function sanitizedExportFileName(name) {
        return environmentExportDialog.get().sanitizedName(name, "environment")
    }

    // The import dialog, made first if need be.
    function importDialog() { return environmentImportDialog.get() }

    // Opens the row's menu at the pointer: `x`, `y` in `item`.
    function openMenu(row, name, item, x, y) {
        const at = item.mapToItem(page, x, y)
        const menu = environmentMenu.get()
        menu.targetRow = row
        menu.targetName = name
        menu.popup(at.x, at.y)
    }

    // The row the keys act on while the list has the focus (-1 before it first had it): Up,
    // Down, Home and End move it, Enter or Space opens its environment, the menu key (or
    // Shift+F10) opens its menu.
    property int keyRow: -1

    function openRow(row) {
        const tab = backend.open_environment_tab(row)
        if (tabbar) tabbar.currentIndex = tab
    }

    function moveKeyRow(row) {
        if (environmentList.count === 0) {
            keyRow = -1
            return
        }
        keyRow = Math.max(0, Math.min(environmentList.count - 1, row))
        environmentList.positionViewAtIndex(keyRow, ListView.Contain)
    }

    function handleKey(event) {
        if (environmentList.count === 0)
            return
        if (keyRow < 0 || keyRow >= environmentList.count)
            moveKeyRow(0)
        const key = event.key
        let handled = true
        if (MenuKeys.opensMenu(event)) {
            environmentList.positionViewAtIndex(keyRow, ListView.Contain)
            let item = environmentList.itemAtIndex(keyRow)
            if (!item) {
                environmentList.forceLayout()
                item = environmentList.itemAtIndex(keyRow)
            }
            const name = String(backend.environments.data(backend.environments.index(keyRow, 0), EnvironmentRole.Name) ?? "")
            if (item)
                openMenu(keyRow, name, item, 8, item.height)
            else
                openMenu(keyRow, name, environmentList, 8, 0)
        } else if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) {
            handled = false
        } else if (key === Qt.Key_Down) {
            moveKeyRow(keyRow + 1)
        } else if (key === Qt.Key_Up) {
            moveKeyRow(keyRow - 1)
        } else if (key === Qt.Key_Home) {
            moveKeyRow(0)
        } else if (key === Qt.Key_End) {
            moveKeyRow(environmentList.count - 1)
        } else if (key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Space) {
            openRow(keyRow)
        } else {
            handled = false
        }
        event.accepted = handled
    }

    objectName: "environmentsPage"
    spacing: 12

    Connections {
        target: backend
        function onEnvironmentImportFinished(success, message) { page.toast.show(message, success ? "success" : "error") }
        function onEnvironmentExportFinished(success, message) { page.toast.show(message, success ? "success" : "error") }
    }

    Shortcut {
        sequences: [StandardKey.New]
        enabled: backend.sidebar_tab === SideBarPage.Environments
        onActivated: createEnvironmentDialog.get().openFor(-1, "")
    }

    SideBarPageHeader {
        objectName: "environmentsHeader"
        Layout.fillWidth: true
        visible: environmentList.count > 0
        onNewClicked: createEnvironmentDialog.get().openFor(-1, "")
        onImportClicked: page.importDialog().open()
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
        onNewClicked: createEnvironmentDialog.get().openFor(-1, "")
        onImportClicked: page.importDialog().open()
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
            keyNavigationEnabled: false
            activeFocusOnTab: true
            Keys.onPressed: (event) => page.handleKey(event)
            onActiveFocusChanged: if (activeFocus && (page.keyRow < 0 || page.keyRow >= count)) page.moveKeyRow(0)
            onCountChanged: if (page.keyRow >= count) page.keyRow = count - 1

            delegate: Rectangle {
                id: environmentRow
                required property int index
                required property string name
                // One hover handler for the whole row, its more button included.
                readonly property bool hovered: rowHover.hovered
                readonly property bool menuTarget: environmentMenu.object !== null && environmentMenu.object.visible
                                                && environmentMenu.object.targetRow === index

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
                        page.keyRow = environmentRow.index
                        if (mouse.button === Qt.RightButton) {
                            page.openMenu(environmentRow.index, environmentRow.name, rowMouse, mouse.x, mouse.y)
                            return
                        }
                        page.openRow(environmentRow.index)
                    }
                }

                // Inside the row: the list clips at its edges.
                TarnFocusRing {
                    z: 1
                    anchors.margins: 1
                    visible: environmentList.activeFocus && page.keyRow === environmentRow.index
                    radius: environmentRow.radius
                }

                // Placed by anchors, which hold from the start: the more button is where it is
                // drawn already when a hover shows it, so a press arriving with the pointer's first
                // move onto the row (before the next layout pass) meets it only at the right end.
                Text {
                    id: nameText
                    objectName: "environmentName"
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.right: moreButton.visible ? moreButton.left : parent.right
                    anchors.rightMargin: moreButton.visible ? 4 : 8
                    anchors.verticalCenter: parent.verticalCenter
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
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    width: environmentRow.height
                    height: environmentRow.height
                    iconSource: "icons/three-dots.svg"
                    onClicked: page.openMenu(environmentRow.index, environmentRow.name, moreButton,
                                             moreButton.width / 2, moreButton.height / 2)
                }
            }
        }
    }

    // The menu and the dialogs are made when first opened, which keeps them out of start-up;
    // the file dialogs are made from their files, which keeps their module out too.
    LazyPopup {
        id: environmentMenu
        host: page
        component: SideBarEnvironmentMenu {
            canMove: page.workspaceCount > 1
            onRenameChosen: (row, name) => renameEnvironmentDialog.get().openFor(row, name)
            onMoveChosen: (row, name) => moveEnvironmentDialog.get().openFor(row, name)
            onExportChosen: (row, name) => environmentExportDialog.get().openFor(row,
                                page.sanitizedExportFileName(name) + ".postman_environment.json")
            onDeleteChosen: (row, name) => deleteEnvironmentDialog.get().openFor(row, name)
        }
    }
    LazyPopup {
        id: createEnvironmentDialog
        host: page
        component: SideBarNameDialog {
            objectName: "createEnvironmentDialog"
            title: "Create Environment"
            placeholderText: "Environment Name"
            onSubmitted: (name) => backend.create_environment(name.trim())
        }
    }
    LazyPopup {
        id: renameEnvironmentDialog
        host: page
        component: SideBarNameDialog {
            objectName: "renameEnvironmentDialog"
            title: "Rename Environment"
            placeholderText: "Environment Name"
            ready: row >= 0
            onSubmitted: (name) => backend.rename_environment(row, name)
        }
    }
    LazyPopup {
        id: deleteEnvironmentDialog
        host: page
        component: SideBarDeleteDialog {
            objectName: "deleteEnvironmentDialog"
            message: "Are you sure you want to permanently delete this environment?"
            ready: row >= 0
            onConfirmed: backend.delete_environment(row)
        }
    }
    LazyPopup {
        id: moveEnvironmentDialog
        host: page
        component: SideBarMoveDialog {
            objectName: "moveEnvironmentDialog"
            message: "Move this environment to another workspace."
            ready: row >= 0
            onMoveRequested: (workspace) => backend.move_environment_to_workspace(row, workspace)
        }
    }
    LazyPopup {
        id: environmentImportDialog
        host: page
        source: "qrc:/SideBarImportDialog.qml"
        onMade: (dialog) => {
            dialog.objectName = "environmentImportDialog"
            dialog.chosen.connect((fileUrl) => backend.import_environment(fileUrl))
        }
    }
    LazyPopup {
        id: environmentExportDialog
        host: page
        source: "qrc:/SideBarExportDialog.qml"
        onMade: (dialog) => {
            dialog.objectName = "environmentExportDialog"
            dialog.title = "Export Environment"
            dialog.chosen.connect((row, fileUrl) => backend.export_environment(row, fileUrl))
        }
    }
}
