import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Qt.labs.settings
import Tarnwick.Models

ApplicationWindow {
    id: tarnwick

    width: 1280
    height: 720
    visible: false
    title: "Tarnwick " + backend.version
    color: Theme.colors.background.primary._default
    // The program adds the font files the build carries before it loads the window.
    font.family: Theme.font.family

    Settings {
        id: settings
        property alias window_x: tarnwick.x
        property alias window_y: tarnwick.y
        property alias window_width: tarnwick.width
        property alias window_height: tarnwick.height
    }

    property alias topBar: topBar
    property alias splitView: splitView
    property alias sideBar: sideBar
    property alias mainArea: mainArea
    property alias globalDragOverlay: globalDragOverlay
    property alias toast: toast
    property alias settings: settings

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TarnTopBar {
            id: topBar
            Layout.fillWidth: true
            Layout.preferredHeight: 65
        }

        SplitView {
            id: splitView
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: Qt.Horizontal

            handle: Rectangle {
                implicitWidth: Theme.border.xs
                color: T.SplitHandle.hovered ? Theme.colors.border.brand._default : Theme.colors.border.primary._default
                // The grab area reaches 8 px, centred on the line.
                containmentMask: Item {
                    x: -4 + Theme.border.xs / 2
                    width: 8
                    height: splitView.height
                }
            }

            TarnSideBar {
                id: sideBar
                SplitView.preferredWidth: 350
                SplitView.minimumWidth: 350
                SplitView.maximumWidth: 600
                tabbar: mainArea.tabbar
                dragLayer: globalDragOverlay
                toast: tarnwick.toast
                settings: tarnwick.settings
            }

            TarnMainArea {
                id: mainArea
                SplitView.fillWidth: true
            }
        }
    }

    Item {
        id: globalDragOverlay
        anchors.fill: parent
        z: 10
    }

    // Closing the window (its title bar, a key, the window manager) asks first while request
    // tabs have unsaved changes. A termination signal ends the loop without passing here. Once
    // every tab was saved or discarded none is left to ask about, and the close goes through.
    onClosing: (close) => close.accepted = !mainArea.askBeforeWindowCloses()
    Connections {
        target: mainArea
        // After the answer's own handlers have returned.
        function onWindowMayClose() { Qt.callLater(tarnwick.close) }
    }

    TarnToast { id: toast }
    Connections {
        target: backend
        function onSaveFailed(message) { toast.show(message, "error") }
    }

    Component.onCompleted: {
        Theme.isDark = backend.get_theme() === SettingsDialog.Dark
        const split = settings.value("ui/sidebar_split")
        if (split) splitView.restoreState(split)
        backend.set_sidebar_tab(Number(settings.value("ui/sidebar_tab", 0)) || 0)
        // The stored size and place (or the first size, on a small screen) may not fit the
        // screen now: another scale factor makes it smaller in the window's units.
        WindowPlacement.fitToScreen(tarnwick)
        tarnwick.visibility = Window.Maximized
    }

    Component.onDestruction: settings.setValue("ui/sidebar_split", splitView.saveState())
}
