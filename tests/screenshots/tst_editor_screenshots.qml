import QtQuick
import QtTest
import "qrc:///"
import Tarnwick.Models

// Screenshots of the request editor in both themes: each of its four pages (a header under an
// override warning, a JSON body, Basic authorization), a multipart form with files, and the
// three dialogs of the tab strip. Saved into the folder named by TARNWICK_SCREENSHOT_DIR.
TestCase {
    name: "EditorScreenshots"
    when: windowShown

    property var window: null
    property var area: null

    function init() { failOnWarning(/.*/) }
    function cleanup() {
        if (window)
            window.destroy()
        window = null
        backend.set_theme(0)
        Theme.isDark = true
    }

    function shoot(name) {
        waitForRendering(window.contentItem)
        wait(350)  // pop-up transitions
        verify(screenshots.save(window, name), name)
    }
    function openMain() {
        const component = Qt.createComponent("qrc:///main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        tryCompare(window, "visible", true)
        window.requestActivate()
        tryCompare(window, "active", true)
        area = window.mainArea
    }
    function child(name, parent) {
        const found = findChild(parent ? parent : area, name)
        verify(found, "no item named " + name)
        return found
    }
    function shownNamed(item, name) {
        if (item.objectName === name && item.visible)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = shownNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function rowNamed(model, name, parent) {
        for (let r = 0; r < model.rowCount(parent); ++r) {
            const index = model.index(r, 0, parent)
            if (model.data(index, TreeRole.Name) === name)
                return index
        }
        return null
    }

    // A collection with a folder and stored requests, an environment with a host, and three
    // tabs: a modified request, a POST request and the collection.
    function makeScene() {
        const root = backend.collections.index(-1, 0)
        backend.create_collection(root, "Shop API")
        const shop = rowNamed(backend.collections, "Shop API")
        backend.create_collection(shop, "Orders")
        backend.create_collection_request(shop)
        backend.create_collection(root, "Payments")
        backend.create_environment("Staging")
        backend.set_current_environment_index(backend.environments.rowCount() - 1)
        backend.close_all_request_tabs()

        backend.open_collection_tab(rowNamed(backend.collections, "Shop API"))
        backend.open_request_tab()
        backend.set_request_method(1, 1)
        backend.rename_request_tab(1, "Create order")
        backend.open_request_tab()
        backend.rename_request_tab(2, "List users")
        backend.set_request_url(2, "https://{{host}}/users/:id/posts/:post_id?page=2&limit=10&X-Key=abc")
        backend.update_path_param_value(2, 0, "42")
        backend.toggle_query_param(2, 1)
        backend.set_auth_type(2, AuthType.ApiKey)
        backend.set_auth_api_key_key(2, "X-Key")
        backend.set_auth_api_key_add_to(2, ApiKeyAddTo.QueryParam)
        area.tabbar.currentIndex = 2
    }
    function cleanScene() {
        backend.close_all_request_tabs()
        for (const name of ["Shop API", "Payments"]) {
            const index = rowNamed(backend.collections, name)
            if (index)
                backend.delete_collection(index)
        }
        while (backend.environments.rowCount() > 0)
            backend.delete_environment(0)
    }

    // A collection tab on its Authorization page, with the type chosen by the keyboard.
    function test_collection_tab() {
        for (const dark of [false, true]) {
            backend.set_theme(dark ? 1 : 0)
            openMain()
            backend.close_all_request_tabs()
            backend.create_collection(backend.collections.index(-1, 0), "Payments API")
            area.tabbar.currentIndex = backend.open_collection_tab(rowNamed(backend.collections, "Payments API"))
            tryVerify(() => findChild(area, "authTypeCombo") !== null)
            const combo = child("authTypeCombo")
            combo.forceActiveFocus()
            keyClick(Qt.Key_Down)
            shoot("collection-tab-" + (dark ? "dark" : "light") + ".png")
            backend.close_all_request_tabs()
            backend.delete_collection(rowNamed(backend.collections, "Payments API"))
            window.destroy()
            window = null
            wait(0)
        }
    }

    function test_editor() {
        for (const dark of [false, true]) {
            backend.set_theme(dark ? 1 : 0)
            openMain()
            compare(Theme.isDark, dark)
            const suffix = dark ? "dark" : "light"
            makeScene()

            backend.set_request_active_options_tab(2, RequestOptionsTab.Parameters)
            shoot("editor-parameters-" + suffix + ".png")

            backend.bulk_edit_headers(2, "Accept:application/json\nAuthorization:Bearer abc\n//X-Trace:1")
            backend.set_auth_type(2, AuthType.Basic)
            backend.set_auth_basic_username(2, "admin")
            backend.set_auth_basic_password(2, "{{password}}")
            backend.set_request_active_options_tab(2, RequestOptionsTab.Headers)
            waitForRendering(window.contentItem)
            let warning = null
            tryVerify(() => (warning = shownNamed(child("headers"), "overrideWarning")) !== null)
            mouseMove(warning, 8, 8)
            shoot("editor-headers-" + suffix + ".png")

            // The body text role is read when the editor is made (typing does not announce it).
            backend.set_request_body_text(2, '{\n    "name": "{{user}}",\n    "roles": ["admin", "dev"],\n    "active": true\n}')
            backend.set_request_body_type(2, BodyType.JSON)
            backend.set_request_active_options_tab(2, RequestOptionsTab.Body)
            shoot("editor-body-json-" + suffix + ".png")

            backend.set_request_body_type(2, BodyType.Form)
            backend.add_form_field(2)
            backend.update_form_field_key(2, 0, "avatar")
            backend.update_form_field_is_file(2, 0, true)
            backend.append_form_field_file(2, 0, "file:///home/me/avatar.png")
            backend.append_form_field_file(2, 0, "file:///home/me/notes.txt")
            backend.add_form_field(2)
            backend.update_form_field_key(2, 1, "title")
            backend.update_form_field_value(2, 1, "Holiday")
            shoot("editor-body-form-" + suffix + ".png")

            backend.set_request_active_options_tab(2, RequestOptionsTab.Authorization)
            shoot("editor-authorization-basic-" + suffix + ".png")

            // The dialogs.
            keySequence("Ctrl+R")
            tryVerify(() => child("renameDialog").opened)
            shoot("dialog-rename-" + suffix + ".png")
            child("renameDialog").close()

            area.onTabClose(2, true)
            tryVerify(() => child("unsavedDialog").opened)
            shoot("dialog-unsaved-" + suffix + ".png")
            child("unsavedDialog").close()

            area.tabbar.currentIndex = 1
            area.openSaveToCollection(1)
            const save = child("saveToCollectionDialog")
            tryVerify(() => save.opened)
            const tree = child("saveToCollectionTree")
            waitForRendering(window.contentItem)
            const rows = []
            for (let i = 0; i < tree.contentItem.children.length; ++i) {
                const o = tree.contentItem.children[i]
                if (o.name === "Shop API")
                    rows.push(o)
            }
            verify(rows.length > 0)
            mouseClick(rows[0])
            shoot("dialog-save-to-collection-" + suffix + ".png")
            save.close()

            cleanScene()
            window.destroy()
            window = null
            wait(0)
        }
    }
}
