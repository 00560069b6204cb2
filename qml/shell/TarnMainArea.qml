import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tarnwick.Models
import "MenuKeys.js" as MenuKeys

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

    // Strip wheel: horizontal flick velocity (px/s) per eighth of a degree of wheel turn.
    readonly property real wheelFlickFactor: 20

    // Set while the window waits for the answer about its unsaved tabs.
    property bool _closingWindow: false

    // The unsaved tabs are saved or discarded as asked: the window may close now.
    signal windowMayClose()

    // A tab's row as the close queue reads it.
    function rowExists(row) { return closeQueue.rowExists(row) }
    function tabRole(row, role) { return closeQueue.tabRole(row, role) }
    function isModified(row) { return closeQueue.isModified(row) }

    function newRequestTab() {
        backend.open_request_tab()
        bar.currentIndex = backend.tabs.rowCount() - 1
        if (loader.item && loader.item.focusTheInput)
            loader.item.focusTheInput()
    }

    // Closes the tab at `row` as it is. When it is the current tab, its left neighbour becomes
    // current first (the second tab when the first one closes).
    function closeTab(row) {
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

    // Closes one tab, asking first when it has unsaved changes; `closingCurrentIndex` false
    // leaves the current tab to the strip.
    function onTabClose(indexToClose, closingCurrentIndex) {
        if (!rowExists(indexToClose))
            return
        if (isModified(indexToClose))
            unsavedDialog.get().openWithIndex([indexToClose])
        else if (closingCurrentIndex)
            closeTab(indexToClose)
        else
            backend.close_request_tab(indexToClose)
    }

    function modifiedRequestRows() {
        const rows = []
        for (let row = 0; row < backend.tabs.rowCount(); ++row) {
            if (closeQueue.isUnsavedRequest(row))
                rows.push(row)
        }
        return rows
    }

    // Asks what becomes of the unsaved request tabs before the window closes. False when there
    // is none; true when the window must stay: it closes on `windowMayClose`, once every tab was
    // saved or discarded. Cancel, a failed save or a tab left without a collection keeps it.
    function askBeforeWindowCloses() {
        const rows = modifiedRequestRows()
        if (rows.length === 0)
            return false
        const dialog = unsavedDialog.get()
        // A collection is being chosen for a tab (being closed, or saved): that answer comes first.
        const choosing = saveToCollectionDialog.object && saveToCollectionDialog.object.opened
        if (choosing || (closeQueue.rows.length > 0 && !dialog.opened))
            return true
        _closingWindow = true
        dialog.openWithIndex(rows)
        return true
    }

    function openSaveToCollection(row) {
        saveToCollectionDialog.get().openForRequest(row, tabRole(row, TabRole.Name))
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
            unsavedDialog.get().openWithIndex(remaining)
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
            unsavedDialog.get().openWithIndex(remaining)
        else
            backend.close_all_request_tabs()
    }

    // The next tab (`step` 1) or the previous one (-1), round from the last to the first.
    function switchTab(step) {
        const count = bar.count
        if (count === 0)
            return
        const row = bar.currentIndex
        bar.currentIndex = row < 0 ? (step > 0 ? 0 : count - 1) : (row + step + count) % count
        bar.positionViewAtIndex(bar.currentIndex, ListView.Contain)
    }

    function saveCurrentTab() {
        const row = bar.currentIndex
        if (!rowExists(row) || !closeQueue.isUnsavedRequest(row))
            return
        if (!backend.save_request_tab(row))
            openSaveToCollection(row)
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
        sequence: "Ctrl+PgDown"
        enabled: bar.count > 0
        onActivated: mainArea.switchTab(1)
    }
    Shortcut {
        sequence: "Ctrl+PgUp"
        enabled: bar.count > 0
        onActivated: mainArea.switchTab(-1)
    }
    Shortcut {
        sequence: "Ctrl+R"
        enabled: mainArea.currentTab !== null
        onActivated: renameDialog.get().openFor(bar.currentIndex, mainArea.currentTab.name, mainArea.currentTab.tabType)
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
                    // The menu key (or Shift+F10) opens the tab's menu below it.
                    Keys.onPressed: (event) => {
                        if (!MenuKeys.opensMenu(event) || rowIndex < 0)
                            return
                        event.accepted = true
                        bar.positionViewAtIndex(rowIndex, ListView.Contain)
                        tabMenu.get().openFor(rowIndex, tabButton.text, tabButton.tabType, tabButton)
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
                                tabMenu.get().openFor(row, tabButton.text, tabButton.tabType)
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
                onClicked: environmentMenu.get().open()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.colors.border.primary._default
        }

        // Empty state: a picture and a hint below it, a little above the centre, both kept
        // within the area. In a narrow area the hint wraps; in a narrow or low one the picture
        // shrinks, and the two are lifted less.
        Item {
            id: emptyState
            objectName: "emptyState"
            visible: bar.currentIndex < 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            readonly property size _pictureSize: Qt.size(203, 106)
            readonly property real _gap: 24
            readonly property real _scale: Math.max(0, Math.min(1, (width - 32) / _pictureSize.width,
                                                                (height - emptyHint.height - _gap) / _pictureSize.height))
            readonly property real _blockHeight: emptyPicture.height + _gap + emptyHint.height

            IconImage {
                id: emptyPicture
                objectName: "emptyStatePicture"
                x: (parent.width - width) / 2
                y: Math.max(0, (parent.height - parent._blockHeight) / 2 - 60)
                width: Math.floor(parent._pictureSize.width * parent._scale)
                height: Math.floor(parent._pictureSize.height * parent._scale)
                fillMode: Image.PreserveAspectFit
                source: "icons/empty-state.svg"
                color: Theme.colors.background.brand._default
            }
            Text {
                id: emptyHint
                objectName: "emptyStateHint"
                x: 16
                y: emptyPicture.y + emptyPicture.height + parent._gap
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Create a new request using Ctrl+T or by pressing the + button"
                textFormat: Text.PlainText
                color: Theme.colors.text.primary._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_sm
                font.weight: Theme.font.weight.body
            }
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

    // The tab's menu, the environment menu and the dialogs are made when first opened, which
    // keeps them out of start-up.
    TabCloseQueue {
        id: closeQueue
        onCollectionWanted: (row) => mainArea.openSaveToCollection(row)
        onDiscarded: (row) => mainArea.closeTab(row)
        onFinished: {
            if (!mainArea._closingWindow)
                return
            mainArea._closingWindow = false
            if (mainArea.modifiedRequestRows().length === 0)
                mainArea.windowMayClose()
        }
    }

    LazyPopup {
        id: tabMenu
        host: mainArea
        component: TabMenu {
            onRenameChosen: (row, name, type) => renameDialog.get().openFor(row, name, type)
            onDuplicateChosen: (row) => {
                if (mainArea.rowExists(row))
                    backend.duplicate_request_tab(row)
            }
            onCloseChosen: (row) => mainArea.onTabClose(row, false)
            onCloseOthersChosen: (row) => {
                if (mainArea.rowExists(row))
                    mainArea.closeOtherTabs(row)
            }
            onCloseAllChosen: mainArea.closeAllTabs()
        }
    }
    LazyPopup {
        id: environmentMenu
        host: mainArea
        component: EnvironmentMenu {
            x: envButton.x + envButton.width - width
            y: strip.height
        }
    }
    LazyPopup {
        id: renameDialog
        host: mainArea
        component: TabRenameDialog {}
    }
    LazyPopup {
        id: unsavedDialog
        host: mainArea
        component: UnsavedChangesDialog { queue: closeQueue }
    }
    LazyPopup {
        id: saveToCollectionDialog
        host: mainArea
        component: SaveToCollectionDialog {
            // The top bar lies above the main area.
            topBarBottom: mainArea.mapToItem(null, 0, 0).y
            // A save batch waits on this dialog: the tab closes only if it was saved.
            onClosed: closeQueue.collectionDialogClosed()
        }
    }
}
