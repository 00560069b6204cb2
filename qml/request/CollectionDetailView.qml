import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts

// The content of a collection tab: the collection's name and its own authorization, which its
// requests and sub-folders can inherit. Every edit is stored at once; the tab is never
// modified, so closing it never asks.
Pane {
    id: view

    // The tab's row in the tabs model, and its roles by name (or null).
    required property int tabIndex
    required property var modelData

    padding: 24
    background: Rectangle { color: Theme.colors.background.primary._default }

    ColumnLayout {
        anchors.fill: parent
        spacing: 24

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            IconImage {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                sourceSize: Qt.size(24, 24)
                source: "qrc:/icons/folder.svg"
                color: Theme.colors.icon.brand._default
            }

            Text {
                objectName: "collectionName"
                Layout.fillWidth: true
                text: view.modelData ? (view.modelData.name ?? "") : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_lg
                font.weight: 700
                color: Theme.colors.text.primary._default
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.colors.border.primary._default
        }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            Authorization {
                objectName: "collectionAuthorization"
                width: scroll.availableWidth
                requestIndex: view.tabIndex
                authType: view.modelData ? (view.modelData.auth_type ?? 0) : 0
                basicUsername: view.modelData ? (view.modelData.auth_basic_username ?? "") : ""
                basicPassword: view.modelData ? (view.modelData.auth_basic_password ?? "") : ""
                bearerToken: view.modelData ? (view.modelData.auth_bearer_token ?? "") : ""
                bearerPrefix: view.modelData ? (view.modelData.auth_bearer_prefix ?? "") : ""
                apiKeyKey: view.modelData ? (view.modelData.auth_api_key_key ?? "") : ""
                apiKeyValue: view.modelData ? (view.modelData.auth_api_key_value ?? "") : ""
                apiKeyAddTo: view.modelData ? (view.modelData.auth_api_key_add_to ?? 0) : 0
            }
        }
    }
}
