import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import "qrc:///"

// Screenshots of the main window, its dialogs and a toast, and of the kit, in both themes,
// saved into the folder named by TARNWICK_SCREENSHOT_DIR. Any warning fails the run.
Item {
    id: root
    width: 900
    height: 620

    Rectangle { anchors.fill: parent; color: Theme.colors.background.primary._default }

    QtObject {
        id: variables
        function rowCount() { return 1 }
        function index(row, column) { return { row: row, column: column } }
        function data(index, role) {
            if (index.column === 0) return role === 1 ? true : undefined
            return index.column === 1 ? "host" : "api.example.com"
        }
    }

    // A gallery of the kit, made once the main window has loaded the fonts.
    Loader { id: galleryLoader; active: false; sourceComponent: galleryComponent }
    Component {
      id: galleryComponent
      ColumnLayout {
        id: gallery
        x: 24
        y: 24
        spacing: 16
        Repeater {
            model: 3
            RowLayout {
                id: buttonRow
                required property int index
                spacing: 12
                Repeater {
                    model: ["Primary", "SecondaryGrey", "SecondaryColored", "TertiaryGrey", "TertiaryColored", "LinkGrey", "LinkColored"]
                    TarnButton {
                        required property int index
                        required property string modelData
                        text: modelData
                        variant: index
                        size: buttonRow.index === 2 ? TarnButton.Small : TarnButton.Medium
                        disabled: buttonRow.index === 1
                    }
                }
            }
        }
        RowLayout {
            spacing: 12
            TarnIconButton { iconSource: "qrc:/icons/plus.svg"; tooltipText: "Add" }
            TarnIconButton { variant: TarnIconButton.SecondaryColored; iconSource: "qrc:/icons/settings.svg"; iconColor: Theme.colors.icon.brand._default; tooltipText: "Settings" }
            TarnIconButton { variant: TarnIconButton.TertiaryGrey; iconSource: "qrc:/icons/three-dots.svg"; iconColor: Theme.colors.icon.secondary._default; tooltipText: "More" }
            TarnCheckBox { text: "Follow redirects"; checked: true }
            TarnCheckBox { text: "Unchecked" }
            TarnRadioButton { text: "Header"; checked: true }
            TarnRadioButton { text: "Query" }
            TarnComboBox { model: ["GET", "POST", "DELETE"] }
        }
        RowLayout {
            spacing: 12
            TarnTextField {
                Layout.preferredWidth: 360
                text: "https://{{host}}/users/{{missing}}"
                environmentVariablesModel: variables
            }
            TarnTextField { Layout.preferredWidth: 200; placeholderText: "Placeholder" }
            TarnSearchField { objectName: "search"; Layout.preferredWidth: 200; suggestions: ["Accept", "Accept-Encoding", "Authorization", "Content-Type"] }
        }
        TarnTextArea {
            Layout.preferredWidth: 600
            Layout.preferredHeight: 150
            environmentVariablesModel: variables
            text: '{\n    "url": "{{host}}",\n    "token": "{{token}}",\n\t"tab": true\n}'
        }
        RowLayout {
            spacing: 12
            Repeater {
                model: ["GET", "POST", "DELETE", "PUT", "HEAD", "PATCH", "OPTIONS"]
                Text {
                    required property string modelData
                    text: modelData
                    font.family: Theme.font.family
                    font.pixelSize: Theme.font.size.body_sm
                    font.weight: Theme.font.weight.heading
                    color: Theme.methodColors[modelData] || Theme.colors.text.info._default
                }
            }
        }
    }
  }

    TestCase {
        name: "Screenshots"
        when: windowShown

        function init() { failOnWarning(/.*/) }
        function cleanup() { backend.set_theme(0); Theme.isDark = true }

        function shoot(window, name) {
            waitForRendering(window.contentItem)
            wait(350)  // pop-up transitions
            verify(screenshots.save(window, name), name)
        }

        function openMain() {
            const component = Qt.createComponent("qrc:///main.qml")
            compare(component.status, Component.Ready, component.errorString())
            const w = component.createObject(null)
            tryCompare(w, "visible", true)
            w.requestActivate()
            tryCompare(w, "active", true)
            return w
        }

        function test_main_window() {
            backend.create_workspace("Team API")
            for (const dark of [false, true]) {
                backend.set_theme(dark ? 1 : 0)
                const w = openMain()
                compare(Theme.isDark, dark)
                const suffix = dark ? "dark" : "light"
                shoot(w, "window-" + suffix + ".png")
                mouseClick(w.topBar.settingsButton)
                shoot(w, "settings-" + suffix + ".png")
                w.topBar.settingsDialog.close()
                w.toast.show("Collection imported successfully")
                shoot(w, "toast-success-" + suffix + ".png")
                w.toast.show("Failed to parse the file: unexpected character at line 3", "error")
                shoot(w, "toast-error-" + suffix + ".png")
                w.toast.popup.close()
                mouseClick(w.topBar.workspaceSelector)
                shoot(w, "workspaces-" + suffix + ".png")
                w.topBar.workspaceSelector.popup.close()
                mouseClick(w.topBar.workspaceActionsButton)
                shoot(w, "workspace-actions-" + suffix + ".png")
                w.topBar.actionsMenu.close()
                w.topBar.openRenameDialog()
                shoot(w, "rename-workspace-" + suffix + ".png")
                w.topBar.renameDialog.close()
                w.destroy()
                wait(0)
            }
            backend.set_current_workspace_index(1)
            backend.delete_workspace()
        }

        function test_z_kit() {
            galleryLoader.active = true
            const search = findChild(galleryLoader.item, "search")
            for (const dark of [false, true]) {
                Theme.isDark = dark
                mouseClick(search)
                tryCompare(search.popup, "opened", true)
                shoot(root.Window.window, "kit-" + (dark ? "dark" : "light") + ".png")
                search.popup.close()
            }
        }
    }
}
