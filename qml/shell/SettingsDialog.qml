import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Theme, request timeout and redirects. Opening re-reads the stored values; every change is
// stored through the backend at once.
TarnDialog {
    id: dialog

    enum AppTheme { Light, Dark }

    property int currentTheme: SettingsDialog.Light

    // Public so tests and screenshots can reach the controls.
    property alias themeButton: themeButton
    property alias timeoutField: timeoutField
    property alias redirectsCheckBox: redirectsCheckBox

    // The largest timeout accepted: one hour.
    readonly property int maxTimeoutMs: 3600000

    function storeTimeout() {
        const text = timeoutField.text.trim()
        if (!/^[0-9]+$/.test(text)) return
        const ms = Number(text)
        if (ms > maxTimeoutMs) return
        backend.set_timeout_ms(ms)
    }

    onAboutToShow: {
        timeoutField.text = String(backend.get_timeout_ms())
        redirectsCheckBox.checked = backend.get_follow_redirects()
        currentTheme = backend.get_theme()
    }

    contentItem: ColumnLayout {
        spacing: 16

        DialogTitle {
            text: "Settings"
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight + 32
            color: Theme.colors.background.secondary._default
            radius: 8
            border.width: 1
            border.color: Theme.colors.border.primary._default
            clip: true

            ColumnLayout {
                id: rows
                anchors.fill: parent
                anchors.margins: 16
                spacing: 24

                RowLayout {
                    spacing: 16
                    SettingsLabel { text: "Theme" }
                    TarnButton {
                        id: themeButton
                        size: TarnButton.Small
                        variant: TarnButton.Primary
                        text: dialog.currentTheme === SettingsDialog.Dark ? "Switch to Light Mode" : "Switch to Dark Mode"
                        onClicked: {
                            const t = dialog.currentTheme === SettingsDialog.Dark ? SettingsDialog.Light : SettingsDialog.Dark
                            backend.set_theme(t)
                            dialog.currentTheme = t
                            Theme.isDark = t === SettingsDialog.Dark
                        }
                    }
                }

                RowLayout {
                    spacing: 16
                    SettingsLabel { text: "Request Timeout (ms)" }
                    TarnTextField {
                        id: timeoutField
                        Layout.preferredWidth: 100
                        // Digits only, 0 to 3600000 (a locale's group separators are refused).
                        validator: RegularExpressionValidator {
                            regularExpression: /[0-9]{0,6}|[0-2][0-9]{6}|3[0-5][0-9]{5}|3600000/
                        }
                        onEditingFinished: dialog.storeTimeout()
                    }
                }

                RowLayout {
                    spacing: 16
                    SettingsLabel { text: "Follow Redirects" }
                    TarnCheckBox {
                        id: redirectsCheckBox
                        onCheckedChanged: backend.set_follow_redirects(checked)
                    }
                }
            }
        }
    }

    component SettingsLabel: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        color: Theme.colors.text.primary._default
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.body_md
        font.weight: Theme.font.weight.body
    }
}
