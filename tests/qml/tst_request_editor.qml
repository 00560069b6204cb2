import QtQuick
import QtTest
import QtCore
import "qrc:/"
import Tarnwick.Models
import "Drawn.js" as Drawn

// The request editor of the real window: URL bar, path-parameter marks, method, Send and
// Cancel against a loopback server, bulk edit, override warnings, body kinds, form files and
// the authorization sections.
WindowTestCase {
    id: test
    name: "RequestEditor"

    function init() {
        resetWindow()
        click(child("newTabButton"))
        compare(bar.currentIndex, 0)
        tryVerify(() => child("urlField").activeFocus)
    }

    // Tests that need another window size set it; the next test starts at the usual one.
    function cleanup() {
        window.width = 1280
        window.height = 800
    }

    function page(name) { return child(name) }
    function showPage(index) {
        const labels = ["Parameters", "Body", "Authorization", "Headers"]
        const button = findAll(child("optionsBar"), (o) => o.text === labels[index] && o.hasOwnProperty("clicked"))[0]
        click(button)
        compare(role(0, TabRole.ActiveOptionsTab), index)
    }
    function typeText(text) {
        for (const c of text)
            keyClick(c === "\n" ? Qt.Key_Return : c)
    }
    function tableRows(model, roles) {
        const rows = []
        for (let r = 0; r < model.rowCount(); ++r)
            rows.push(roles.map((n) => model.data(model.index(r, 0), n)))
        return rows
    }
    function popupItem(popupOwner, text) {
        let found = []
        tryVerify(() => (found = findAll(popupOwner.popup.contentItem, (o) => o.text === text && o.visible)).length > 0,
                  1000, "no pop-up item " + text)
        return found[0]
    }
    function choose(combo, text) {
        click(combo)
        tryVerify(() => combo.popup.opened)
        click(popupItem(combo, text))
        tryVerify(() => !combo.popup.visible)
    }
    // Creates a file in the home folder and gives its URL, percent-encoded as a dialog gives it.
    function homeFile(name) {
        const url = StandardPaths.writableLocation(StandardPaths.HomeLocation) + "/" + encodeURIComponent(name)
        verify(testFiles.write(url, "content"))
        return url
    }
    function homePath(name) {
        return decodeURIComponent(StandardPaths.writableLocation(StandardPaths.HomeLocation).toString().substring(7)) + "/" + name
    }
    function cellWithText(root, text) {
        return findAll(root, (o) => o.hasOwnProperty("warning") && o.text === text)[0]
    }

    function test_typing_reaches_the_backend_per_keystroke() {
        const url = child("urlField")
        compare(url.placeholderText, "Enter URL or paste text")
        compare(url.maximumLength, 65536)  // room for a whole value: 64 KiB
        let typed = ""
        for (const c of "h:/a") {
            keyClick(c)
            typed += c
            compare(role(0, TabRole.Url), typed)
        }
        compare(url.text, "h:/a")
    }

    function test_path_ranges_data() {
        return [
            { tag: "two names, none after the query", url: "/users/:id/posts/:post_id?x=:y", ranges: [[7, 10], [17, 25]] },
            { tag: "port", url: "h:8080/a", ranges: [] },
            { tag: "colon before a question mark", url: "/a/:?b", ranges: [] },
            { tag: "colon before a dot", url: "/a/:.b", ranges: [] },
            { tag: "leading colon", url: ":a/:b-c_1#x/:z", ranges: [[3, 9]] },
        ]
    }
    function test_path_ranges(data) {
        backend.set_request_url(0, data.url)
        const url = child("urlField")
        compare(url.text, data.url)
        compare(url.pathParamRanges.map((r) => [r.start, r.end]), data.ranges)
        verify(url.pathParamRanges.every((r) => !r.hasValue))
    }

    function test_path_values() {
        const url = child("urlField")
        url.forceActiveFocus()
        typeText("/u/:id")
        compare(url.pathParamRanges.length, 1)
        verify(!url.pathParamRanges[0].hasValue)
        backend.update_path_param_value(0, 0, "  ")
        verify(!url.pathParamRanges[0].hasValue)
        backend.update_path_param_value(0, 0, "7")
        verify(url.pathParamRanges[0].hasValue)
        waitForRendering(window.contentItem)

        // The path table edits the value.
        const value = findAll(child("pathTable"), (o) => o.hasOwnProperty("warning") && o.placeholderText === "Value")[0]
        compare(value.text, "7")
        click(value)
        keyClick(Qt.Key_End)
        keyClick("8")
        compare(tableRows(role(0, TabRole.PathParams), [0, 1]), [["id", "78"]])
    }

    function test_method_combo() {
        const combo = child("methodCombo")
        verify(Qt.colorEqual(combo.textColor, Theme.methodColors["GET"]))
        choose(combo, "POST")
        compare(role(0, TabRole.Method), "POST")
        compare(combo.currentText, "POST")
        verify(Qt.colorEqual(combo.textColor, Theme.methodColors["POST"]))
        choose(combo, "OPTIONS")
        compare(role(0, TabRole.Method), "OPTIONS")
        verify(Qt.colorEqual(combo.textColor, Theme.colors.text.info._default))
        // Another tab shows its own method.
        click(child("newTabButton"))
        compare(combo.currentText, "GET")
    }

    SignalSpy { id: sendClicks; signalName: "clicked" }
    SignalSpy { id: urlEnters; signalName: "accepted" }

    function test_send_cancel_and_enter() {
        const url = child("urlField")
        const send = child("sendButton")
        const before = loopback.requestCount()
        // Without a URL the click and Enter arrive and start nothing: a send would leave
        // Initial at once, before any transfer.
        verify(send.disabled)
        sendClicks.target = send
        sendClicks.clear()
        urlEnters.target = url
        urlEnters.clear()
        click(send)
        compare(sendClicks.count, 1)
        url.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(urlEnters.count, 1)
        compare(role(0, TabRole.Status), RequestStatus.Initial)

        loopback.delay("/slow", 3000)
        url.forceActiveFocus()
        typeText(loopback.url("/slow"))
        verify(!send.disabled)
        keyClick(Qt.Key_Return)
        verify(loopback.waitForRequests(before + 1, 5000))
        compare(role(0, TabRole.Status), RequestStatus.Running)
        compare(send.text, "Cancel")
        compare(send.variant, TarnButton.SecondaryColored)

        // Emptied while running: still "Cancel", and a click cancels.
        url.selectAll()
        keyClick(Qt.Key_Backspace)
        compare(role(0, TabRole.Url), "")
        compare(send.text, "Cancel")
        verify(!send.disabled)
        click(send)
        tryVerify(() => role(0, TabRole.Status) !== RequestStatus.Running)
        compare(send.text, "Send")
        verify(send.disabled)

        url.forceActiveFocus()
        typeText(loopback.url("/echo"))
        click(send)
        tryCompare(test, "statusNow", RequestStatus.Success, 5000)
        compare(loopback.requestCount(), before + 2)
    }
    readonly property int statusNow: area && area.currentTab ? area.currentTab.status : -1

    function test_bulk_edit() {
        const query = page("queryParameters")
        const check = child("bulkEditCheck", query)
        const bulk = child("bulkText", query)
        verify(!query.isBulkEdit)
        click(check)
        verify(query.isBulkEdit)
        tryCompare(bulk, "visible", true)
        compare(bulk.text, "")

        // A URL edit rebuilds the bulk text from the new table.
        const url = child("urlField")
        url.forceActiveFocus()
        typeText("http://h?q=1")
        compare(bulk.text, "q:1")

        // Editing the bulk text replaces the table and leaves the text as typed.
        mouseClick(bulk.textArea)
        keyClick(Qt.Key_End)
        typeText("\n//z:9")
        compare(tableRows(role(0, TabRole.QueryParams), [0, 1, 2]), [["q", "1", false], ["z", "9", true]])
        compare(bulk.text, "q:1\n//z:9")

        // "Add New" in bulk mode rebuilds the text.
        click(child("addNewButton", query))
        compare(bulk.text, "q:1\n//z:9\n:")

        // Toggling on writes disabled rows with "//" and keeps values untrimmed. The table
        // shown again is placed below the check box only by the next frame's layout; until
        // then it may still lie over the check box and take the next click.
        click(check)
        nextFrame()
        backend.bulk_edit_query_params(0, "//a:1\nb:")
        click(check)
        compare(bulk.text, "//a:1\nb:")

        // The mode carries over to another request tab, whose own table is shown.
        click(child("newTabButton"))
        verify(query.isBulkEdit)
        compare(bulk.text, "")
        click(check)
        verify(!query.isBulkEdit)
    }

    function test_override_warnings_data() {
        const header = (name) => "This header will be overridden by the generated " + name + " header due to the current authorization settings"
        return [
            { tag: "token, Authorization header", auth: [AuthType.Token], page: "headers", rows: "Authorization:x", key: "Authorization", warning: header("Authorization") },
            { tag: "basic, header in lower case", auth: [AuthType.Basic], page: "headers", rows: "authorization:x", key: "authorization", warning: header("Authorization") },
            { tag: "api key header, other case and a blank", auth: [AuthType.ApiKey, " X-Key", ApiKeyAddTo.Header], page: "headers", rows: "x-key :v", key: "x-key ", warning: header("X-Key") },
            { tag: "disabled header", auth: [AuthType.Token], page: "headers", rows: "//Authorization:x", key: "Authorization", warning: "" },
            { tag: "api key in query, not in headers", auth: [AuthType.ApiKey, "X-Key", ApiKeyAddTo.QueryParam], page: "headers", rows: "X-Key:v", key: "X-Key", warning: "" },
            { tag: "query, exact name", auth: [AuthType.ApiKey, "X-Key", ApiKeyAddTo.QueryParam], page: "queryParameters", rows: "X-Key:v", key: "X-Key",
              warning: "This query parameter will be overridden by the generated X-Key parameter due to the current authorization settings" },
            { tag: "query, other case", auth: [AuthType.ApiKey, "X-Key", ApiKeyAddTo.QueryParam], page: "queryParameters", rows: "x-key:v", key: "x-key", warning: "" },
            { tag: "query under basic", auth: [AuthType.Basic], page: "queryParameters", rows: "Authorization:v", key: "Authorization", warning: "" },
        ]
    }
    function test_override_warnings(data) {
        backend.set_auth_type(0, data.auth[0])
        if (data.auth.length > 1) {
            backend.set_auth_api_key_key(0, data.auth[1])
            backend.set_auth_api_key_add_to(0, data.auth[2])
        }
        const disabled = data.rows.startsWith("//")
        if (data.page === "headers") {
            showPage(RequestOptionsTab.Headers)
            backend.bulk_edit_headers(0, (disabled ? "//" : "") + "k:v")
            backend.update_header_key(0, 0, data.key)
        } else {
            backend.bulk_edit_query_params(0, (disabled ? "//" : "") + "k:v")
            backend.update_query_param_key(0, 0, data.key)
        }
        waitForRendering(window.contentItem)
        const cell = cellWithText(page(data.page), data.key)
        verify(cell, "no key cell " + data.key)
        compare(cell.warning, data.warning)
        compare(child("overrideWarning", cell).visible, data.warning !== "")
    }

    function test_body_kinds_and_send_key() {
        showPage(RequestOptionsTab.Body)
        const body = page("body")
        const radio = (text) => findAll(body, (o) => o.text === text && o.hasOwnProperty("checked"))[0]
        verify(radio("None").checked)
        verify(findAll(body, (o) => o.text === "This request does not have a body" && o.visible).length === 1)

        click(radio("JSON"))
        compare(role(0, TabRole.BodyType), BodyType.JSON)
        verify(radio("JSON").checked && !radio("None").checked)
        const editor = child("bodyText", body)
        mouseClick(editor.textArea)
        typeText("{}")
        compare(role(0, TabRole.BodyText), "{}")

        // Control+Enter in the editor does nothing without a URL (a send would leave Initial at
        // once), then sends.
        verify(editor.textArea.activeFocus)
        keySequence("Ctrl+Return")
        compare(role(0, TabRole.Status), RequestStatus.Initial)
        const before = loopback.requestCount()
        backend.set_request_url(0, loopback.url("/body"))
        mouseClick(editor.textArea)
        keySequence("Ctrl+Return")
        verify(loopback.waitForRequests(before + 1, 5000))
        tryCompare(test, "statusNow", RequestStatus.Success, 5000)

        // The same editor stays between text kinds; another kind and back shows the stored text.
        click(radio("XML"))
        compare(child("bodyText", body), editor)
        compare(editor.text, "{}")
        click(radio("None"))
        click(radio("Text"))
        compare(child("bodyText", body).text, "{}")
        mouseClick(child("bodyText", body).textArea)
        keyClick(Qt.Key_End)
        typeText("!")
        compare(role(0, TabRole.BodyText), "{}!")
    }

    // Each kind of edit of the body text reaches the backend: typed keys, paste(), cut, undo
    // and redo, a selection replaced, in a long text with characters beyond ASCII.
    function test_body_edits_reach_the_backend() {
        showPage(RequestOptionsTab.Body)
        backend.set_request_body_type(0, BodyType.Text)
        waitForRendering(window.contentItem)
        const radio = (text) => findAll(page("body"), (o) => o.text === text && o.hasOwnProperty("checked"))[0]
        const area = child("bodyText", page("body")).textArea
        const stored = () => role(0, TabRole.BodyText)
        mouseClick(area)
        typeText("{\"e\": 1}")
        compare(stored(), "{\"e\": 1}")
        const longText = Array.from({ length: 3000 }, (_, i) => "\"k" + i + "\": \"€😀" + i + "\",").join("\n")
        backend.set_request_body_text(0, longText)
        // Stored text shown afresh, as when the request is opened.
        click(radio("None"))
        click(radio("Text"))
        const shown = child("bodyText", page("body")).textArea
        compare(shown.text, longText)
        const edits = [
            { tag: "typed at the end", run: () => { shown.cursorPosition = shown.length; typeText("xy") } },
            { tag: "typed in the middle", run: () => { shown.cursorPosition = 5000; typeText("ab"); keyClick(Qt.Key_Backspace) } },
            { tag: "pasted", run: () => { shown.select(10, 400); shown.copy(); shown.cursorPosition = 20; shown.paste() } },
            { tag: "cut", run: () => { shown.select(100, 3000); shown.cut() } },
            { tag: "undone", run: () => shown.undo() },
            { tag: "redone", run: () => shown.redo() },
            { tag: "all replaced", run: () => { shown.selectAll(); keyClick("z") } },
            { tag: "pasted over all", run: () => { shown.selectAll(); shown.paste() } },
        ]
        for (const edit of edits) {
            edit.run()
            compare(stored(), shown.text, edit.tag)
        }
        verify(stored().length > 300)
    }

    // A stored body with CR LF line ends: each edit lands where it was made.
    function test_body_with_crlf_line_ends() {
        showPage(RequestOptionsTab.Body)
        backend.set_request_body_type(0, BodyType.Text)
        backend.set_request_body_text(0, "{\r\n  \"a\": 1\r\n}")
        const radio = (text) => findAll(page("body"), (o) => o.text === text && o.hasOwnProperty("checked"))[0]
        click(radio("None"))
        click(radio("Text"))
        mouseClick(child("bodyText", page("body")).textArea)
        keySequence(StandardKey.MoveToEndOfDocument)
        typeText("!")
        compare(role(0, TabRole.BodyText), "{\r\n  \"a\": 1\r\n}!")
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_End)
        typeText(",")
        compare(role(0, TabRole.BodyText), "{\r\n  \"a\": 1,\r\n}!")
    }

    function test_form_files_and_url_encoded() {
        showPage(RequestOptionsTab.Body)
        const body = page("body")
        const radio = (text) => findAll(body, (o) => o.text === text && o.hasOwnProperty("checked"))[0]
        click(radio("multipart/form-data"))
        compare(role(0, TabRole.BodyType), BodyType.Form)
        const form = role(0, TabRole.BodyForm)
        const before = form.rowCount()
        click(child("addFieldButton", body))
        compare(form.rowCount(), before + 1)
        const row = before
        let table = child("formTable", body)
        compare(table.columns, 6)
        waitForRendering(window.contentItem)

        const typeCombo = findAll(table, (o) => o.objectName === "formTypeCombo")[row]
        choose(typeCombo, "File")
        compare(form.data(form.index(row, 0), FormFieldRole.IsFile), true)
        // Another request and back: the combo follows the stored kind.
        click(child("newTabButton"))
        click(tab(0))
        showPage(RequestOptionsTab.Body)
        waitForRendering(window.contentItem)
        table = child("formTable", body)
        compare(findAll(table, (o) => o.objectName === "formTypeCombo")[row].currentText, "File")
        waitForRendering(window.contentItem)
        verify(child("uploadFileButton", table).visible)

        backend.append_form_field_file(0, row, "file:///a/b.txt")
        backend.append_form_field_file(0, row, "file:///x/d%5Ce.bin")
        waitForRendering(window.contentItem)
        const chip = child("fileChipText", table)
        compare(chip.text, "2 files")
        click(child("fileCell", table))
        const popup = child("fileCell", table).popup
        tryVerify(() => popup.opened)
        compare(findAll(popup.contentItem, (o) => o.text === "b.txt").length, 1)
        compare(findAll(popup.contentItem, (o) => o.text === "e.bin").length, 1)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !popup.visible)

        // The dialog's URL text reaches the backend as it is; the backend decodes it.
        const dialog = child("formFileDialog", body)
        dialog.fieldRow = row
        dialog.selectedFile = homeFile("x#1 y.json")
        dialog.accepted()
        compare(form.data(form.index(row, 0), FormFieldRole.FilePaths), ["/a/b.txt", "/x/d\\e.bin", homePath("x#1 y.json")])
        compare(chip.text, "3 files")

        // url-encoded keeps the rows, drops the two multipart columns and shows values on file rows.
        click(radio("x-www-form-urlencoded"))
        compare(role(0, TabRole.BodyType), BodyType.X_WWW_Form_Urlencoded)
        compare(table.columns, 4)
        waitForRendering(window.contentItem)
        compare(form.data(form.index(row, 0), FormFieldRole.FilePaths).length, 3)
        compare(findAll(table, (o) => o.objectName === "fileCell").length, 0)
        verify(findAll(table, (o) => o.hasOwnProperty("warning") && o.placeholderText === "Value").length >= row + 1)
        compare(findAll(table, (o) => o.hasOwnProperty("warning") && o.placeholderText === "Auto").length, 0)
    }

    function test_file_body() {
        showPage(RequestOptionsTab.Body)
        const body = page("body")
        click(findAll(body, (o) => o.text === "File" && o.hasOwnProperty("checked"))[0])
        compare(role(0, TabRole.BodyType), BodyType.File)
        const path = child("bodyFilePath", body)
        compare(path.text, "No file selected")
        verify(!child("bodyFileClear", body).visible)
        const dialog = child("bodyFileDialog", body)
        dialog.selectedFile = homeFile("b #2.bin")
        dialog.accepted()
        compare(role(0, TabRole.BodyBinaryPath), homePath("b #2.bin"))
        compare(path.text, homePath("b #2.bin"))
        click(child("bodyFileClear", body))
        compare(role(0, TabRole.BodyBinaryPath), "")
        compare(path.text, "No file selected")
    }

    function test_authorization_sections() {
        showPage(RequestOptionsTab.Authorization)
        const auth = page("authorization")
        const combo = child("authTypeCombo", auth)
        compare(combo.currentText, "Inherit from parent")
        verify(findAll(auth, (o) => typeof o.text === "string" && o.text.startsWith("Inherit from parent is selected.") && o.visible).length === 1)

        choose(combo, "Basic")
        compare(role(0, TabRole.AuthType), AuthType.Basic)
        verify(child("basicSection", auth).visible)
        click(child("usernameField", auth))
        typeText("me")
        compare(role(0, TabRole.AuthBasicUsername), "me")
        const password = child("passwordField", auth)
        compare(password.echoMode, TextInput.Password)
        click(password)
        typeText("{{secret}}")
        compare(role(0, TabRole.AuthBasicPassword), "{{secret}}")
        compare(password.variableRanges.length, 0)

        choose(combo, "Prefixed Token")
        verify(!child("basicSection", auth).visible)
        const token = child("tokenSection", auth)
        verify(token.visible)
        compare(findAll(token, (o) => o.text === "\"Bearer\" prefix will be used when no prefix is specified.").length, 1)
        click(child("tokenField", auth))
        typeText("t0")
        compare(role(0, TabRole.AuthBearerToken), "t0")

        choose(combo, "API Key")
        verify(child("apiKeySection", auth).visible)
        click(child("apiKeyKeyField", auth))
        typeText("k")
        compare(role(0, TabRole.AuthApiKeyKey), "k")
        choose(child("apiKeyAddToCombo", auth), "Query Param")
        compare(role(0, TabRole.AuthApiKeyAddTo), ApiKeyAddTo.QueryParam)
        compare(role(0, TabRole.EffectiveAuthType), AuthType.ApiKey)
    }

    // A header key is edited in place: the field keeps the focus while typing, and the common
    // header names are offered.
    function test_header_key_cell() {
        showPage(RequestOptionsTab.Headers)
        const headers = page("headers")
        const before = role(0, TabRole.Headers).rowCount()
        click(child("addNewButton", headers))
        compare(role(0, TabRole.Headers).rowCount(), before + 1)
        waitForRendering(window.contentItem)
        const keys = findAll(child("table", headers), (o) => o.hasOwnProperty("warning") && o.placeholderText === "Key" && o.text === "")
        verify(keys.length > 0)
        click(keys[0])
        verify(keys[0].editing && keys[0].field.activeFocus)
        typeText("x-req")
        compare(role(0, TabRole.Headers).data(role(0, TabRole.Headers).index(before, 0), ParamRole.Key), "x-req")
        verify(keys[0].field.activeFocus)
        tryVerify(() => keys[0].field.filteredSuggestions.length === 1)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(role(0, TabRole.Headers).data(role(0, TabRole.Headers).index(before, 0), ParamRole.Key), "X-Requested-With")

        // Leaving the cell puts its plain drawing back.
        child("urlField").forceActiveFocus()
        tryVerify(() => !keys[0].editing)
        compare(keys[0].text, "X-Requested-With")
    }

    // Whether the whole item is drawn inside the request area (which the response area covers below).
    function wholeInRequestArea(item) {
        const whole = Drawn.windowRect(item), area = Drawn.windowRect(findAll(child("requestTab"), (o) => o.objectName === "requestArea")[0])
        return Drawn.whollyDrawn(item) && whole.y >= area.y && whole.y + whole.height <= area.y + area.height - 24 + 0.5
    }

    // Each editor table is as tall as its rows (up to its cap) as soon as they change, every
    // row is drawn, "Add New" stays clear of the table, and the request area makes room for
    // it all. Each case starts the way a user does: by typing a URL.
    function test_tables_follow_their_rows_data() {
        const fourQueries = "http://127.0.0.1:1/echo?a=1&b=2&c=3&d=4"
        return [
            { tag: "query parameters typed into the URL", typed: fourQueries,
              page: RequestOptionsTab.Parameters, table: "table", owner: "queryParameters", rows: 4, cap: 300 },
            { tag: "path parameters typed over a URL with queries", typed: [fourQueries, "http://127.0.0.1:1/a/:p1/b/:p2"],
              page: RequestOptionsTab.Parameters, table: "pathTable", owner: "queryParameters", rows: 2, cap: 180 },
            { tag: "eight query parameters, capped", typed: "h?a=1&b=2&c=3&d=4&e=5&f=6&g=7&h=8",
              page: RequestOptionsTab.Parameters, table: "table", owner: "queryParameters", rows: 8, cap: 300 },
            { tag: "query parameters typed while another page shows", typed: "h?a=1&b=2&c=3", typedOn: RequestOptionsTab.Headers,
              page: RequestOptionsTab.Parameters, table: "table", owner: "queryParameters", rows: 3, cap: 300 },
            { tag: "three new headers", typed: fourQueries, adds: 3, button: "addNewButton",
              page: RequestOptionsTab.Headers, table: "table", owner: "headers", rows: 5, cap: 300 },
            { tag: "three new form fields", typed: fourQueries, adds: 3, button: "addFieldButton", bodyKind: "multipart/form-data",
              page: RequestOptionsTab.Body, table: "formTable", owner: "body", rows: 3, cap: 300 },
        ]
    }
    function test_tables_follow_their_rows(data) {
        // Tall enough for the request area to show the longest page whole.
        window.height = 900
        if (data.typedOn !== undefined)
            showPage(data.typedOn)
        child("urlField").forceActiveFocus()
        for (const url of [].concat(data.typed)) {
            keySequence(StandardKey.SelectAll)
            typeText(url)
        }
        if (data.page !== RequestOptionsTab.Parameters || data.typedOn !== undefined)
            showPage(data.page)
        const owner = page(data.owner)
        if (data.bodyKind)
            click(findAll(owner, (o) => o.text === data.bodyKind && o.hasOwnProperty("checked"))[0])
        for (let i = 0; i < (data.adds ?? 0); ++i)
            click(child(data.button, owner))
        const table = child(data.table, owner)
        const rowItem = (r) => table.itemAtIndex ? table.itemAtIndex(r) : table.itemAtCell(Qt.point(1, r))
        // The next frame shows the new height: no resize, no page shown again.
        nextFrame()
        compare(table.height, Math.min(data.rows * 39 + 1, data.cap))
        const shownRows = Math.min(data.rows, Math.floor((data.cap - 1) / 39))
        for (let r = 0; r < shownRows; ++r) {
            tryVerify(() => rowItem(r) !== null, 5000, "row " + r + " not made")
            const item = rowItem(r)
            verify(wholeInRequestArea(item), "row " + r + " not wholly drawn")
        }
        const add = child(data.button ?? "addNewButton", owner)
        const a = Drawn.windowRect(add), t = Drawn.windowRect(table)
        verify(a.y >= t.y + t.height || a.y + a.height <= t.y, "Add New overlaps the table")
        verify(wholeInRequestArea(add), "Add New outside the request area")
        // The response area below, left with less room, keeps its pages below the handle.
        const response = child("responseArea")
        const invitation = Drawn.drawnRect(findAll(response, (o) => o.text === "{}")[0].parent)
        verify(invitation.height === 0 || invitation.y >= Drawn.windowRect(response).y, "the response area draws over the request area")
    }

    // Drags the split handle from one height in the request tab to another.
    function dragHandle(from, to) {
        const tabView = child("requestTab")
        mousePress(tabView, tabView.width / 2, from)
        for (let i = 1; i <= 10; ++i)
            mouseMove(tabView, tabView.width / 2, from + (to - from) * i / 10)
        mouseRelease(tabView, tabView.width / 2, to)
        nextFrame()
    }

    // At the window's first size a long table leaves the response area its room: the request
    // area is as tall as the page shown, up to what the response area keeps; the handle makes
    // it shorter than its content, and the page then scrolls inside it.
    function test_long_table_leaves_the_response_its_room_data() {
        return [
            { tag: "12 query parameters", page: RequestOptionsTab.Parameters, owner: "queryParameters" },
            { tag: "12 headers", page: RequestOptionsTab.Headers, owner: "headers" },
        ]
    }
    function test_long_table_leaves_the_response_its_room(data) {
        window.height = 720
        const pairs = []
        for (let i = 1; i <= 12; ++i)
            pairs.push("k" + i + "=" + i)
        if (data.page === RequestOptionsTab.Parameters) {
            child("urlField").forceActiveFocus()
            typeText("http://127.0.0.1:1/a?" + pairs.join("&"))
        } else {
            showPage(data.page)
            backend.bulk_edit_headers(0, pairs.join("\n").replace(/=/g, ":"))
        }
        const owner = page(data.owner)
        const table = child("table", owner)
        tryCompare(table, "count", 12)
        nextFrame()
        const tabView = child("requestTab"), request = child("requestArea"), response = child("responseArea")

        // The response area is drawn whole inside the window, at least 180 px tall.
        const shown = Drawn.drawnRect(response)
        verify(shown.height >= 180, "the response area is " + shown.height + " px tall")
        verify(Drawn.whollyDrawn(response), "the response area is cut")
        verify(Drawn.whollyDrawn(findAll(response, (o) => o.text === "Send a request to get a response")[0]))
        // The page is taller than the room left: the request area holds its top part.
        const scroll = child("pageScroll")
        verify(scroll.contentHeight > scroll.height, "the page fits: " + scroll.contentHeight)
        const longHeight = request.height

        // A short page: the request area follows its height (from half the height up).
        showPage(RequestOptionsTab.Authorization)
        nextFrame()
        const auth = page("authorization")
        const authBottom = Drawn.windowRect(auth).y + auth.height + 24 - Drawn.windowRect(request).y
        verify(authBottom < longHeight)
        fuzzyCompare(request.height, Math.max(tabView.height / 2, authBottom), 1)
        verify(Drawn.whollyDrawn(auth))
        showPage(data.page)
        nextFrame()
        compare(request.height, longHeight)

        // The handle, dragged up as far as it goes, leaves the URL row, the options bar and a
        // little of the page; the response area takes the rest.
        const drag = dragHandle
        const start = request.height
        drag(start, 0)
        verify(request.height < start - 100, "the handle left the request area " + request.height + " px")
        verify(Drawn.whollyDrawn(child("urlField")) && Drawn.whollyDrawn(child("optionsBar")))
        verify(Drawn.drawnRect(scroll).height >= 40, "no page left: " + Drawn.drawnRect(scroll).height)
        fuzzyCompare(response.height, tabView.height - request.height - 1, 1)

        // Dragged down to 300 px, still shorter than the page: the wheel over the page scrolls
        // it, and the table inside it, to the last row and "Add New".
        drag(request.height, 300)
        compare(request.height, 300)
        verify(scroll.contentHeight > scroll.height)
        const inRequestArea = (item) => {
            const r = Drawn.windowRect(item), area = Drawn.drawnRect(request)
            return Drawn.whollyDrawn(item) && r.y >= area.y && r.y + r.height <= area.y + area.height
        }
        const add = child("addNewButton", owner)
        let last = null
        for (let turn = 0; turn < 60 && !(last && inRequestArea(last) && inRequestArea(add)); ++turn) {
            mouseWheel(scroll, 60, 8, 0, -120)
            nextFrame()
            last = table.itemAtIndex(11)
        }
        verify(last && inRequestArea(last), "the last row is out of reach")
        verify(inRequestArea(add), "Add New is out of reach")
        compare(findAll(last, (o) => o.hasOwnProperty("warning") && o.placeholderText === "Key")[0].text, "k12")

        // The height chosen with the handle holds while the page grows and another page shows.
        click(add)
        tryCompare(table, "count", 13)
        nextFrame()
        compare(request.height, 300)
        showPage(RequestOptionsTab.Authorization)
        nextFrame()
        compare(request.height, 300)
    }

    // With the page scrolling in a short request area, Tab and Shift+Tab through the long
    // table: every field that takes the focus is drawn whole in the visible part of the page
    // (and of the table), and moving within a row that is in view moves nothing.
    function test_tab_shows_the_focused_field_data() {
        return test_long_table_leaves_the_response_its_room_data()
    }
    function test_tab_shows_the_focused_field(data) {
        window.height = 720
        const lines = Array.from({ length: 12 }, (_, i) => "k" + (i + 1) + ":" + (i + 1)).join("\n")
        showPage(data.page)
        if (data.owner === "headers")
            backend.bulk_edit_headers(0, lines)
        else
            backend.bulk_edit_query_params(0, lines)
        const owner = page(data.owner)
        const table = child("table", owner)
        tryCompare(table, "count", 12)
        nextFrame()
        dragHandle(child("requestArea").height, 300)
        const scroll = child("pageScroll")
        verify(scroll.contentHeight > scroll.height + 100, "the page fits: " + scroll.contentHeight)
        const check = child("bulkEditCheck", owner), add = child("addNewButton", owner)
        const inView = (item) => {
            const r = Drawn.windowRect(item), port = Drawn.drawnRect(scroll)
            return Drawn.whollyDrawn(item) && r.y >= port.y && r.y + r.height <= port.y + port.height
        }
        const tableRowOf = (item) => {
            for (let p = item; p; p = p.parent)
                if (p.parent === table.contentItem)
                    return p
            return null
        }
        // Down with Tab from "Bulk edit" to "Add New": every cell of the 12 rows (box, key, value,
        // remove).
        check.forceActiveFocus()
        verify(inView(check))
        let lowest = 0, rowsReached = 0
        for (let turn = 0; turn < 80 && !add.activeFocus; ++turn) {
            const before = window.activeFocusItem, beforeRow = tableRowOf(before)
            const pageY = scroll.contentY, tableY = table.contentY
            keyClick(Qt.Key_Tab)
            // A cell's editing field goes when the focus leaves it: only compared, not read.
            const item = window.activeFocusItem
            verify(item !== before, "the focus stays where it was")
            tryVerify(() => inView(item), 1000, "the focused " + item + " is not in view: " + JSON.stringify(Drawn.drawnRect(item)))
            if (beforeRow && beforeRow === tableRowOf(item)) {
                compare(scroll.contentY, pageY, "the page moved within a row")
                compare(table.contentY, tableY, "the table moved within a row")
            }
            if (tableRowOf(item))
                ++rowsReached
            lowest = Math.max(lowest, scroll.contentY)
        }
        verify(add.activeFocus, "the focus never reached Add New")
        verify(lowest > 0, "the page never scrolled")
        verify(table.contentY > 0, "the table never scrolled")
        compare(rowsReached, 12 * 4)
        // Back up with Shift+Tab through every cell to "Bulk edit" at the top: a text
        // cell's field hands the focus on to the item before its cell, not back to the cell.
        let rowsBack = 0
        for (let turn = 0; turn < 80 && !check.activeFocus; ++turn) {
            const before = window.activeFocusItem
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            const item = window.activeFocusItem
            verify(item !== before, "Shift+Tab leaves the focus on " + item)
            tryVerify(() => inView(item), 1000, "the focused " + item + " is not in view: " + JSON.stringify(Drawn.drawnRect(item)))
            if (tableRowOf(item))
                ++rowsBack
        }
        verify(check.activeFocus, "Shift+Tab never reached Bulk edit")
        compare(rowsBack, 12 * 4)
        verify(table.contentY <= table.originY + 0.5)
        tryVerify(() => inView(check), 1000, "Bulk edit is not in view")
    }

    // A body text area taller than the room the page has, reached with Tab from the kinds above
    // it, fills that room; Shift+Tab shows the kind again.
    function test_tab_into_a_tall_body_fills_the_page() {
        window.height = 720
        backend.set_request_body_type(0, BodyType.JSON)
        backend.set_request_body_text(0, Array.from({ length: 40 }, (_, i) => "\"line" + i + "\": " + i).join(",\n"))
        showPage(RequestOptionsTab.Body)
        nextFrame()
        dragHandle(child("requestArea").height, 300)
        const scroll = child("pageScroll"), body = page("body")
        const bodyText = child("bodyText", body)
        const fileKind = findAll(body, (o) => o.text === "File" && o.hasOwnProperty("checked"))[0]
        fileKind.forceActiveFocus()
        nextFrame()
        const port = Drawn.drawnRect(scroll), bleed = scroll.bleed
        verify(Drawn.windowRect(bodyText).y > port.y + bleed, "the body starts in view")
        verify(Drawn.windowRect(bodyText).y < port.y + port.height, "the body is out of view")
        keyClick(Qt.Key_Tab)
        let inBody = false
        for (let p = window.activeFocusItem; p; p = p.parent)
            inBody = inBody || p === bodyText
        verify(inBody, "the focus went to " + window.activeFocusItem)
        // The text area's own scroll stays at its first line.
        const inner = window.activeFocusItem.parent.parent
        compare(inner.contentY, -inner.topMargin)
        tryVerify(() => {
            const r = Drawn.windowRect(bodyText)
            return r.y <= port.y + bleed + 0.5 && r.y + r.height >= port.y + port.height - bleed - 0.5
        }, 1000, "the body does not fill the page's room: " + JSON.stringify(Drawn.windowRect(bodyText)))
        // Typing line after line, and the cursor sent back to the start, stay in view of the
        // page: the text area's own scroll follows the cursor, and the page follows it there.
        const editor = window.activeFocusItem
        const cursorShown = () => {
            const c = editor.cursorRectangle
            const r = editor.mapToItem(null, c.x, c.y, 1, c.height)
            return r.y >= port.y && r.y + r.height <= port.y + port.height
        }
        for (let line = 0; line < 16; ++line) {
            typeText("\"more" + line + "\": 1,\n")
            tryVerify(cursorShown, 1000, "the cursor is out of view on line " + line)
        }
        keyClick(Qt.Key_Home, Qt.ControlModifier)
        tryVerify(() => editor.cursorPosition === 0)
        tryVerify(cursorShown, 1000, "the cursor at the start is out of view")
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(fileKind.activeFocus)
        tryVerify(() => Drawn.whollyDrawn(fileKind), 1000, "the File kind is not in view")
    }

    // Over a text taller than its room, in a page taller than the request area, the wheel
    // scrolls the text to its first or last line and then moves the page, as it does over a
    // table at its ends. The page shown again after another one shows its top, with the row
    // above the text in view, although the cursor stays at the end of the text.
    function test_wheel_past_a_text_moves_the_page_data() {
        return [
            { tag: "body typed at the window's first split", page: RequestOptionsTab.Body, other: RequestOptionsTab.Parameters,
              owner: "body", editor: "bodyText", line: (i) => "\"k" + i + "\": " + i + ",\n" },
            { tag: "bulk query text typed in a dragged split", page: RequestOptionsTab.Parameters, other: RequestOptionsTab.Headers,
              owner: "queryParameters", editor: "bulkText", split: 300, line: (i) => "k" + i + ":" + i + "\n" },
            { tag: "bulk header text typed in a dragged split", page: RequestOptionsTab.Headers, other: RequestOptionsTab.Authorization,
              owner: "headers", editor: "bulkText", split: 300, line: (i) => "k" + i + ":" + i + "\n" },
        ]
    }
    function test_wheel_past_a_text_moves_the_page(data) {
        window.height = 720
        showPage(data.page)
        const owner = page(data.owner)
        // What the text pushes out of view at the page's top: the body kinds or "Bulk edit".
        let top
        if (data.page === RequestOptionsTab.Body) {
            top = findAll(owner, (o) => o.text === "None" && o.hasOwnProperty("checked"))[0]
            click(findAll(owner, (o) => o.text === "JSON" && o.hasOwnProperty("checked"))[0])
        } else {
            top = child("bulkEditCheck", owner)
            click(top)
        }
        nextFrame()
        if (data.split)
            dragHandle(child("requestArea").height, data.split)
        const editor = child(data.editor, owner), text = editor.flickable
        mouseClick(editor.textArea)
        for (let i = 1; i <= 30; ++i)
            typeText(data.line(i))
        const scroll = child("pageScroll")
        const inPage = (item) => {
            const r = Drawn.windowRect(item), port = Drawn.drawnRect(scroll)
            return Drawn.whollyDrawn(item) && r.y >= port.y - 0.5 && r.y + r.height <= port.y + port.height + 0.5
        }
        tryVerify(() => !inPage(top), 1000, "the typed text left the top of the page in view")
        const atFirstLine = () => text.contentY <= text.originY - text.topMargin + 0.5
        const atLastLine = () => text.contentY >= text.originY + text.contentHeight - text.height + text.bottomMargin - 0.5
        const pageAtEnd = () => scroll.contentY >= scroll.originY + scroll.contentHeight - scroll.height - 0.5
        // Turns the wheel over the middle of the part of the text in view until `done`.
        const wheel = (delta, done) => {
            for (let turn = 0; turn < 40 && !done(); ++turn) {
                const r = Drawn.drawnRect(editor)
                verify(r.height > 0, "the text is out of view")
                const p = editor.mapFromItem(null, r.x + r.width / 2, r.y + r.height / 2)
                mouseWheel(editor, p.x, p.y, 0, delta)
                nextFrame()
            }
        }
        wheel(-120, () => atLastLine() && pageAtEnd())
        verify(atLastLine(), "the text is not at its last line")
        verify(pageAtEnd(), "the wheel over the text at its last line leaves the page where it is")
        wheel(120, () => inPage(top))
        verify(atFirstLine(), "the text is not at its first line")
        verify(inPage(top), "the wheel over the text at its first line leaves the page where it is")

        // Another page and back, the cursor still on the last line: the page's top and the
        // text's first line, also a few frames later.
        showPage(data.other)
        showPage(data.page)
        for (let frame = 0; frame < 3; ++frame)
            nextFrame()
        verify(atFirstLine(), "the text shown again moved")
        verify(inPage(top), "the page shown again hides its top")
    }

    // Closing a tab to the left of the current request moves the request's row, not the request:
    // its page keeps its place, and a body being edited its own scroll and cursor. Another
    // request still shows its page from the top.
    function test_closing_a_tab_to_the_left_keeps_the_page_data() {
        return [
            { tag: "headers, middle click", how: "middle", page: RequestOptionsTab.Headers },
            { tag: "headers, its close button", how: "button", page: RequestOptionsTab.Headers },
            { tag: "headers, Close other tabs in the current tab's menu, one discarded in the prompt", how: "others",
              page: RequestOptionsTab.Headers },
            { tag: "body being edited, middle click", how: "middle", page: RequestOptionsTab.Body },
            { tag: "body being edited, Close other tabs", how: "others", page: RequestOptionsTab.Body },
        ]
    }
    function test_closing_a_tab_to_the_left_keeps_the_page(data) {
        window.height = 720
        click(child("newTabButton"))
        click(child("newTabButton"))
        compare(bar.currentIndex, 2)
        const lines = (n) => Array.from({ length: n }, (_, i) => "k" + (i + 1) + ":" + (i + 1)).join("\n")
        for (const row of [1, 2]) {
            if (data.page === RequestOptionsTab.Body) {
                backend.set_request_body_text(row, lines(40))
                backend.set_request_body_type(row, BodyType.Text)
            } else {
                backend.bulk_edit_headers(row, lines(12))
            }
            backend.set_request_active_options_tab(row, data.page)
        }
        backend.rename_request_tab(2, "shown")
        nextFrame()
        dragHandle(child("requestArea").height, 300)
        const scroll = child("pageScroll")
        let editor = null
        if (data.page === RequestOptionsTab.Body) {
            // The cursor taken to the middle of the body: the text and the page follow it.
            editor = child("bodyText", page("body"))
            editor.textArea.forceActiveFocus()
            for (let line = 0; line < 20; ++line)
                keyClick(Qt.Key_Down)
            tryVerify(() => editor.flickable.contentY > 0, 1000, "the body did not scroll: " + editor.textArea.lineCount + " lines, cursor " + editor.textArea.cursorPosition)
        } else {
            // The wheel in the page's margin, beside its table.
            for (let turn = 0; turn < 4; ++turn) {
                mouseWheel(scroll, 2, scroll.height / 2, 0, -120)
                nextFrame()
            }
        }
        tryVerify(() => !scroll.moving, 5000, "the page keeps moving")
        nextFrame()
        const place = scroll.contentY
        verify(place > 0, "the page did not scroll")
        const textPlace = editor ? [editor.flickable.contentY, editor.textArea.cursorPosition] : []

        if (data.how === "middle") {
            click(tab(0), Qt.MiddleButton)
        } else if (data.how === "button") {
            mouseMove(tab(0), tab(0).width / 2, tab(0).height / 2)
            const close = child("tabCloseButton", tab(0))
            tryVerify(() => close.visible)
            click(close)
        } else {
            click(tab(2), Qt.RightButton)
            const menu = child("tabMenu")
            tryVerify(() => menu.opened)
            click(menuItem(menu, "Close other tabs"))
            // The modified request between them goes through the prompt.
            const dialog = child("unsavedDialog")
            tryVerify(() => dialog.opened)
            click(child("unsavedDiscardButton"))
            tryVerify(() => !dialog.visible)
        }
        // The strip takes the removal from the model on its next turn: its count and current
        // index are read once they have it.
        const left = data.how === "others" ? 1 : 2
        tryVerify(() => bar.count === left && bar.currentIndex === left - 1, 5000,
                  "tabs " + bar.count + ", current " + bar.currentIndex + "; expected " + left + ", " + (left - 1))
        compare(role(left - 1, TabRole.Name), "shown")
        for (let frame = 0; frame < 3; ++frame)
            nextFrame()
        compare(scroll.contentY, place, "the page moved")
        if (editor)
            compare([editor.flickable.contentY, editor.textArea.cursorPosition], textPlace, "the body moved")

        if (left === 2) {
            click(tab(0))
            nextFrame()
            verify(scroll.contentHeight > scroll.height, "the other request's page fits")
            compare(scroll.contentY, 0, "another request's page is not shown from its top")
        }
    }

    // "Add New", clicked or pressed with Space, shows the new row in its table and in the page,
    // and the button below it too, in a table at its cap and in a page scrolled in a short
    // request area. The focus stays on the button.
    function test_add_new_shows_the_new_row_data() {
        const lines = (n) => Array.from({ length: n }, (_, i) => "k" + (i + 1) + ":" + (i + 1)).join("\n")
        return [
            { tag: "query table at its cap, clicked", page: RequestOptionsTab.Parameters, owner: "queryParameters",
              table: "table", button: "addNewButton", fill: () => backend.bulk_edit_query_params(0, lines(12)), how: "click" },
            { tag: "query table at its cap, Space", page: RequestOptionsTab.Parameters, owner: "queryParameters",
              table: "table", button: "addNewButton", fill: () => backend.bulk_edit_query_params(0, lines(12)), how: "space" },
            { tag: "headers in a scrolled page, clicked", page: RequestOptionsTab.Headers, owner: "headers", split: 300,
              table: "table", button: "addNewButton", fill: () => backend.bulk_edit_headers(0, lines(3)), how: "click" },
            { tag: "headers in a scrolled page, Space", page: RequestOptionsTab.Headers, owner: "headers", split: 300,
              table: "table", button: "addNewButton", fill: () => backend.bulk_edit_headers(0, lines(3)), how: "space" },
            { tag: "form fields at the cap in a scrolled page, clicked", page: RequestOptionsTab.Body, owner: "body", split: 300,
              table: "formTable", button: "addFieldButton", form: 8, how: "click" },
            { tag: "form fields in a scrolled page, Space", page: RequestOptionsTab.Body, owner: "body", split: 300,
              table: "formTable", button: "addFieldButton", form: 3, how: "space" },
        ]
    }
    function test_add_new_shows_the_new_row(data) {
        window.height = data.split ? 720 : 900
        showPage(data.page)
        if (data.form) {
            backend.set_request_body_type(0, BodyType.Form)
            for (let i = 0; i < data.form; ++i)
                backend.add_form_field(0)
        } else {
            data.fill()
        }
        nextFrame()
        if (data.split)
            dragHandle(child("requestArea").height, data.split)
        const owner = page(data.owner), table = child(data.table, owner), button = child(data.button, owner)
        const count = () => table.itemAtIndex ? table.count : table.rows
        const rowItem = (r) => table.itemAtIndex ? table.itemAtIndex(r) : table.itemAtCell(Qt.point(1, r))
        // Whole in the visible part of its table and of the page.
        const scroll = child("pageScroll")
        const shown = (item) => {
            const r = Drawn.windowRect(item), port = Drawn.drawnRect(scroll)
            return Drawn.whollyDrawn(item) && r.y >= port.y - 0.5 && r.y + r.height <= port.y + port.height + 0.5
        }
        tryVerify(() => count() > 0 && rowItem(0) !== null)
        for (let turn = 0; turn < 3; ++turn) {
            const before = count()
            // The button is brought into view by taking the focus, as with Tab.
            button.forceActiveFocus()
            tryVerify(() => shown(button), 1000, "Add New is not in view to be pressed")
            if (data.how === "click")
                click(button)
            else
                keyClick(Qt.Key_Space)
            tryCompare(table, table.itemAtIndex ? "count" : "rows", before + 1)
            verify(table.height >= 300 - 0.5 || scroll.contentHeight > scroll.height, "neither the table nor the page scrolls")
            tryVerify(() => rowItem(before) !== null && shown(rowItem(before)), 1000, "the new row " + before + " is out of view")
            tryVerify(() => shown(button), 1000, "Add New is out of view")
            compare(window.activeFocusItem, button)
        }
    }

    // The request area gives way first when the window is small: the response area keeps its
    // 180 px below it as long as the request area's minimum allows, also after the split was
    // dragged and in a window small from the start. Where the window is too small for both, the
    // request area keeps its URL row and options bar and gives up its page's room, and the
    // response area takes the rest, inside the window, with room for a line of its body. The
    // height chosen with the handle comes back when the window does.
    function test_small_window_leaves_the_response_its_room_data() {
        return [
            { tag: "split dragged near its top, then 900x420", drag: 210, size: [900, 420] },
            { tag: "split dragged down, then 900x520", drag: 420, size: [900, 520] },
            { tag: "900x420 from the start", size: [900, 420] },
            { tag: "960x540 from the start", size: [960, 540] },
            { tag: "960x540 from the start, body page", size: [960, 540], page: RequestOptionsTab.Body },
            { tag: "960x540 from the start, 12 headers", size: [960, 540], page: RequestOptionsTab.Headers, headers: 12 },
        ]
    }
    function test_small_window_leaves_the_response_its_room(data) {
        loopback.route("/lines", 200, [["Content-Type", "text/plain"]],
                       Array.from({ length: 40 }, (_, i) => "line " + i).join("\n"))
        if (data.drag === undefined) {
            // The request tab is made in the small window.
            resetWindow()
            window.width = data.size[0]
            window.height = data.size[1]
            nextFrame()
            click(child("newTabButton"))
        } else {
            window.height = 720
        }
        if (data.headers)
            backend.bulk_edit_headers(0, Array.from({ length: data.headers }, (_, i) => "k" + i + ":" + i).join("\n"))
        if (data.page !== undefined)
            showPage(data.page)
        backend.set_request_url(0, loopback.url("/lines"))
        backend.send_request(0)
        tryCompare(test, "statusNow", RequestStatus.Success, 5000)
        nextFrame()
        const tabView = child("requestTab"), request = child("requestArea"), response = child("responseArea")
        if (data.drag !== undefined) {
            dragHandle(request.height, data.drag)
            fuzzyCompare(request.height, data.drag, 1)
            window.width = data.size[0]
            window.height = data.size[1]
        }
        nextFrame()

        const body = child("responseBodyPages", response)
        const lineRoom = Drawn.drawnRect(body).height
        verify(Drawn.whollyDrawn(response), "the response area is cut: " + JSON.stringify(Drawn.drawnRect(response))
               + " of " + JSON.stringify(Drawn.windowRect(response)))
        verify(Drawn.whollyDrawn(child("urlField")) && Drawn.whollyDrawn(child("optionsBar")), "the URL row or the options bar is cut")
        fuzzyCompare(request.height + 1 + response.height, tabView.height, 1)
        if (tabView.height >= 400) {
            verify(response.height >= 180 - 0.5, "the response area is " + response.height + " px")
            verify(response.height <= 180 + 0.5 || request.height >= Math.min(tabView.height / 2, data.drag ?? tabView.height) - 0.5,
                   "the request area gave way more than needed: " + request.height)
        } else {
            const bar = Drawn.windowRect(child("optionsBar"))
            verify(Drawn.windowRect(response).y <= bar.y + bar.height + 40, "the request area keeps its page's room: " + request.height)
        }
        verify(lineRoom >= 20, "the response body has " + lineRoom + " px")

        if (data.drag !== undefined) {
            window.width = 1280
            window.height = 720
            nextFrame()
            fuzzyCompare(request.height, data.drag, 1)
        }
    }

    // The table shown again when bulk edit is switched off is in its place at once: a second
    // click right after the first (no frame between them) still reaches the check box, not a
    // table cell lying over it.
    function test_bulk_check_box_takes_two_clicks_in_a_row() {
        const query = page("queryParameters")
        const check = child("bulkEditCheck", query)
        click(check)
        verify(query.isBulkEdit)
        child("urlField").forceActiveFocus()
        typeText("http://h?a=1&b=2")
        mouseClick(check)
        mouseClick(check)
        verify(query.isBulkEdit, "the second click went to the table")
        compare(child("bulkText", query).text, "a:1\nb:2")
    }

    // Bulk edit takes the table's place below the title and its check box, and gives it back
    // without leaving a gap; the check box stays clickable.
    function test_bulk_toggle_keeps_the_page_in_order() {
        const url = child("urlField")
        url.forceActiveFocus()
        typeText("h?a=1&b=2")
        const query = page("queryParameters")
        const check = child("bulkEditCheck", query)
        const table = child("table", query)
        const bulk = child("bulkText", query)
        const add = child("addNewButton", query)
        const below = (upper, lower) => Drawn.windowRect(lower).y - (Drawn.windowRect(upper).y + upper.height)
        for (let round = 0; round < 2; ++round) {
            click(check)
            nextFrame()
            verify(query.isBulkEdit)
            compare(bulk.text, "a:1\nb:2")
            compare(below(check, bulk), 10)
            compare(below(bulk, add), 10)
            verify(bulk.height >= 100 && bulk.height <= 250, "bulk height " + bulk.height)
            verify(wholeInRequestArea(bulk))
            click(check)
            nextFrame()
            verify(!query.isBulkEdit, "the check box took no click")
            compare(below(check, table), 10)
            compare(below(table, add), 10)
            compare(table.height, 2 * 39 + 1)
        }
    }

    // Edits that come without a key press (an edit menu's paste, cut or undo; a middle-click
    // paste or a drop goes the same way) are the user's and reach the backend, in the body text
    // and in the bulk text alike.
    function test_edits_without_a_key_press_data() {
        return [
            { tag: "body text, paste", page: RequestOptionsTab.Body, action: "paste", expected: "a:1" },
            { tag: "body text, cut", page: RequestOptionsTab.Body, before: "abc", action: "cut", expected: "" },
            { tag: "body text, undo", page: RequestOptionsTab.Body, before: "abc", action: "undo" },
            { tag: "bulk text, paste", page: RequestOptionsTab.Parameters, action: "paste", expected: "a:1" },
        ]
    }
    function test_edits_without_a_key_press(data) {
        const url = child("urlField")
        url.forceActiveFocus()
        typeText("a:1")
        keySequence(StandardKey.SelectAll)
        keySequence(StandardKey.Copy)
        let editor = null
        const stored = () => data.page === RequestOptionsTab.Body ? role(0, TabRole.BodyText) : bulkTextOf(role(0, TabRole.QueryParams))
        if (data.page === RequestOptionsTab.Body) {
            showPage(RequestOptionsTab.Body)
            click(findAll(page("body"), (o) => o.text === "Text" && o.hasOwnProperty("checked"))[0])
            editor = child("bodyText", page("body"))
        } else {
            click(child("bulkEditCheck", page("queryParameters")))
            editor = child("bulkText", page("queryParameters"))
        }
        mouseClick(editor.textArea)
        if (data.before) {
            typeText(data.before)
            compare(stored(), data.before)
            wait(50)
        }
        if (data.action === "cut")
            editor.textArea.selectAll()
        editor.textArea[data.action]()
        const expected = data.expected ?? editor.text
        verify(expected !== data.before)
        compare(editor.text, expected)
        compare(stored(), expected)

        // Another tab and back shows the stored text.
        click(child("newTabButton"))
        click(tab(0))
        if (data.page === RequestOptionsTab.Body)
            editor = child("bodyText", page("body"))
        compare(editor.text, expected)
    }
    function bulkTextOf(model) {
        return tableRows(model, [0, 1, 2]).map((r) => (r[2] ? "//" : "") + r[0] + ":" + r[1]).join("\n")
    }
}
