import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Qt.labs.qmlmodels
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

    readonly property string dragKey: "tarnwick-tree-item"
    // The row whose own left click came last (-1 for none). A double click counts as the row's
    // only when its first click was the row's: one that began on a hover button is the button's,
    // also when the second press lands beside it or after the button was made again.
    property int clickedRow: -1

    // The menus and the dialogs are made when first opened, which keeps them out of start-up
    // (the file dialogs, made from their own files, keep their module out too); made(name)
    // gives the one of that name, making it first if need be.
    property TarnContextMenu collectionMenu: null
    property TarnContextMenu requestMenu: null
    property SideBarNameDialog createCollectionDialog: null
    property SideBarNameDialog renameCollectionDialog: null
    property SideBarNameDialog renameRequestDialog: null
    property SideBarDeleteDialog deleteCollectionDialog: null
    property SideBarDeleteDialog deleteRequestDialog: null
    property SideBarMoveDialog moveCollectionDialog: null
    property QtObject collectionImportDialog: null
    property QtObject collectionExportDialog: null

    function made(name) {
        if (sideBar[name])
            return sideBar[name]
        let popup = null
        if (name === "collectionImportDialog") {
            popup = Qt.createComponent("qrc:/SideBarImportDialog.qml").createObject(sideBar, { objectName: name })
            popup.chosen.connect((fileUrl) => backend.import_collection(fileUrl))
        } else if (name === "collectionExportDialog") {
            popup = Qt.createComponent("qrc:/SideBarExportDialog.qml").createObject(sideBar, { objectName: name, title: "Export Collection" })
            popup.chosen.connect((row, fileUrl) => backend.export_collection(sideBar.treeIndex(row), fileUrl))
        } else {
            const components = {
                collectionMenu: collectionMenuComponent,
                requestMenu: requestMenuComponent,
                createCollectionDialog: createCollectionDialogComponent,
                renameCollectionDialog: renameCollectionDialogComponent,
                renameRequestDialog: renameRequestDialogComponent,
                deleteCollectionDialog: deleteCollectionDialogComponent,
                deleteRequestDialog: deleteRequestDialogComponent,
                moveCollectionDialog: moveCollectionDialogComponent
            }
            popup = components[name].createObject(sideBar)
        }
        sideBar[name] = popup
        return popup
    }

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
        return sideBar.made("collectionExportDialog").sanitizedName(name, "collection")
    }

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
        const dialog = sideBar.made("createCollectionDialog")
        dialog.parentRow = parentRow
        dialog.openWith("")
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
        const menu = made(isRequest ? "requestMenu" : "collectionMenu")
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
        function onCollectionImportFinished(success, message) { toast.show(message, success ? "success" : "error") }
        function onCollectionExportFinished(success, message) { toast.show(message, success ? "success" : "error") }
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
                        settings.setValue("ui/sidebar_tab", index)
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
                    onImportClicked: sideBar.made("collectionImportDialog").open()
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
                    onImportClicked: sideBar.made("collectionImportDialog").open()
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
                        boundsBehavior: Flickable.StopAtBounds
                        model: backend.collections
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
                        // pointer lies in its rectangle, whatever item shows the row now.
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
                                delegate: Rectangle {
                                    id: itemRow
                                    required property int depth
                                    required property int row
                                    required property int column
                                    required property bool expanded
                                    required property bool hasChildren
                                    required property bool isTreeNode
                                    required property var model

                                    readonly property bool isRequest: model.isRequest === true
                                    readonly property string name: model.name !== undefined ? String(model.name) : ""
                                    readonly property string method: model.method !== undefined ? String(model.method) : ""
                                    readonly property bool hovered: {
                                        if (!treeHover.hovered) return false
                                        const p = treeHover.point.position
                                        const top = y + treeView.contentItem.y
                                        const left = x + treeView.contentItem.x
                                        return p.x >= left && p.x < left + width && p.y >= top && p.y < top + height
                                    }
                                    property bool holdsDrop: false

                                    objectName: "treeRow"
                                    implicitHeight: Math.ceil(nameText.implicitHeight * 1.5)
                                    radius: Theme.border.radius.md
                                    color: hovered || holdsDrop ? Theme.colors.background.brand._default : "transparent"

                                    MouseArea {
                                        id: dragArea
                                        anchors.fill: parent
                                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                                        drag.target: pressedButtons === Qt.LeftButton ? proxy : null
                                        // The proxy's corner is the drop point: it stays under
                                        // the pointer instead of trailing it by the threshold.
                                        drag.smoothed: false

                                        onPressed: (mouse) => {
                                            if (mouse.button !== Qt.LeftButton) return
                                            proxy.cancelled = false
                                            proxy.hotSpot = Qt.point(mouse.x, mouse.y)
                                            proxy.x = mouse.x
                                            proxy.y = mouse.y
                                            proxy.dragData = { index: sideBar.treeIndex(itemRow.row),
                                                               isRequest: itemRow.isRequest, name: itemRow.name }
                                        }
                                        onReleased: (mouse) => {
                                            if (proxy.Drag.active && !proxy.cancelled) proxy.Drag.drop()
                                            proxy.cancelled = false
                                            proxy.returnHome()
                                        }
                                        onClicked: (mouse) => {
                                            sideBar.clickedRow = mouse.button === Qt.LeftButton ? itemRow.row : -1
                                            if (mouse.button === Qt.RightButton)
                                                sideBar.openRowMenu(itemRow.row, itemRow.name, itemRow.isRequest,
                                                                    dragArea, mouse.x, mouse.y)
                                            else if (itemRow.isRequest)
                                                sideBar.openRequestRow(itemRow.row)
                                            else
                                                treeView.toggleExpanded(itemRow.row)
                                        }
                                        onDoubleClicked: (mouse) => {
                                            if (mouse.button !== Qt.LeftButton || sideBar.clickedRow !== itemRow.row)
                                                return
                                            sideBar.clickedRow = -1
                                            if (!itemRow.isRequest)
                                                sideBar.openCollectionRow(itemRow.row)
                                        }
                                        drag.onActiveChanged: {
                                            if (drag.active) {
                                                const layer = sideBar.effectiveDragLayer
                                                const p = proxy.mapToItem(layer, 0, 0)
                                                proxy.parent = layer
                                                proxy.x = p.x
                                                proxy.y = p.y
                                                sideBar.activeDragProxy = proxy
                                            } else {
                                                if (sideBar.activeDragProxy === proxy) sideBar.activeDragProxy = null
                                                proxy.returnHome()
                                            }
                                        }
                                    }

                                    DropArea {
                                        anchors.fill: parent
                                        keys: [sideBar.dragKey]
                                        onEntered: (drag) => {
                                            const data = drag.source ? drag.source.dragData : null
                                            drag.accepted = !!data && !itemRow.isRequest
                                                            && !sideBar.sameIndex(data.index, sideBar.treeIndex(itemRow.row))
                                            itemRow.holdsDrop = drag.accepted
                                        }
                                        onExited: itemRow.holdsDrop = false
                                        onDropped: (drop) => {
                                            itemRow.holdsDrop = false
                                            const data = drop.source.dragData
                                            const target = sideBar.treeIndex(itemRow.row)
                                            if (data.isRequest)
                                                backend.drop_request_into_collection(data.index, target)
                                            else
                                                backend.drop_collection_into_collection(data.index, target)
                                        }
                                    }

                                    // What is dragged: invisible at rest; while dragging, a copy
                                    // of the row that follows the pointer from where it was taken.
                                    Item {
                                        id: proxy
                                        property var dragData: null
                                        property bool cancelled: false
                                        property point hotSpot: Qt.point(0, 0)

                                        function returnHome() {
                                            if (parent !== itemRow) parent = itemRow
                                            x = 0
                                            y = 0
                                        }

                                        width: 1
                                        height: 1
                                        Drag.active: dragArea.drag.active
                                        Drag.keys: [sideBar.dragKey]
                                        Drag.hotSpot: Qt.point(0, 0)

                                        // Made only while a drag shows it, so that rows stay light.
                                        Loader {
                                            active: proxy.Drag.active && !proxy.cancelled
                                            sourceComponent: Component {
                                                Rectangle {
                                                    objectName: "dragCopy"
                                                    x: -proxy.hotSpot.x
                                                    y: -proxy.hotSpot.y
                                                    width: itemRow.width
                                                    height: itemRow.height
                                                    radius: Theme.border.radius.md
                                                    color: Theme.colors.background.brand._default
                                                    clip: true

                                                    RowLayout {
                                                        anchors.fill: parent
                                                        anchors.leftMargin: 8
                                                        anchors.rightMargin: 8
                                                        spacing: 4
                                                        Item { Layout.preferredWidth: 8 }
                                                        IconImage {
                                                            visible: !itemRow.isRequest
                                                            source: "icons/chevron-down.svg"
                                                            sourceSize: Qt.size(12, 12)
                                                            rotation: itemRow.expanded ? 0 : -90
                                                            color: Theme.colors.icon.brand._default
                                                        }
                                                        Text {
                                                            visible: itemRow.isRequest
                                                            Layout.preferredWidth: 28
                                                            Layout.rightMargin: 4
                                                            horizontalAlignment: Text.AlignRight
                                                            elide: Text.ElideRight
                                                            text: itemRow.method
                                                            textFormat: Text.PlainText
                                                            color: Theme.methodColors[itemRow.method] || Theme.colors.text.info._default
                                                            font.family: Theme.font.family
                                                            font.pixelSize: 10
                                                            font.weight: 600
                                                        }
                                                        Text {
                                                            Layout.maximumWidth: Math.max(0, itemRow.width - 48 - (itemRow.isRequest ? 32 : 12))
                                                            elide: Text.ElideRight
                                                            text: itemRow.name
                                                            textFormat: Text.PlainText
                                                            color: Theme.colors.text.brand._default
                                                            font.family: Theme.font.family
                                                            font.pixelSize: Theme.font.size.body_sm
                                                            font.weight: Theme.font.weight.body
                                                        }
                                                        Item { Layout.fillWidth: true }
                                                    }
                                                }
                                            }
                                        }
                                    }

                                    RowLayout {
                                        id: rowContent
                                        objectName: "rowContent"
                                        anchors.fill: parent
                                        spacing: 4

                                        Item {
                                            objectName: "rowIndent"
                                            Layout.preferredWidth: 20 * itemRow.depth
                                            Layout.fillHeight: true
                                        }
                                        IconImage {
                                            objectName: "rowChevron"
                                            visible: !itemRow.isRequest
                                            Layout.preferredWidth: 12
                                            Layout.preferredHeight: 12
                                            source: "icons/chevron-down.svg"
                                            sourceSize: Qt.size(12, 12)
                                            rotation: itemRow.expanded ? 0 : -90
                                            color: itemRow.hovered ? Theme.colors.icon.brand._default
                                                                   : Theme.colors.icon.secondary._default
                                        }
                                        Text {
                                            objectName: "rowMethod"
                                            visible: itemRow.isRequest
                                            Layout.preferredWidth: 28
                                            Layout.rightMargin: 4
                                            horizontalAlignment: Text.AlignRight
                                            elide: Text.ElideRight
                                            text: itemRow.method
                                            textFormat: Text.PlainText
                                            color: Theme.methodColors[itemRow.method] || Theme.colors.text.info._default
                                            font.family: Theme.font.family
                                            font.pixelSize: 10
                                            font.weight: 600
                                        }
                                        Text {
                                            id: nameText
                                            objectName: "rowName"
                                            Layout.maximumWidth: Math.max(0, collectionsPage.width - 12 - 20 * itemRow.depth
                                                                          - 5 - 8 - 8 - 8 - 4 - 6
                                                                          - (itemRow.isRequest ? 32 : 12)
                                                                          - (addButton.visible ? addButton.width + 4 : 0)
                                                                          - (moreButton.visible ? moreButton.width + 4 : 0))
                                            elide: Text.ElideRight
                                            text: itemRow.name
                                            textFormat: Text.PlainText
                                            color: itemRow.hovered ? Theme.colors.text.brand._default
                                                                   : Theme.colors.text.secondary._default
                                            font.family: Theme.font.family
                                            font.pixelSize: Theme.font.size.body_sm
                                            font.weight: Theme.font.weight.body
                                        }
                                        Item { Layout.fillWidth: true }
                                        // The hover buttons are made only while the row is hovered.
                                        Loader {
                                            id: addButton
                                            active: itemRow.hovered && !itemRow.isRequest
                                            visible: active
                                            Layout.preferredHeight: itemRow.height
                                            Layout.preferredWidth: itemRow.height
                                            sourceComponent: SideBarRowButton {
                                                objectName: "rowAddButton"
                                                iconSource: "icons/plus.svg"
                                                onPressed: sideBar.clickedRow = -1
                                                onClicked: sideBar.addRequestTo(itemRow.row)
                                            }
                                        }
                                        Loader {
                                            id: moreButton
                                            active: itemRow.hovered
                                            visible: active
                                            Layout.preferredHeight: itemRow.height
                                            Layout.preferredWidth: itemRow.height
                                            sourceComponent: SideBarRowButton {
                                                objectName: "rowMoreButton"
                                                iconSource: "icons/three-dots.svg"
                                                onPressed: sideBar.clickedRow = -1
                                                onClicked: sideBar.openRowMenu(itemRow.row, itemRow.name, itemRow.isRequest,
                                                                               moreButton, moreButton.width / 2,
                                                                               moreButton.height / 2)
                                            }
                                        }
                                        Item { Layout.preferredWidth: 6 - rowContent.spacing }
                                    }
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
                        workspaceCount: sideBar.workspaceCount
                    }
                }
            }
        }
    }

    Component {
        id: collectionMenuComponent
        TarnContextMenu {
            id: collectionMenu
            objectName: "collectionMenu"
            property int targetRow: -1
            property string targetName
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
                        sideBar.addRequestTo(collectionMenu.targetRow)
                        collectionMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "New Folder"
                    onTriggered: {
                        sideBar.openCreateCollection(collectionMenu.targetRow)
                        collectionMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Rename"
                    onTriggered: {
                        const dialog = sideBar.made("renameCollectionDialog")
                        dialog.row = collectionMenu.targetRow
                        dialog.openWith(collectionMenu.targetName)
                        collectionMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Duplicate"
                    onTriggered: {
                        backend.duplicate_collection(sideBar.treeIndex(collectionMenu.targetRow))
                        collectionMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Export"
                    onTriggered: {
                        sideBar.made("collectionExportDialog").openFor(collectionMenu.targetRow,
                            sideBar.sanitizedExportFileName(collectionMenu.targetName) + ".postman_collection.json")
                        collectionMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Move to Workspace"
                    visible: sideBar.workspaceCount > 1
                    onTriggered: {
                        const dialog = sideBar.made("moveCollectionDialog")
                        dialog.row = collectionMenu.targetRow
                        dialog.name = collectionMenu.targetName
                        dialog.open()
                        collectionMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Delete"
                    onTriggered: {
                        const dialog = sideBar.made("deleteCollectionDialog")
                        dialog.row = collectionMenu.targetRow
                        dialog.name = collectionMenu.targetName
                        dialog.open()
                        collectionMenu.close()
                    }
                }
            }
        }
    }

    Component {
        id: requestMenuComponent
        TarnContextMenu {
            id: requestMenu
            objectName: "requestMenu"
            property int targetRow: -1
            property string targetName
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
                        const dialog = sideBar.made("renameRequestDialog")
                        dialog.row = requestMenu.targetRow
                        dialog.openWith(requestMenu.targetName)
                        requestMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Duplicate"
                    onTriggered: {
                        backend.duplicate_collection_request(sideBar.treeIndex(requestMenu.targetRow))
                        requestMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Delete"
                    onTriggered: {
                        const dialog = sideBar.made("deleteRequestDialog")
                        dialog.row = requestMenu.targetRow
                        dialog.name = requestMenu.targetName
                        dialog.open()
                        requestMenu.close()
                    }
                }
            }
        }
    }

    Component {
        id: createCollectionDialogComponent
        SideBarNameDialog {
            id: createCollectionDialog
            objectName: "createCollectionDialog"
            property int parentRow: -1
            title: "Create Collection"
            placeholderText: "Collection Name"
            onSubmitted: (name) => backend.create_collection(sideBar.treeIndex(parentRow), name)
            onClosed: parentRow = -1
        }
    }

    Component {
        id: renameCollectionDialogComponent
        SideBarNameDialog {
            id: renameCollectionDialog
            objectName: "renameCollectionDialog"
            property int row: -1
            title: "Rename Collection"
            placeholderText: "Collection Name"
            onSubmitted: (name) => backend.rename_collection(sideBar.treeIndex(row), name)
            onClosed: row = -1
        }
    }

    Component {
        id: renameRequestDialogComponent
        SideBarNameDialog {
            id: renameRequestDialog
            objectName: "renameRequestDialog"
            property int row: -1
            title: "Rename Request"
            placeholderText: "Request Name"
            onSubmitted: (name) => backend.rename_collection_request(sideBar.treeIndex(row), name)
            onClosed: row = -1
        }
    }

    Component {
        id: deleteCollectionDialogComponent
        SideBarDeleteDialog {
            id: deleteCollectionDialog
            objectName: "deleteCollectionDialog"
            property int row: -1
            message: "Are you sure you want to permanently delete this collection?"
            onConfirmed: backend.delete_collection(sideBar.treeIndex(row))
            onClosed: row = -1
        }
    }

    Component {
        id: deleteRequestDialogComponent
        SideBarDeleteDialog {
            id: deleteRequestDialog
            objectName: "deleteRequestDialog"
            property int row: -1
            message: "Are you sure you want to permanently delete this request?"
            onConfirmed: backend.delete_collection_request(sideBar.treeIndex(row))
            onClosed: row = -1
        }
    }

    Component {
        id: moveCollectionDialogComponent
        SideBarMoveDialog {
            id: moveCollectionDialog
            objectName: "moveCollectionDialog"
            property int row: -1
            message: "Move this collection to another workspace. It will appear there as a top-level collection."
            onMoveRequested: (workspace) => backend.move_collection_to_workspace(sideBar.treeIndex(row), workspace)
            onClosed: row = -1
        }
    }

    // Drawn above the side bar when no window-wide layer is given.
    Item {
        id: localDragOverlay
        anchors.fill: parent
        z: 10
    }
}
