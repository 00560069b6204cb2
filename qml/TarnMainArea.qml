import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import QtQml.Models
import Qt.labs.qmlmodels
import Tarnwick.Models

// The right-hand pane: the strip of open tabs with the new-tab button and the environment
// selector, then the current tab's content (or the empty state), and every dialog of a tab's
// life. The current tab is the strip's current index; the backend is never told about it.
Item {
    id: mainArea

    property alias tabbar: bar

    // The current tab's row object (its roles by name), or null while there is none or while
    // the view still shows a row that the model has already removed.
    readonly property var currentTab: bar.currentItem && bar.currentItem.rowIndex >= 0
                                      ? bar.currentItem.tabData : null
    readonly property int currentTabType: currentTab ? currentTab.tabType : -1

    // The menus and the dialogs are made when first opened, which keeps them out of start-up;
    // made(name) gives the one of that name, making it first if need be.
    property TarnContextMenu tabMenu: null
    property TarnContextMenu environmentMenu: null
    property TarnDialog renameDialog: null
    property TarnDialog unsavedDialog: null
    property TarnDialog saveToCollectionDialog: null

    function made(name) {
        if (!mainArea[name]) {
            const component = { tabMenu: tabMenuComponent, environmentMenu: environmentMenuComponent,
                                renameDialog: renameDialogComponent, unsavedDialog: unsavedDialogComponent,
                                saveToCollectionDialog: saveToCollectionDialogComponent }[name]
            mainArea[name] = component.createObject(mainArea)
        }
        return mainArea[name]
    }

    // Strip wheel: horizontal flick velocity (px/s) per eighth of a degree of wheel turn.
    readonly property real wheelFlickFactor: 20

    function rowExists(row) { return row >= 0 && row < backend.tabs.rowCount() }
    function tabRole(row, role) { return backend.tabs.data(backend.tabs.index(row, 0), role) }
    function isModified(row) { return tabRole(row, TabRole.IsModified) === true }

    function newRequestTab() {
        backend.open_request_tab()
        bar.currentIndex = backend.tabs.rowCount() - 1
        if (loader.item && loader.item.focusTheInput)
            loader.item.focusTheInput()
    }

    // Closes one tab, asking first when it has unsaved changes. When the current tab closes,
    // its left neighbour becomes current (the second tab when the first one closes).
    function onTabClose(indexToClose, closingCurrentIndex) {
        if (!rowExists(indexToClose))
            return
        if (isModified(indexToClose)) {
            made("unsavedDialog").openWithIndex([indexToClose])
            return
        }
        if (closingCurrentIndex) {
            if (indexToClose === 0) {
                if (backend.tabs.rowCount() > 1)
                    bar.currentIndex = 1
            } else {
                bar.currentIndex = indexToClose - 1
            }
        }
        backend.close_request_tab(indexToClose)
    }

    function closeOtherTabs(target) {
        for (let row = backend.tabs.rowCount() - 1; row >= 0; --row) {
            if (row === target || isModified(row))
                continue
            backend.close_request_tab(row)
            if (row < target)
                --target
        }
        const remaining = []
        for (let row = 0; row < backend.tabs.rowCount(); ++row) {
            if (row !== target)
                remaining.push(row)
        }
        if (remaining.length > 0)
            made("unsavedDialog").openWithIndex(remaining)
        else
            backend.close_other_request_tabs(target)
    }

    function closeAllTabs() {
        for (let row = backend.tabs.rowCount() - 1; row >= 0; --row) {
            if (!isModified(row))
                backend.close_request_tab(row)
        }
        const remaining = []
        for (let row = 0; row < backend.tabs.rowCount(); ++row)
            remaining.push(row)
        if (remaining.length > 0)
            made("unsavedDialog").openWithIndex(remaining)
        else
            backend.close_all_request_tabs()
    }

    function saveCurrentTab() {
        const row = bar.currentIndex
        if (!rowExists(row) || !isModified(row) || tabRole(row, TabRole.TabTypeRole) !== TabKind.Request)
            return
        if (!backend.save_request_tab(row))
            made("saveToCollectionDialog").openForRequest(row, tabRole(row, TabRole.Name))
    }

    Shortcut {
        sequences: [StandardKey.AddTab]
        onActivated: mainArea.newRequestTab()
    }
    Shortcut {
        sequences: [StandardKey.Close]
        enabled: bar.currentIndex >= 0
        onActivated: mainArea.onTabClose(bar.currentIndex, true)
    }
    Shortcut {
        sequences: [StandardKey.Save]
        onActivated: mainArea.saveCurrentTab()
    }
    Shortcut {
        sequence: "Ctrl+R"
        enabled: mainArea.currentTab !== null
        onActivated: mainArea.made("renameDialog").openFor(bar.currentIndex, mainArea.currentTab.name, mainArea.currentTab.tabType)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The strip.
        RowLayout {
            id: strip
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 40
            spacing: 0

            ListView {
                id: bar
                objectName: "tabStrip"
                Layout.fillHeight: true
                Layout.preferredWidth: contentWidth
                Layout.maximumWidth: Math.max(0, mainArea.width - envButton.width - 8 - plusButton.width)
                orientation: ListView.Horizontal
                spacing: 2
                clip: true
                interactive: false
                boundsBehavior: Flickable.StopAtBounds
                flickDeceleration: 10000
                currentIndex: -1
                highlightMoveDuration: 0
                model: backend.tabs

                delegate: TarnTabButton {
                    id: tabButton
                    readonly property var tabData: model
                    readonly property int rowIndex: index

                    height: ListView.view ? ListView.view.height : implicitHeight
                    active: ListView.isCurrentItem
                    text: model.name ?? ""
                    tabType: model.tabType ?? TabKind.Request
                    method: tabType === TabKind.Request ? (model.method ?? "") : ""
                    methodColor: Theme.methodColors[method] ?? Theme.colors.text.info._default
                    modified: model.isModified ?? false

                    onClicked: {
                        if (rowIndex >= 0)
                            bar.currentIndex = rowIndex
                    }
                    onClosed: {
                        if (rowIndex >= 0)
                            mainArea.onTabClose(rowIndex, rowIndex === bar.currentIndex)
                    }

                    // Middle and right buttons: a Basic tab button would take them as clicks.
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.MiddleButton | Qt.RightButton
                        onClicked: (mouse) => {
                            const row = tabButton.rowIndex
                            if (row < 0)
                                return
                            if (mouse.button === Qt.MiddleButton)
                                mainArea.onTabClose(row, row === bar.currentIndex)
                            else
                                mainArea.made("tabMenu").openFor(row, tabButton.text, tabButton.tabType)
                        }
                    }
                }

                WheelHandler {
                    acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                    orientation: Qt.Vertical
                    onWheel: (event) => {
                        bar.flick(event.angleDelta.y * mainArea.wheelFlickFactor, 0)
                    }
                }
            }

            Item { implicitWidth: 4 }

            TarnIconButton {
                id: plusButton
                objectName: "newTabButton"
                Layout.alignment: Qt.AlignVCenter
                size: TarnIconButton.Small
                variant: TarnIconButton.TertiaryGrey
                iconSource: "icons/plus.svg"
                iconSourceSize: Qt.size(16, 16)
                tooltipText: "New Request"
                iconColor: hovered ? Theme.colors.icon.secondary.hover : Theme.colors.icon.secondary._default
                onClicked: mainArea.newRequestTab()
            }

            Item { implicitWidth: 4 }
            Item { Layout.fillWidth: true }

            Rectangle {
                Layout.fillHeight: true
                implicitWidth: 1
                color: Theme.colors.border.primary._default
            }

            TarnButton {
                id: envButton
                objectName: "environmentButton"
                Layout.fillHeight: true
                Layout.minimumWidth: implicitWidth
                variant: TarnButton.TertiaryGrey
                radius: 0
                text: backend.current_environment_name
                startIcon: Component {
                    IconImage {
                        width: Theme.icon.md
                        height: Theme.icon.md
                        sourceSize: Qt.size(Theme.icon.md, Theme.icon.md)
                        source: "icons/environment.svg"
                        color: Theme.colors.icon.secondary._default
                    }
                }
                endIcon: Component {
                    IconImage {
                        width: Theme.icon.sm
                        height: Theme.icon.sm
                        sourceSize: Qt.size(Theme.icon.sm, Theme.icon.sm)
                        source: "icons/chevron-down.svg"
                        color: Theme.colors.icon.tertiary._default
                    }
                }
                onClicked: mainArea.made("environmentMenu").open()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.colors.border.primary._default
        }

        // Empty state.
        ColumnLayout {
            objectName: "emptyState"
            visible: bar.currentIndex < 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 24

            Item { Layout.fillHeight: true }
            IconImage {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: -120
                source: "icons/empty-state.svg"
                color: Theme.colors.background.brand._default
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Create a new request using Ctrl+T or by pressing the + button"
                textFormat: Text.PlainText
                color: Theme.colors.text.primary._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_sm
                font.weight: Theme.font.weight.body
            }
            Item { Layout.fillHeight: true }
        }

        // The current tab's view, loaded from its own file only while a tab of its kind is
        // current; the same view stays while the current tab changes to another of its kind.
        Loader {
            id: loader
            objectName: "tabContentLoader"
            visible: bar.currentIndex >= 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            readonly property string view: mainArea.currentTabType === TabKind.Request ? "qrc:/RequestTab.qml"
                                          : mainArea.currentTabType === TabKind.Collection ? "qrc:/CollectionDetailView.qml"
                                          : mainArea.currentTabType === TabKind.Environment ? "qrc:/EnvironmentDetailView.qml"
                                          : ""
            onViewChanged: {
                if (view === "")
                    source = ""
                else
                    setSource(view, { tabIndex: bar.currentIndex, modelData: mainArea.currentTab })
            }
            onLoaded: {
                item.tabIndex = Qt.binding(() => bar.currentIndex)
                item.modelData = Qt.binding(() => mainArea.currentTab)
            }
        }
    }

    // ---- Tab menu ----
    Component {
        id: tabMenuComponent
        TarnContextMenu {
            id: tabMenu
            objectName: "tabMenu"
            popupWidth: 150

            property int targetRow: -1
            property string targetName: ""
            property int targetType: TabKind.Request

            function openFor(row, name, type) {
                targetRow = row
                targetName = name
                targetType = type
                popup()
            }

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
                        mainArea.made("renameDialog").openFor(tabMenu.targetRow, tabMenu.targetName, tabMenu.targetType)
                        tabMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Duplicate"
                    visible: tabMenu.targetType === TabKind.Request
                    onTriggered: {
                        if (mainArea.rowExists(tabMenu.targetRow))
                            backend.duplicate_request_tab(tabMenu.targetRow)
                        tabMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Close tab"
                    onTriggered: {
                        const row = tabMenu.targetRow
                        if (mainArea.rowExists(row)) {
                            if (mainArea.isModified(row))
                                mainArea.made("unsavedDialog").openWithIndex([row])
                            else
                                backend.close_request_tab(row)
                        }
                        tabMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Close other tabs"
                    onTriggered: {
                        if (mainArea.rowExists(tabMenu.targetRow))
                            mainArea.closeOtherTabs(tabMenu.targetRow)
                        tabMenu.close()
                    }
                }
                TarnMenuItem {
                    Layout.fillWidth: true
                    text: "Close all tabs"
                    onTriggered: {
                        mainArea.closeAllTabs()
                        tabMenu.close()
                    }
                }
            }
        }
    }

    // ---- Environment selector ----
    Component {
        id: environmentMenuComponent
        TarnContextMenu {
            id: environmentMenu
            objectName: "environmentMenu"
            popupWidth: 220
            x: envButton.x + envButton.width - width
            y: strip.height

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
    }

    // ---- Rename dialog ----
    Component {
        id: renameDialogComponent
        TarnDialog {
            id: renameDialog
            objectName: "renameDialog"

            property string targetName: ""
            property int targetRow: -1
            property int targetType: TabKind.Request
            readonly property string kindLabel: targetType === TabKind.Collection ? "Collection"
                                              : targetType === TabKind.Environment ? "Environment" : "Request"

            function openFor(row, name, type) {
                targetRow = row
                targetName = name
                targetType = type
                renameField.text = name
                open()
            }

            function submit() {
                const name = renameField.text
                if (name === "" || targetRow < 0 || !mainArea.rowExists(targetRow))
                    return
                if (targetType === TabKind.Collection)
                    backend.rename_collection_tab(targetRow, name)
                else if (targetType === TabKind.Environment)
                    backend.rename_environment_tab(targetRow, name)
                else
                    backend.rename_request_tab(targetRow, name)
                close()
            }

            onOpened: {
                renameField.forceActiveFocus()
                renameField.selectAll()
            }
            onClosed: {
                targetName = ""
                targetRow = -1
                targetType = TabKind.Request
                renameField.text = ""
            }

            ColumnLayout {
                width: parent.width
                spacing: 16

                Text {
                    text: "Rename " + renameDialog.kindLabel
                    textFormat: Text.PlainText
                    color: Theme.colors.text.primary._default
                    font.family: Theme.font.family
                    font.pixelSize: Theme.font.size.body_md
                    font.weight: Theme.font.weight.body
                }
                TarnTextField {
                    id: renameField
                    objectName: "renameField"
                    Layout.fillWidth: true
                    placeholderText: renameDialog.kindLabel + " Name"
                    onAccepted: renameDialog.submit()
                }
                TarnButton {
                    objectName: "renameSaveButton"
                    Layout.fillWidth: true
                    centerAlignText: true
                    text: "Save"
                    disabled: renameField.text === ""
                    onClicked: {
                        if (disabled)
                            return
                        renameDialog.submit()
                    }
                }
            }
        }
    }

    // ---- Unsaved-changes dialog ----
    Component {
        id: unsavedDialogComponent
        TarnDialog {
            id: unsavedDialog
            objectName: "unsavedDialog"
            width: 500

            // Rows still to be saved or discarded, highest first.
            property var indices: []
            // Set while "Save Changes" hands the queue on; any other close empties it.
            property bool keepQueue: false

            function openWithIndex(indicesToClose) {
                indices = indicesToClose.slice().sort((a, b) => b - a)
                open()
            }

            function dropFirst() {
                indices = indices.slice(1)
            }

            function processNextSave() {
                while (indices.length > 0) {
                    const row = indices[0]
                    if (!mainArea.rowExists(row)) {
                        dropFirst()
                        continue
                    }
                    let saved = true
                    if (mainArea.isModified(row) && mainArea.tabRole(row, TabRole.TabTypeRole) === TabKind.Request)
                        saved = backend.save_request_tab(row)
                    if (saved && mainArea.isModified(row)) {
                        // The file could not be written: the tab keeps its changes, the rest waits.
                        indices = []
                        return
                    }
                    if (saved) {
                        backend.close_request_tab(row)
                        dropFirst()
                        continue
                    }
                    mainArea.made("saveToCollectionDialog").openForRequest(row, mainArea.tabRole(row, TabRole.Name))
                    return
                }
            }

            function discardAll() {
                const queue = indices
                indices = []
                close()
                for (const row of queue) {
                    if (!mainArea.rowExists(row))
                        continue
                    if (row === bar.currentIndex) {
                        if (row === 0) {
                            if (backend.tabs.rowCount() > 1)
                                bar.currentIndex = 1
                        } else {
                            bar.currentIndex = row - 1
                        }
                    }
                    backend.close_request_tab(row)
                }
            }

            readonly property string message: {
                if (indices.length === 1) {
                    const name = mainArea.rowExists(indices[0]) ? mainArea.tabRole(indices[0], TabRole.Name) : ""
                    return "Do you want to save the changes you made to \"" + (name ? name : "Tab") + "\"?"
                }
                return "You have " + indices.length + " tabs with unsaved changes. Do you want to save them?"
            }

            onClosed: {
                if (!keepQueue)
                    indices = []
                keepQueue = false
            }

            ColumnLayout {
                width: parent.width
                spacing: 16

                Text {
                    text: "Do you want to save?"
                    textFormat: Text.PlainText
                    color: Theme.colors.text.primary._default
                    font.family: Theme.font.family
                    font.pixelSize: Theme.font.size.body_md
                    font.weight: Theme.font.weight.body
                }
                Text {
                    objectName: "unsavedMessage"
                    Layout.fillWidth: true
                    text: unsavedDialog.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.text.secondary._default
                    font.family: Theme.font.family
                    font.pixelSize: Theme.font.size.body_sm
                    font.weight: Theme.font.weight.body
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    TarnButton {
                        objectName: "unsavedCancelButton"
                        variant: TarnButton.LinkColored
                        text: "Cancel"
                        onClicked: unsavedDialog.close()
                    }
                    Item { Layout.fillWidth: true }
                    TarnButton {
                        objectName: "unsavedDiscardButton"
                        variant: TarnButton.SecondaryColored
                        text: "Discard Changes"
                        onClicked: unsavedDialog.discardAll()
                    }
                    TarnButton {
                        objectName: "unsavedSaveButton"
                        variant: TarnButton.Primary
                        text: "Save Changes"
                        onClicked: {
                            unsavedDialog.keepQueue = true
                            unsavedDialog.close()
                            unsavedDialog.processNextSave()
                        }
                    }
                }
            }
        }
    }

    // ---- "Save to Collection" ----
    Component {
        id: saveToCollectionDialogComponent
        TarnDialog {
            id: saveToCollectionDialog
            objectName: "saveToCollectionDialog"
            width: 400
            height: 550
            y: Math.max(0, (typeof tarnwick !== "undefined" ? tarnwick.height : mainArea.height) / 2 - height / 2 - 100)

            property int requestIndex: -1
            readonly property bool canSave: collectionTree.currentRow >= 0 && collectionName.text !== ""

            function openForRequest(index, currentName) {
                requestIndex = index
                collectionName.text = currentName
                open()
            }

            function submit() {
                if (!canSave || !mainArea.rowExists(requestIndex))
                    return
                backend.add_request_to_collection(requestIndex, collectionTree.modelIndex(0, collectionTree.currentRow),
                                                  collectionName.text)
                close()
            }

            onOpened: collectionName.forceActiveFocus()
            onClosed: {
                treeSelection.clear()
                treeSelection.clearCurrentIndex()
                collectionName.text = ""
                requestIndex = -1
                // A save batch waits on this dialog: the tab closes only if it was saved.
                const queue = mainArea.unsavedDialog
                if (queue && queue.indices.length > 0) {
                    const row = queue.indices[0]
                    if (mainArea.rowExists(row) && !mainArea.isModified(row))
                        backend.close_request_tab(row)
                    queue.dropFirst()
                    queue.processNextSave()
                }
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 16

                ColumnLayout {
                    spacing: 8
                    Text {
                        text: "Save to Collection"
                        textFormat: Text.PlainText
                        color: Theme.colors.text.primary._default
                        font.family: Theme.font.family
                        font.pixelSize: Theme.font.size.body_lg
                        font.weight: Theme.font.weight.body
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
                    radius: Theme.border.radius.md
                    color: Theme.colors.background.secondary._default
                    border.width: 1
                    border.color: Theme.colors.border.primary._default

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
                            model: backend.collections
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
                                    SaveTreeRow {}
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
    }

    // One row of the "Save to Collection" tree: a collection (chevron, folder, name) or a
    // request (method and name, not selectable).
    component SaveTreeRow: Item {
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

        Rectangle {
            anchors.fill: parent
            radius: Theme.border.radius.sm
            color: treeRow.current && !treeRow.isRequest ? Theme.colors.background.brand._default
                 : treeRow.row === collectionTree.hoveredRow && !treeRow.isRequest
                   ? (Theme.isDark ? Theme.colors.background.secondary.default_hover
                                   : Theme.colors.background.primary._default)
                   : "transparent"
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8 + 20 * treeRow.depth
            anchors.rightMargin: 8
            spacing: 8

            Item {
                implicitWidth: 12
                implicitHeight: 12
                IconImage {
                    anchors.fill: parent
                    visible: !treeRow.isRequest && treeRow.hasChildren
                    sourceSize: Qt.size(12, 12)
                    source: "icons/chevron-down.svg"
                    rotation: treeRow.expanded ? 0 : -90
                    color: Theme.colors.icon.secondary._default
                }
            }
            Item {
                visible: treeRow.isRequest
                implicitWidth: 4
            }
            Text {
                visible: treeRow.isRequest
                Layout.preferredWidth: 28
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                text: treeRow.method
                textFormat: Text.PlainText
                opacity: 0.6
                color: Theme.methodColors[treeRow.method] ?? Theme.colors.text.info._default
                font.family: Theme.font.family
                font.pixelSize: 10
                font.weight: 700
            }
            IconImage {
                visible: !treeRow.isRequest
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                sourceSize: Qt.size(16, 16)
                source: "icons/folder.svg"
                color: treeRow.current ? Theme.colors.icon.brand.hover : Theme.colors.icon.secondary._default
            }
            Text {
                Layout.fillWidth: true
                text: treeRow.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: treeRow.isRequest ? Theme.colors.text.primary.disabled : Theme.colors.text.secondary._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_sm
                font.weight: Theme.font.weight.body
            }
        }

        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: {
                if (treeRow.isRequest)
                    return
                treeSelection.setCurrentIndex(collectionTree.modelIndex(0, treeRow.row), ItemSelectionModel.Toggle)
                collectionTree.toggleExpanded(treeRow.row)
            }
        }
    }
}
