import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import QtQuick.Layouts
import Qt.labs.qmlmodels

// Saves a request tab that has no file yet into a collection chosen in a tree, under a name
// (the tab's name to start with). Enter in the name field saves too.
TarnDialog {
    id: saveToCollectionDialog
    objectName: "saveToCollectionDialog"
    width: 400
    // Up to 550 px, above the middle of the window; below the top bar (whose bottom edge is
    // `topBarBottom` in the window) as far as the window leaves room, and cut to fit a short
    // window, but never so far that the tree shows no row: then it rises over the top bar.
    height: Math.min(550, Math.max(_leastHeight, _windowHeight - topBarBottom - 2 * _gap))
    y: Math.round(Math.max(0, Math.max(_windowHeight / 2 - height / 2 - 100,
                                       Math.min(topBarBottom + _gap, _windowHeight - height - _gap))))

    property real topBarBottom: 0
    readonly property real _gap: 16
    // Everything with the tree one row high.
    readonly property real _leastHeight: content.implicitHeight + topPadding + bottomPadding
    property int requestIndex: -1
    defaultButton: saveButton
    readonly property bool canSave: collectionTree.currentRow >= 0 && collectionName.text !== ""

    function openForRequest(index, currentName) {
        requestIndex = index
        collectionName.text = currentName
        open()
    }

    // A click on a collection, or Space or Enter on it: it becomes the chosen one (or is no
    // longer selected when it was), and opens or closes.
    function chooseRow(row) {
        if (treeKeys.isRequest(row))
            return
        treeKeys.row = row
        treeSelection.setCurrentIndex(collectionTree.modelIndex(0, row), ItemSelectionModel.Toggle)
        collectionTree.toggleExpanded(row)
    }

    // Tab reaches the tree: the arrows walk it, Space or Enter chooses a collection.
    readonly property CollectionTreeKeys treeKeys: CollectionTreeKeys {
        tree: collectionTree
        onActivated: (row) => saveToCollectionDialog.chooseRow(row)
    }

    function submit() {
        if (!canSave || requestIndex < 0 || requestIndex >= backend.tabs.rowCount())
            return
        backend.add_request_to_collection(requestIndex, collectionTree.modelIndex(0, collectionTree.currentRow),
                                          collectionName.text)
        close()
    }

    // The proposed name is selected: typing replaces it.
    onOpened: {
        collectionName.forceActiveFocus()
        collectionName.selectAll()
    }
    onClosed: {
        treeSelection.clear()
        treeSelection.clearCurrentIndex()
        treeKeys.row = -1
        collectionName.text = ""
        requestIndex = -1
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 16

        ColumnLayout {
            spacing: 8
            DialogTitle {
                text: "Save to Collection"
            }
            Text {
                text: "Select a collection to save your request to"
                textFormat: Text.PlainText
                color: Theme.colors.text.secondary._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_sm
                font.weight: Theme.font.weight.body
            }
        }

        TarnTextField {
            id: collectionName
            objectName: "saveToCollectionName"
            Layout.fillWidth: true
            placeholderText: "Request Name"
            onAccepted: saveToCollectionDialog.submit()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Room for one row at the least.
            implicitHeight: 2 * treeScroll.anchors.margins + 32
            radius: Theme.border.radius.md
            color: Theme.colors.background.secondary._default
            border.width: 1
            border.color: Theme.colors.border.primary._default

            Text {
                objectName: "saveToCollectionNoCollection"
                anchors.fill: parent
                anchors.margins: 16
                visible: collectionTree.rows === 0
                text: "No collections yet. Create one with \"New Collection\" in the side bar first."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.colors.text.secondary._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_sm
                font.weight: Theme.font.weight.body
            }

            ScrollView {
                id: treeScroll
                anchors.fill: parent
                anchors.margins: 8
                clip: true

                TreeView {
                    id: collectionTree
                    objectName: "saveToCollectionTree"
                    width: treeScroll.availableWidth
                    height: Math.min(contentHeight, treeScroll.availableHeight)
                    boundsBehavior: Flickable.StopAtBounds
                    pointerNavigationEnabled: false
                    keyNavigationEnabled: false
                    activeFocusOnTab: true
                    // The keys move the view at once, as in any list: a move animated to a far row makes
                    // and lays out every row it passes on its way.
                    animate: false
                    model: backend.collections
                    Keys.onPressed: (event) => saveToCollectionDialog.treeKeys.handle(event)
                    onActiveFocusChanged: if (activeFocus) saveToCollectionDialog.treeKeys.begin(currentRow)
                    selectionModel: ItemSelectionModel {
                        id: treeSelection
                        model: backend.collections
                    }
                    property int hoveredRow: -1

                    HoverHandler {
                        id: treeHover
                        onPointChanged: collectionTree.updateHover()
                        onHoveredChanged: collectionTree.updateHover()
                    }
                    function updateHover() {
                        if (!treeHover.hovered) {
                            hoveredRow = -1
                            return
                        }
                        const p = treeHover.point.position
                        const cell = cellAtPosition(p.x, p.y, true)
                        hoveredRow = cell.y
                    }

                    delegate: DelegateChooser {
                        role: "isEmpty"
                        DelegateChoice {
                            roleValue: true
                            Item {
                                implicitWidth: collectionTree.width
                                implicitHeight: 60
                                Text {
                                    anchors.centerIn: parent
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
                            // A collection row: chevron, folder and name; a request row shows
                            // its method and name and cannot be chosen.
                            Item {
                                id: treeRow
                                required property TreeView treeView
                                required property bool expanded
                                required property int hasChildren
                                required property int depth
                                required property int row
                                required property bool current
                                required property string name
                                required property bool isRequest
                                required property string method

                                implicitWidth: treeView.width
                                implicitHeight: 32
                                enabled: !isRequest
                                // Kept for reuse: not drawn, and named by the row it showed last.
                                property bool pooled: false
                                TableView.onPooled: pooled = true
                                TableView.onReused: pooled = false

                                Rectangle {
                                    anchors.fill: parent
                                    radius: Theme.border.radius.sm
                                    color: treeRow.current && !treeRow.isRequest ? Theme.colors.background.brand._default
                                         : treeRow.row === collectionTree.hoveredRow && !treeRow.isRequest
                                           ? (Theme.isDark ? Theme.colors.background.secondary.default_hover
                                                           : Theme.colors.background.primary._default)
                                           : "transparent"
                                }
                                CollectionTreeRow {
                                    anchors.fill: parent
                                    anchors.rightMargin: 8
                                    picker: true
                                    depth: treeRow.depth
                                    expanded: treeRow.expanded
                                    isRequest: treeRow.isRequest
                                    chevronShown: !treeRow.isRequest && treeRow.hasChildren
                                    method: treeRow.method
                                    name: treeRow.name
                                    chevronColor: Theme.colors.icon.secondary._default
                                    folderColor: treeRow.current ? Theme.colors.icon.brand.hover : Theme.colors.icon.secondary._default
                                    nameColor: treeRow.isRequest ? Theme.colors.text.primary.disabled : Theme.colors.text.secondary._default
                                }
                                // Inside the row: the tree clips at its edges.
                                TarnFocusRing {
                                    anchors.margins: 1
                                    visible: !treeRow.pooled && collectionTree.activeFocus && saveToCollectionDialog.treeKeys.row === treeRow.row
                                    radius: Theme.border.radius.sm
                                }
                                TapHandler {
                                    acceptedButtons: Qt.LeftButton
                                    onTapped: saveToCollectionDialog.chooseRow(treeRow.row)
                                }
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TarnButton {
                objectName: "saveToCollectionCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                size: TarnButton.Small
                variant: TarnButton.SecondaryColored
                centerAlignText: true
                text: "Cancel"
                onClicked: saveToCollectionDialog.close()
            }
            TarnButton {
                id: saveButton
                objectName: "saveToCollectionSave"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                size: TarnButton.Small
                variant: TarnButton.Primary
                centerAlignText: true
                text: "Save"
                disabled: !saveToCollectionDialog.canSave
                onClicked: {
                    if (disabled)
                        return
                    saveToCollectionDialog.submit()
                }
            }
        }
    }
}
