import QtQuick
import QtTest
import "qrc:/"
import Tarnwick.Models

// What the body text shows against what a send takes: a stored body whole (a NUL in it
// included), and the placeholders marked exactly where a send replaces them, in the body and
// in the URL field alike.
WindowTestCase {
    id: test
    name: "BodyData"

    readonly property int statusNow: area && area.currentTab ? area.currentTab.status : -1

    function init() {
        resetWindow()
        click(child("newTabButton"))
        tryVerify(() => child("urlField").activeFocus)
        backend.set_request_body_type(0, BodyType.Text)
        backend.set_request_active_options_tab(0, RequestOptionsTab.Body)
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }
    // A fresh editor on the stored body, as when the request is opened.
    function bodyEditor() {
        backend.set_request_body_type(0, BodyType.None)
        backend.set_request_body_type(0, BodyType.Text)
        waitForRendering(window.contentItem)
        return child("bodyText", child("body"))
    }
    // Sends the tab and gives the body the server received.
    function sentBody() {
        const before = loopback.requestCount()
        backend.send_request(0)
        verify(loopback.waitForRequests(before + 1, 5000))
        tryCompare(test, "statusNow", RequestStatus.Success, 5000)
        return loopback.lastBody()
    }

    // Each request shows its own stored body as the tabs are switched, an edit made before
    // the switch included.
    function test_each_request_shows_its_own_body() {
        backend.set_request_body_text(0, "first\t\u00e9")
        click(child("newTabButton"))
        backend.set_request_body_text(1, "second")
        backend.set_request_body_type(1, BodyType.Text)
        backend.set_request_active_options_tab(1, RequestOptionsTab.Body)
        const shown = () => child("bodyText", child("body")).text
        tryVerify(() => child("body") && shown() === "second", 5000, "the new tab's body")
        click(tab(0))
        tryVerify(() => shown() === "first\t\u00e9", 5000, "the first tab's body")
        mouseClick(child("bodyText", child("body")).textArea)
        keySequence(StandardKey.MoveToEndOfDocument)
        keyClick("Z")
        click(tab(1))
        tryVerify(() => shown() === "second", 5000, "the second tab's body again")
        click(tab(0))
        tryVerify(() => shown() === "first\t\u00e9Z", 5000, "the edited body")
        compare(role(0, TabRole.BodyText), "first\t\u00e9Z")
    }

    function test_a_body_with_a_nul_is_shown_and_sent_whole() {
        const stored = "a\u0000b\u0001c\u0000"
        backend.set_request_url(0, loopback.url("/nul"))
        backend.set_request_body_text(0, stored)
        const editor = bodyEditor()
        compare(editor.text, stored, "the whole body shown")
        compare(role(0, TabRole.BodyText), stored)
        // The NUL takes room on its line, as other control characters do.
        const nulAt = editor.textArea.positionToRectangle(1).x
        verify(editor.textArea.positionToRectangle(2).x > nulAt, "the NUL is drawn as nothing")

        mouseClick(editor.textArea)
        keySequence(StandardKey.MoveToEndOfDocument)
        keyClick("Z")
        compare(editor.text, stored + "Z")
        compare(sentBody(), editor.text, "what is sent is what is shown")

        mouseClick(editor.textArea)
        keySequence(StandardKey.SelectAll)
        keyClick(Qt.Key_Delete)
        compare(editor.text, "")
        compare(role(0, TabRole.BodyText), "")
        compare(sentBody(), "", "a cleared body sends nothing")
    }

    // Placeholders as a send replaces them: the URL field and the body show the same spans, set
    // and typed, and a box with a value marks exactly what the send put the value in place of.
    function test_placeholders_as_a_send_finds_them_data() {
        return [
            { tag: "three braces", text: "{{{x}}}", spans: [[0, 6, "{x"]], sent: "<{x>}" },
            { tag: "an open pair inside", text: "{{a {{b}}", spans: [[0, 9, "a {{b"]], sent: "<a {{b>" },
            { tag: "after text", text: "ab{{c{{d}}", spans: [[2, 10, "c{{d"]], sent: "ab<c{{d>" },
            { tag: "two, and blanks", text: "{{ x }}{{ }}{{b}}", spans: [[0, 7, "x"], [12, 17, "b"]], sent: "<x>{{ }}<b>" },
            { tag: "unclosed", text: "{{x}} {{b", spans: [[0, 5, "x"]], sent: "<x> {{b" }
        ]
    }

    function test_placeholders_as_a_send_finds_them(data) {
        const environments = backend.environments.rowCount()
        backend.create_environment("Braces")
        const envTab = backend.open_environment_tab(environments)
        backend.set_active_environment(envTab)
        const names = ["x", "{x", "a {{b", "c{{d", "b"]
        for (let i = 0; i < names.length; ++i) {
            backend.add_env_variable()
            backend.update_env_variable_key(i, names[i])
            backend.update_env_variable_value(i, "<" + names[i] + ">")
        }
        backend.set_current_environment_index(environments)
        backend.close_request_tab(envTab)
        bar.currentIndex = 0

        const spans = (ranges) => JSON.stringify(ranges.map((r) => [r.start, r.end, r.key]))
        const expected = JSON.stringify(data.spans)
        backend.set_request_url(0, loopback.url("/p") + "#" + data.text)
        const url = child("urlField")
        const offset = url.text.indexOf("#") + 1
        tryCompare(url, "text", loopback.url("/p") + "#" + data.text)
        compare(spans(url.variableRanges.map((r) => ({ start: r.start - offset, end: r.end - offset, key: r.key }))),
                expected, "the URL field")
        verify(url.variableRanges.every((r) => r.hasValue))

        backend.set_request_body_text(0, data.text)
        let editor = bodyEditor()
        compare(spans(editor.variableRanges), expected, "the body, set")
        verify(editor.variableRanges.every((r) => r.hasValue))
        compare(sentBody(), data.sent)

        // Typed one key at a time, each step against a fresh look at the text so far.
        backend.set_request_body_text(0, "")
        editor = bodyEditor()
        mouseClick(editor.textArea)
        for (let i = 0; i < data.text.length; ++i) {
            keyClick(data.text[i])
            compare(spans(editor.variableRanges), spans(Placeholders.find(data.text.slice(0, i + 1))),
                    "typed " + data.text.slice(0, i + 1))
        }
        compare(spans(editor.variableRanges), expected, "the body, typed")
        compare(sentBody(), data.sent)
        backend.set_current_environment_index(-1)
        backend.delete_environment(environments)
    }
}
