import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Qt.labs.settings
import Tarnwick.Models

// The left pane: two icon tabs and the page they choose, the collections tree (page 0) or the
// environments (page 1). Collections are opened, created, renamed, duplicated, moved, exported,
// deleted and rearranged by drag and drop from here.
Rectangle {
    id: sideBar

    // The tab strip's list view: opening a request or collection makes its tab current there.
    property ListView tabbar: null
    // Where a dragged row is drawn above both panes.
    property Item dragLayer: null
    readonly property Item effectiveDragLayer: dragLayer ? dragLayer : localDragOverlay
    // The proxy of the tree drag in progress, or null.
    property Item activeDragProxy: null
    property int workspaceCount: 0
    // Where the results of imports and exports are shown, and where the page chosen is kept.
    required property TarnToast toast
    required property Settings settings

    readonly property string dragKey: "tarnwick-tree-item"
    // The row whose own left click came last (-1 for none). A double click counts as the row's
    // only when its first click was the row's: one that began on a hover button is the button's,
    // also when the second press lands beside it or after the button was made again.
    property int clickedRow: -1

    function refreshWorkspaceCount() {
        workspaceCount = backend.workspaces ? backend.workspaces.rowCount() : 0
    }

    // Escape during a drag: the dragged row goes back and nothing is dropped.
    function cancelActiveDrag() {
        const proxy = activeDragProxy
        if (!proxy) return
        proxy.cancelled = true
        proxy.Drag.cancel()
        proxy.returnHome()
        activeDragProxy = null
    }

    function sanitizedExportFileName(name) {
        return collectionExportDialog.get().sanitizedName(name, "collection")
    }

    // The import dialog, made first if need be.
    function importDialog() { return collectionImportDialog.get() }

    function selectTab(row) {
        if (tabbar) tabbar.currentIndex = row
    }

    // The model index of a row as the tree shows it now; -1 gives the invalid index (the root).
    function treeIndex(row) {
        return treeView.modelIndex(0, row)
    }

    function sameIndex(a, b) {
        return a.valid && b.valid && a.row === b.row && a.column === b.column && a.internalId === b.internalId
    }

    function openCreateCollection(parentRow) {
        createCollectionDialog.get().openFor(parentRow, "")
    }

    // The plus button and "New Request": the collection opens, gets an "Untitled" request, and
    // the request's new tab becomes current.
    function addRequestTo(row) {
        treeView.expand(row)
        backend.create_collection_request(treeIndex(row))
        if (tabbar) selectTab(tabbar.model.rowCount() - 1)
    }

    // Opens the row's menu at the pointer: `x`, `y` in `item`.
    function openRowMenu(row, name, isRequest, item, x, y) {
        const menu = (isRequest ? requestMenu : collectionMenu).get()
        const at = item.mapToItem(sideBar, x, y)
        menu.targetRow = row
        menu.targetName = name
        menu.popup(at.x, at.y)
    }

    function openRequestRow(row) {
        selectTab(backend.open_collection_request_tab(treeIndex(row)))
    }

    function openCollectionRow(row) {
        treeView.toggleExpanded(row)
        selectTab(backend.open_collection_tab(treeIndex(row)))
    }

    // The keys of the tree: Enter opens a request or a collection's tab, Space does what a click
    // does (a request opens, a collection folds), the menu key opens the row's menu at the row.
    readonly property CollectionTreeKeys treeKeys: CollectionTreeKeys {
        tree: treeView
        onActivated: (row, enter) => {
            if (isRequest(row))
                sideBar.openRequestRow(row)
            else if (enter)
                sideBar.selectTab(backend.open_collection_tab(sideBar.treeIndex(row)))
            else
                treeView.toggleExpanded(row)
        }
        onMenuRequested: (row) => {
            let item = treeView.itemAtCell(0, row)
            if (!item) {
                treeView.forceLayout()
                item = treeView.itemAtCell(0, row)
            }
            const name = String(valueAt(row, TreeRole.Name) ?? "")
            if (item)
                sideBar.openRowMenu(row, name, isRequest(row), item, 24 + 20 * treeView.depth(row), item.height)
            else
                sideBar.openRowMenu(row, name, isRequest(row), treeView, 24, 0)
        }
    }

    color: Theme.colors.background.secondary._default

    Component.onCompleted: refreshWorkspaceCount()

    Connections {
        target: backend.workspaces
        function onRowsInserted() { sideBar.refreshWorkspaceCount() }
        function onRowsRemoved() { sideBar.refreshWorkspaceCount() }
        function onModelReset() { sideBar.refreshWorkspaceCount() }
    }

    Connections {
        target: backend
        function onCollectionImportFinished(success, message) { sideBar.toast.show(message, success ? "success" : "error") }
        function onCollectionExportFinished(success, message) { sideBar.toast.show(message, success ? "success" : "error") }
    }

    Shortcut {
        sequence: "Escape"
        enabled: sideBar.activeDragProxy !== null
        onActivated: sideBar.cancelActiveDrag()
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        anchors.leftMargin: 16
        spacing: 12

        Column {
            Layout.alignment: Qt.AlignTop
            spacing: 10

            Repeater {
                model: [{ text: "Collections", icon: "icons/folder.svg" },
                        { text: "Environments", icon: "icons/environment.svg" }]
                delegate: TarnIconButton {
                    required property var modelData
                    required property int index
                    readonly property bool current: backend.sidebar_tab === index
                    objectName: "sideBarTab" + index
                    size: TarnIconButton.Small
                    variant: current ? TarnIconButton.Primary : TarnIconButton.SecondaryGrey
                    iconSource: modelData.icon
                    iconColor: current ? Theme.colors.icon.primary.inverse : Theme.colors.icon.primary._default
                    tooltipText: modelData.text
                    onClicked: {
                        backend.set_sidebar_tab(index)
                        sideBar.settings.setValue("ui/sidebar_tab", index)
                    }
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.colors.border.primary._default
        }

        StackLayout {
            id: pages
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: backend.sidebar_tab

            // Page 0: the collections of the active workspace.
            ColumnLayout {
                id: collectionsPage
                objectName: "collectionsPage"
                spacing: 12

                SideBarPageHeader {
                    objectName: "collectionsHeader"
                    Layout.fillWidth: true
                    visible: treeView.rows > 0
                    onNewClicked: sideBar.openCreateCollection(-1)
                    onImportClicked: sideBar.importDialog().open()
                }

                SideBarEmptyState {
                    objectName: "collectionsEmptyState"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: treeView.rows === 0
                    sideInset: 32
                    iconSource: "icons/folder.svg"
                    title: "No collections yet"
                    hint: "Create a new collection or import one to get started"
                    newText: "New Collection"
                    onNewClicked: sideBar.openCreateCollection(-1)
                    onImportClicked: sideBar.importDialog().open()
                }

                // The tree scrolls itself, so only the rows on screen have items. Behind it, the
                // root drop area takes collections dropped anywhere but on another collection.
                Item {
                    id: treeArea
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: treeView.rows > 0
                    clip: true

                    Rectangle {
                        anchors.fill: parent
                        anchors.rightMargin: 12
                        color: rootDrop.holdsDrag ? "#25000000" : "transparent"
                    }

                    DropArea {
                        id: rootDrop
                        objectName: "rootDropArea"
                        property bool holdsDrag: false
                        anchors.fill: parent
                        anchors.rightMargin: 12
                        keys: [sideBar.dragKey]
                        onEntered: (drag) => {
                            const data = drag.source ? drag.source.dragData : null
                            if (!data) {
                                drag.accepted = false
                                return
                            }
                            drag.action = Qt.MoveAction
                            drag.accepted = !data.isRequest
                            holdsDrag = drag.accepted
                        }
                        onExited: holdsDrag = false
                        onDropped: (drop) => {
                            holdsDrag = false
                            const data = drop.source ? drop.source.dragData : null
                            if (data && !data.isRequest) backend.drop_collection_into_root(data.index)
                        }
                    }

                    TreeView {
                        id: treeView
                        objectName: "collectionsTree"
                        anchors.fill: parent
                        clip: true
                        reuseItems: true
                        interactive: false
                        pointerNavigationEnabled: false
                        keyNavigationEnabled: false
                        activeFocusOnTab: true
                        // The keys move the view at once, as in any list: a move animated to a far row makes
                        // and lays out every row it passes on its way.
                        animate: false
                        boundsBehavior: Flickable.StopAtBounds
                        model: backend.collections
                        Keys.onPressed: (event) => sideBar.treeKeys.handle(event)
                        onActiveFocusChanged: if (activeFocus) sideBar.treeKeys.begin(-1)
                        columnWidthProvider: function() { return Math.max(0, treeView.width - 12) }
                        onWidthChanged: forceLayout()

                        ScrollBar.vertical: ScrollBar {
                            objectName: "collectionsScrollBar"
                            policy: treeView.contentHeight > treeView.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                        }
                        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOff }

                        WheelHandler {
                            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                            onWheel: (event) => {
                                const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 60
                                const bottom = Math.max(0, treeView.contentHeight - treeView.height)
                                treeView.contentY = Math.max(0, Math.min(bottom, treeView.contentY - step))
                            }
                        }

                        // One hover handler for the whole tree: a row is hovered while the
                        // pointer lies in its rectangle, whatever item shows the row now. Declared
                        // in the view, it is put on the view's content item, where the rows are.
                        HoverHandler {
                            id: treeHover
                        }

                        delegate: DelegateChooser {
                            role: "isEmpty"

                            DelegateChoice {
                                roleValue: true
                                delegate: Item {
                                    id: placeholderRow
                                    required property int depth
                                    required property int row
                                    required property int column
                                    required property bool expanded
                                    required property bool hasChildren
                                    required property bool isTreeNode
                                    objectName: "placeholderRow"
                                    implicitHeight: 60

                                    Item {
                                        id: placeholderIndent
                                        width: 20 * (placeholderRow.depth - 1) + 4
                                        height: parent.height
                                    }
                                    Rectangle {
                                        id: placeholderLine
                                        anchors.left: placeholderIndent.right
                                        width: 1
                                        height: parent.height
                                        color: Theme.colors.border.primary._default
                                    }
                                    Text {
                                        anchors.left: placeholderLine.right
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        horizontalAlignment: Text.AlignHCenter
                                        text: "Collection is empty"
                                        textFormat: Text.PlainText
                                        color: Theme.colors.text.secondary._default
                                        font.family: Theme.font.family
                                        font.pixelSize: Theme.font.size.body_md
                                        font.weight: 500
                                    }
                                }
                            }

                            DelegateChoice {
                                roleValue: false
                                delegate: SideBarTreeRow {
                                    owner: sideBar
                                    hover: treeHover
                                    pageWidth: collectionsPage.width
                                }
                            }
                        }
                    }
                }

                Shortcut {
                    sequences: [StandardKey.New]
                    enabled: backend.sidebar_tab === SideBarPage.Collections
                    onActivated: sideBar.openCreateCollection(-1)
                }
            }

            // Page 1: the environments of the active workspace, made the first time it is shown
            // and kept from then on.
            Loader {
                id: environmentsLoader
                readonly property bool shown: backend.sidebar_tab === SideBarPage.Environments
                active: false
                onShownChanged: if (shown) active = true
                Component.onCompleted: if (shown) active = true
                sourceComponent: Component {
                    EnvironmentsSidebar {
                        tabbar: sideBar.tabbar
                        toast: sideBar.toast
                        workspaceCount: sideBar.workspaceCount
                    }
                }
            }
        }
    }

    // The menus and the dialogs are made when first opened, which keeps them out of start-up;
    // the file dialogs are made from their files, which keeps their module out too.
    LazyPopup {
        id: collectionMenu
        host: sideBar
        component: SideBarCollectionMenu {
            canMove: sideBar.workspaceCount > 1
            onNewRequestChosen: (row) => sideBar.addRequestTo(row)
            onNewFolderChosen: (row) => sideBar.openCreateCollection(row)
            onRenameChosen: (row, name) => renameCollectionDialog.get().openFor(row, name)
            onDuplicateChosen: (row) => backend.duplicate_collection(sideBar.treeIndex(row))
            onExportChosen: (row, name) => collectionExportDialog.get().openFor(row,
                                sideBar.sanitizedExportFileName(name) + ".postman_collection.json")
            onMoveChosen: (row, name) => moveCollectionDialog.get().openFor(row, name)
            onDeleteChosen: (row, name) => deleteCollectionDialog.get().openFor(row, name)
        }
    }
    LazyPopup {
        id: requestMenu
        host: sideBar
        component: SideBarRequestMenu {
            onRenameChosen: (row, name) => renameRequestDialog.get().openFor(row, name)
            onDuplicateChosen: (row) => backend.duplicate_collection_request(sideBar.treeIndex(row))
            onDeleteChosen: (row, name) => deleteRequestDialog.get().openFor(row, name)
        }
    }
    LazyPopup {
        id: createCollectionDialog
        host: sideBar
        component: SideBarNameDialog {
            objectName: "createCollectionDialog"
            title: "Create Collection"
            placeholderText: "Collection Name"
            // The row is the parent collection's (-1 for the top level).
            onSubmitted: (name) => backend.create_collection(sideBar.treeIndex(row), name)
        }
    }
    LazyPopup {
        id: renameCollectionDialog
        host: sideBar
        component: SideBarNameDialog {
            objectName: "renameCollectionDialog"
            title: "Rename Collection"
            placeholderText: "Collection Name"
            onSubmitted: (name) => backend.rename_collection(sideBar.treeIndex(row), name)
        }
    }
    LazyPopup {
        id: renameRequestDialog
        host: sideBar
        component: SideBarNameDialog {
            objectName: "renameRequestDialog"
            title: "Rename Request"
            placeholderText: "Request Name"
            onSubmitted: (name) => backend.rename_collection_request(sideBar.treeIndex(row), name)
        }
    }
    LazyPopup {
        id: deleteCollectionDialog
        host: sideBar
        component: SideBarDeleteDialog {
            objectName: "deleteCollectionDialog"
            message: "Are you sure you want to permanently delete this collection?"
            onConfirmed: backend.delete_collection(sideBar.treeIndex(row))
        }
    }
    LazyPopup {
        id: deleteRequestDialog
        host: sideBar
        component: SideBarDeleteDialog {
            objectName: "deleteRequestDialog"
            message: "Are you sure you want to permanently delete this request?"
            onConfirmed: backend.delete_collection_request(sideBar.treeIndex(row))
        }
    }
    LazyPopup {
        id: moveCollectionDialog
        host: sideBar
        component: SideBarMoveDialog {
            objectName: "moveCollectionDialog"
            message: "Move this collection to another workspace. It will appear there as a top-level collection."
            onMoveRequested: (workspace) => backend.move_collection_to_workspace(sideBar.treeIndex(row), workspace)
        }
    }
    LazyPopup {
        id: collectionImportDialog
        host: sideBar
        source: "qrc:/SideBarImportDialog.qml"
        onMade: (dialog) => {
            dialog.objectName = "collectionImportDialog"
            dialog.chosen.connect((fileUrl) => backend.import_collection(fileUrl))
        }
    }
    LazyPopup {
        id: collectionExportDialog
        host: sideBar
        source: "qrc:/SideBarExportDialog.qml"
        onMade: (dialog) => {
            dialog.objectName = "collectionExportDialog"
            dialog.title = "Export Collection"
            dialog.chosen.connect((row, fileUrl) => backend.export_collection(sideBar.treeIndex(row), fileUrl))
        }
    }

    // Drawn above the side bar when no window-wide layer is given.
    Item {
        id: localDragOverlay
        anchors.fill: parent
        z: 10
    }
}
