import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnwick.Models

// The "Authorization" page of a request, and the editing content of a collection tab: the
// type, then the fields of the type chosen. Every edit goes to the backend at once.
ColumnLayout {
    id: page

    required property int authType
    required property string basicUsername
    required property string basicPassword
    required property string bearerToken
    required property string bearerPrefix
    required property string apiKeyKey
    required property string apiKeyValue
    required property int apiKeyAddTo
    // The tab row every edit is made on.
    property int requestIndex: -1

    readonly property int formMaxWidth: 640
    readonly property real fieldsIndent: typeLabel.implicitWidth + 8
    readonly property real fieldsMaxWidth: Math.max(0, formMaxWidth - fieldsIndent)
    readonly property int selectedAuthType: typeCombo.currentIndex

    spacing: 10

    function rowValid() { return requestIndex >= 0 && requestIndex < backend.tabs.rowCount() }

    component SectionText: Text {
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.colors.text.tertiary._default
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.body_sm
        font.weight: Theme.font.weight.body
    }

    component Section: ColumnLayout {
        Layout.leftMargin: page.fieldsIndent
        Layout.fillWidth: true
        Layout.maximumWidth: page.fieldsMaxWidth
        Layout.alignment: Qt.AlignLeft
        spacing: 8
    }

    component AuthField: TarnTextField {
        Layout.fillWidth: true
        environmentVariablesModel: backend.selected_environment_variables_model
    }

    Text {
        text: "Authorization"
        textFormat: Text.PlainText
        color: Theme.colors.text.secondary._default
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.body_sm
        font.weight: Theme.font.weight.body
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.maximumWidth: page.formMaxWidth
        Layout.alignment: Qt.AlignLeft
        spacing: 8

        Text {
            id: typeLabel
            text: "Type"
            textFormat: Text.PlainText
            color: Theme.colors.text.secondary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_sm
            font.weight: Theme.font.weight.body
        }
        TarnComboBox {
            id: typeCombo
            objectName: "authTypeCombo"
            Layout.fillWidth: true
            popupWidth: 180
            model: ["Inherit from parent", "Basic", "Prefixed Token", "API Key"]
            currentIndex: page.authType
            onActivated: (index) => {
                if (page.rowValid())
                    backend.set_auth_type(page.requestIndex, index)
                currentIndex = Qt.binding(() => page.authType)
            }
        }
    }

    Section {
        visible: page.selectedAuthType === AuthType.InheritFromParent
        SectionText {
            Layout.fillWidth: true
            text: "Inherit from parent is selected. The request uses the nearest parent collection authorization that is not set to inherit; if none is found, no auth is applied."
        }
    }

    Section {
        objectName: "basicSection"
        visible: page.selectedAuthType === AuthType.Basic
        AuthField {
            objectName: "usernameField"
            placeholderText: "Username"
            text: page.basicUsername
            onTextEdited: { if (page.rowValid()) backend.set_auth_basic_username(page.requestIndex, text) }
        }
        TarnTextField {
            objectName: "passwordField"
            Layout.fillWidth: true
            placeholderText: "Password"
            echoMode: TextInput.Password
            text: page.basicPassword
            onTextEdited: { if (page.rowValid()) backend.set_auth_basic_password(page.requestIndex, text) }
        }
    }

    Section {
        objectName: "tokenSection"
        visible: page.selectedAuthType === AuthType.Token
        AuthField {
            objectName: "prefixField"
            placeholderText: "Prefix"
            text: page.bearerPrefix
            onTextEdited: { if (page.rowValid()) backend.set_auth_bearer_prefix(page.requestIndex, text) }
        }
        SectionText {
            Layout.fillWidth: true
            text: "\"Bearer\" prefix will be used when no prefix is specified."
            font.pixelSize: Theme.font.size.label
        }
        AuthField {
            objectName: "tokenField"
            placeholderText: "Token"
            text: page.bearerToken
            onTextEdited: { if (page.rowValid()) backend.set_auth_bearer_token(page.requestIndex, text) }
        }
    }

    Section {
        objectName: "apiKeySection"
        visible: page.selectedAuthType === AuthType.ApiKey
        AuthField {
            objectName: "apiKeyKeyField"
            placeholderText: "Key"
            text: page.apiKeyKey
            onTextEdited: { if (page.rowValid()) backend.set_auth_api_key_key(page.requestIndex, text) }
        }
        AuthField {
            objectName: "apiKeyValueField"
            placeholderText: "Value"
            text: page.apiKeyValue
            onTextEdited: { if (page.rowValid()) backend.set_auth_api_key_value(page.requestIndex, text) }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: "Add to"
                textFormat: Text.PlainText
                color: Theme.colors.text.secondary._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_sm
                font.weight: Theme.font.weight.body
            }
            TarnComboBox {
                id: addToCombo
                objectName: "apiKeyAddToCombo"
                Layout.fillWidth: true
                model: ["Header", "Query Param"]
                currentIndex: page.apiKeyAddTo
                onActivated: (index) => {
                    if (page.rowValid())
                        backend.set_auth_api_key_add_to(page.requestIndex, index)
                    currentIndex = Qt.binding(() => page.apiKeyAddTo)
                }
            }
        }
    }
}
