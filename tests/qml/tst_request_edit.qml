import QtQuick
import QtQml
import QtQml.Models
import QtTest
import Tarnwick.Models

// Headers, body, form fields and authorization of a request tab, edited through the backend's
// slots and read back through the tabs model and the request's table models.
TestCase {
    id: test
    name: "RequestEdit"

    Instantiator {
        id: tabRows
        model: backend.tabs
        delegate: QtObject {
            property bool isModified: model.isModified
            property var headersModel: model.headers
            property var bodyForm: model.body_form
            property int bodyType: model.body_type
            property string bodyBinaryPath: model.body_binary_path
            property int authType: model.auth_type
            property string authBasicUsername: model.auth_basic_username
            property string authBasicPassword: model.auth_basic_password
            property string authBearerToken: model.auth_bearer_token
            property string authBearerPrefix: model.auth_bearer_prefix
            property string authApiKeyKey: model.auth_api_key_key
            property string authApiKeyValue: model.auth_api_key_value
            property int authApiKeyAddTo: model.auth_api_key_add_to
            property int effectiveAuthType: model.effective_auth_type
            property string effectiveAuthApiKeyKey: model.effective_auth_api_key_key
            property int effectiveAuthApiKeyAddTo: model.effective_auth_api_key_add_to
        }
    }
    Instantiator {
        id: headerRows
        delegate: QtObject {
            property string key: model.key
            property string value: model.value
            property bool disabled: model.disabled
        }
    }
    Instantiator {
        id: formRows
        delegate: QtObject {
            property string key: model.key
            property string value: model.value
            property var filePaths: model.file_paths
            property bool disabled: model.disabled
            property string contentType: model.content_type
            property bool isFile: model.is_file
        }
    }

    SignalSpy { id: changed; target: backend.tabs; signalName: "dataChanged" }
    SignalSpy { id: formReset; signalName: "modelReset" }

    function init() {
        // Let go of the last test's tables first: a closed tab's models are deleted later, and a
        // new model made at a freed model's address would look unchanged to an Instantiator
        // still holding the old one, which then keeps showing no rows.
        headerRows.model = null
        formRows.model = null
        formReset.target = null
        backend.close_all_request_tabs()
        backend.open_request_tab()
        headerRows.model = tab().headersModel
        formRows.model = tab().bodyForm
        formReset.target = tab().bodyForm
        formReset.clear()
        changed.clear()
    }

    function tab() { return tabRows.objectAt(0) }
    function headers() {
        const rows = []
        for (let i = 0; i < headerRows.count; ++i) {
            const o = headerRows.objectAt(i)
            rows.push([o.key, o.value, o.disabled])
        }
        return rows
    }
    function field(row) { return formRows.objectAt(row) }

    function test_header_rows() {
        backend.add_header(0)
        compare(headers().length, 3)
        backend.update_header_key(0, 2, "X-Trace")
        backend.update_header_value(0, 2, "on")
        compare(headers()[2], ["X-Trace", "on", false])
        compare(tab().isModified, true)
        backend.remove_header(0, 2)
        compare(tab().isModified, false)
        compare(headers(), [["User-Agent", "tarnwick/v0.4.0", false], ["Accept", "*/*", false]])
    }

    function test_toggle_twice_restores() {
        backend.toggle_header(0, 1)
        compare(headerRows.objectAt(1).disabled, true)
        compare(tab().isModified, true)
        backend.toggle_header(0, 1)
        compare(headerRows.objectAt(1).disabled, false)
        compare(tab().isModified, false)
        backend.add_form_field(0)
        changed.clear()
        backend.toggle_form_field(0, 0)
        compare(field(0).disabled, true)
        compare(tab().isModified, true)
        backend.toggle_form_field(0, 0)
        compare(tab().isModified, true)  // the added field itself is still an edit
        backend.remove_form_field(0, 0)
        compare(tab().isModified, false)
    }

    function test_bulk_edit_headers() {
        backend.bulk_edit_headers(0, "User-Agent:tarnwick/v0.4.0\r\nAccept:*/*\r\n")
        compare(headers(), [["User-Agent", "tarnwick/v0.4.0", false], ["Accept", "*/*", false]])
        compare(tab().isModified, false)  // the same lines: new row ids are no content
        backend.bulk_edit_headers(0, "A: 1\n  // B :  two\n\n")
        compare(headers(), [["A", " 1", false], ["B", "  two", true]])
        compare(tab().isModified, true)
    }

    function test_body_type_switch_keeps_everything() {
        backend.set_request_body_text(0, "{\"a\": 1}")
        backend.set_request_body_file(0, "file:///tmp/body.bin")
        backend.set_request_body_type(0, BodyType.Form)
        compare(formReset.count, 1)
        compare(tab().bodyForm.columnCount(), 6)
        backend.add_form_field(0)
        backend.update_form_field_key(0, 0, "k")
        backend.set_request_body_type(0, BodyType.Text)
        compare(tab().bodyType, BodyType.Text)
        compare(tab().bodyForm.columnCount(), 4)
        compare(tab().bodyForm.headerData(3, Qt.Horizontal, 0), "")
        backend.set_request_body_type(0, BodyType.Form)
        // The text is not announced as it is typed (the editor holds it); read it afresh.
        compare(backend.tabs.data(backend.tabs.index(0, 0), TabRole.BodyText), "{\"a\": 1}")
        compare(tab().bodyBinaryPath, "/tmp/body.bin")
        compare(formRows.count, 1)
        compare(field(0).key, "k")
        compare(tab().bodyForm.headerData(3, Qt.Horizontal, 0), "Content Type")
        changed.clear()
        formReset.clear()
        backend.set_request_body_type(0, BodyType.Form)  // the current type: nothing happens
        compare(changed.count, 0)
        compare(formReset.count, 0)
    }

    function test_body_file_paths_data() {
        return [
            { tag: "file url", path: "file:///tmp/a.bin", stored: "/tmp/a.bin" },
            { tag: "plain path", path: "/tmp/a.bin", stored: "/tmp/a.bin" },
            { tag: "not the scheme", path: "File:///x", stored: "File:///x" },
            { tag: "hash sign", path: "file:///tmp/a%231.bin", stored: "/tmp/a#1.bin" },
            { tag: "percent sign", path: "file:///tmp/50%25.txt", stored: "/tmp/50%.txt" },
            { tag: "cleared", path: "", stored: "" },
        ]
    }
    function test_body_file_paths(data) {
        backend.set_request_body_file(0, data.path)
        compare(tab().bodyBinaryPath, data.stored)
        compare(tab().isModified, data.stored !== "")
    }

    function test_form_fields() {
        backend.set_request_body_type(0, BodyType.Form)
        backend.add_form_field(0)
        backend.add_form_field(0)
        backend.update_form_field_key(0, 0, "upload")
        backend.update_form_field_value(0, 0, "text")
        backend.update_form_field_content_type(0, 0, "image/png")
        backend.update_form_field_is_file(0, 0, true)
        backend.append_form_field_file(0, 0, "file:///tmp/a%231.png")
        backend.append_form_field_file(0, 0, "/tmp/b.png")
        compare(field(0).key, "upload")
        compare(field(0).value, "text")
        compare(field(0).contentType, "image/png")
        compare(field(0).isFile, true)
        compare(field(0).filePaths, ["/tmp/a#1.png", "/tmp/b.png"])
        compare(field(1).filePaths, [])
        backend.update_form_field_is_file(0, 0, false)  // value and paths stay
        compare(field(0).isFile, false)
        compare(field(0).filePaths, ["/tmp/a#1.png", "/tmp/b.png"])
        backend.update_form_field_is_file(0, 0, true)
        backend.remove_form_field_file(0, 0, 0)
        compare(field(0).filePaths, ["/tmp/b.png"])
        backend.remove_form_field(0, 0)
        compare(formRows.count, 1)
        compare(field(0).key, "")
    }

    function test_request_authorization_data() {
        return [
            { tag: "type", edit: () => backend.set_auth_type(0, AuthType.Token), read: () => tab().authType, value: AuthType.Token,
              undo: () => backend.set_auth_type(0, AuthType.InheritFromParent) },
            { tag: "user", edit: () => backend.set_auth_basic_username(0, " me "), read: () => tab().authBasicUsername, value: " me ", undo: () => backend.set_auth_basic_username(0, "") },
            { tag: "password", edit: () => backend.set_auth_basic_password(0, "pw"), read: () => tab().authBasicPassword, value: "pw", undo: () => backend.set_auth_basic_password(0, "") },
            { tag: "token", edit: () => backend.set_auth_bearer_token(0, "t"), read: () => tab().authBearerToken, value: "t", undo: () => backend.set_auth_bearer_token(0, "") },
            { tag: "prefix", edit: () => backend.set_auth_bearer_prefix(0, "Token"), read: () => tab().authBearerPrefix, value: "Token", undo: () => backend.set_auth_bearer_prefix(0, "") },
            { tag: "key name", edit: () => backend.set_auth_api_key_key(0, "X-Key"), read: () => tab().authApiKeyKey, value: "X-Key", undo: () => backend.set_auth_api_key_key(0, "") },
            { tag: "key value", edit: () => backend.set_auth_api_key_value(0, "v"), read: () => tab().authApiKeyValue, value: "v", undo: () => backend.set_auth_api_key_value(0, "") },
            { tag: "placement", edit: () => backend.set_auth_api_key_add_to(0, ApiKeyAddTo.QueryParam), read: () => tab().authApiKeyAddTo,
              value: ApiKeyAddTo.QueryParam, undo: () => backend.set_auth_api_key_add_to(0, ApiKeyAddTo.Header) },
        ]
    }
    function test_request_authorization(data) {
        data.edit()
        compare(data.read(), data.value)
        compare(tab().isModified, true)
        data.undo()
        compare(tab().isModified, false)
    }

    function test_effective_authorization_follows() {
        backend.set_auth_type(0, AuthType.ApiKey)
        backend.set_auth_api_key_key(0, "  X-Key ")
        backend.set_auth_api_key_add_to(0, ApiKeyAddTo.QueryParam)
        compare(tab().effectiveAuthType, AuthType.ApiKey)
        compare(tab().effectiveAuthApiKeyKey, "X-Key")
        compare(tab().effectiveAuthApiKeyAddTo, ApiKeyAddTo.QueryParam)
        backend.set_auth_type(0, AuthType.InheritFromParent)
        compare(tab().effectiveAuthType, AuthType.InheritFromParent)
        compare(tab().effectiveAuthApiKeyKey, "")
        changed.clear()
        backend.set_auth_type(0, AuthType.InheritFromParent)  // unchanged: nothing announced
        backend.set_auth_type(0, 7)  // not a type: refused
        compare(changed.count, 0)
        compare(tab().authType, AuthType.InheritFromParent)
    }
}
