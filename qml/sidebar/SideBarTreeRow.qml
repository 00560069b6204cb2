import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// One row of the side bar's collections tree: a collection or a request. A click opens a
// request or folds a collection, a double click opens the collection's tab, a right click or
// the hover button "…" opens its menu, "+" adds a request. A row is dragged onto a collection
// (or the root) to move it there, drawn as a copy that follows the pointer.
Rectangle {
    id: itemRow
    required property int depth
    required property int row
    required property int column
    required property bool expanded
    required property bool hasChildren
    required property bool isTreeNode
    required property var model
    required property TreeView treeView
    // The side bar whose functions the row calls, the tree's hover handler and the page's width.
    property Item owner
    property HoverHandler hover
    property real pageWidth

    readonly property bool isRequest: model.isRequest === true
    readonly property string name: model.name !== undefined ? String(model.name) : ""
    readonly property string method: model.method !== undefined ? String(model.method) : ""
    // The tree's hover handler sits on its content item, the rows' parent: the pointer's
    // position is already in the rows' coordinates, wherever the tree is scrolled.
    readonly property bool hovered: {
        if (!hover || !hover.hovered) return false
        const p = hover.point.position
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height
    }
    // The row the keys act on, while the tree has the focus. An item the tree keeps for reuse
    // (not drawn, but still visible by its flag) keeps the number of the row it showed last.
    property bool pooled: false
    TableView.onPooled: pooled = true
    TableView.onReused: pooled = false
    readonly property bool keyCurrent: !pooled && treeView.activeFocus && owner.treeKeys.row === row
    property bool holdsDrop: false
    // The hover buttons are made the first time the row item is hovered and then kept, hidden,
    // as the view reuses the item for other rows: making and dropping them at every row the
    // pointer passes while the tree scrolls under it fills the script heap, and its collections
    // held the UI thread for tens of milliseconds.
    property bool _buttonsMade: false
    onHoveredChanged: if (hovered) _buttonsMade = true

    objectName: "treeRow"
    implicitHeight: Math.ceil(rowContent.nameImplicitHeight * 1.5)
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
            proxy.dragData = { index: owner.treeIndex(itemRow.row),
                               isRequest: itemRow.isRequest, name: itemRow.name }
        }
        onReleased: (mouse) => {
            if (proxy.Drag.active && !proxy.cancelled) proxy.Drag.drop()
            proxy.cancelled = false
            proxy.returnHome()
        }
        onClicked: (mouse) => {
            owner.clickedRow = mouse.button === Qt.LeftButton ? itemRow.row : -1
            owner.treeKeys.row = itemRow.row
            if (mouse.button === Qt.RightButton)
                owner.openRowMenu(itemRow.row, itemRow.name, itemRow.isRequest,
                                    dragArea, mouse.x, mouse.y)
            else if (itemRow.isRequest)
                owner.openRequestRow(itemRow.row)
            else
                treeView.toggleExpanded(itemRow.row)
        }
        onDoubleClicked: (mouse) => {
            if (mouse.button !== Qt.LeftButton || owner.clickedRow !== itemRow.row)
                return
            owner.clickedRow = -1
            if (!itemRow.isRequest)
                owner.openCollectionRow(itemRow.row)
        }
        drag.onActiveChanged: {
            if (drag.active) {
                const layer = owner.effectiveDragLayer
                const p = proxy.mapToItem(layer, 0, 0)
                proxy.parent = layer
                proxy.x = p.x
                proxy.y = p.y
                owner.activeDragProxy = proxy
            } else {
                if (owner.activeDragProxy === proxy) owner.activeDragProxy = null
                proxy.returnHome()
            }
        }
    }

    DropArea {
        anchors.fill: parent
        keys: [owner.dragKey]
        onEntered: (drag) => {
            const data = drag.source ? drag.source.dragData : null
            drag.accepted = !!data && !itemRow.isRequest
                            && !owner.sameIndex(data.index, owner.treeIndex(itemRow.row))
            itemRow.holdsDrop = drag.accepted
        }
        onExited: itemRow.holdsDrop = false
        onDropped: (drop) => {
            itemRow.holdsDrop = false
            const data = drop.source.dragData
            const target = owner.treeIndex(itemRow.row)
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
        Drag.keys: [owner.dragKey]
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

                    CollectionTreeRow {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 8
                        expanded: itemRow.expanded
                        isRequest: itemRow.isRequest
                        method: itemRow.method
                        name: itemRow.name
                        chevronColor: Theme.colors.icon.brand._default
                        nameColor: Theme.colors.text.brand._default
                        nameMaximumWidth: Math.max(0, itemRow.width - 48 - (itemRow.isRequest ? 32 : 12))
                    }
                }
            }
        }
    }

    CollectionTreeRow {
        id: rowContent
        objectName: "rowContent"
        anchors.fill: parent
        z: 1
        depth: itemRow.depth
        expanded: itemRow.expanded
        isRequest: itemRow.isRequest
        method: itemRow.method
        name: itemRow.name
        chevronColor: itemRow.hovered ? Theme.colors.icon.brand._default : Theme.colors.icon.secondary._default
        nameColor: itemRow.hovered ? Theme.colors.text.brand._default : Theme.colors.text.secondary._default
        nameMaximumWidth: Math.max(0, itemRow.pageWidth - 12 - 20 * itemRow.depth
                                      - 5 - 8 - 8 - 8 - 4 - 6
                                      - (itemRow.isRequest ? 32 : 12)
                                      - (addButton.visible ? addButton.width + 4 : 0)
                                      - (moreButton.visible ? moreButton.width + 4 : 0))

        Item { Layout.preferredWidth: 6 - rowContent.spacing }
    }

    // Inside the row: the tree clips at its edges.
    TarnFocusRing {
        z: 3
        anchors.margins: 1
        visible: itemRow.keyCurrent
        radius: itemRow.radius
    }

    // The hover buttons, shown only while the row is hovered. Placed by anchors, which hold from
    // the start: a button a hover shows is where it is drawn at once, so a press arriving with the
    // pointer's first move onto the row (before the next layout pass) meets it only at the right
    // end, never over the chevron or the name.
    Loader {
        id: moreButton
        z: 2
        active: itemRow._buttonsMade
        visible: itemRow.hovered
        anchors.right: parent.right
        anchors.rightMargin: 6
        width: itemRow.height
        height: itemRow.height
        sourceComponent: SideBarRowButton {
            objectName: "rowMoreButton"
            iconSource: "icons/three-dots.svg"
            onPressed: owner.clickedRow = -1
            onClicked: owner.openRowMenu(itemRow.row, itemRow.name, itemRow.isRequest,
                                           moreButton, moreButton.width / 2,
                                           moreButton.height / 2)
        }
    }
    Loader {
        id: addButton
        z: 2
        active: itemRow._buttonsMade
        visible: itemRow.hovered && !itemRow.isRequest
        anchors.right: moreButton.left
        anchors.rightMargin: 4
        width: itemRow.height
        height: itemRow.height
        sourceComponent: SideBarRowButton {
            objectName: "rowAddButton"
            iconSource: "icons/plus.svg"
            onPressed: owner.clickedRow = -1
            onClicked: owner.addRequestTo(itemRow.row)
        }
    }
}
