import QtQuick
import QtTest
import "qrc:/"

// The boxes that mark placeholders in the real window's URL field: braces around blanks only
// name no variable and get no box.
WindowTestCase {
    id: test
    name: "PlaceholderBoxes"

    function boxes(field) {
        const overlay = findChild(field, "variableOverlay")
        if (!overlay || !overlay.visible)
            return 0
        return findAll(overlay, o => String(o.objectName).startsWith("variableBox") && o.visible).length
    }

    function test_boxes_data() {
        return [
            { tag: "a blank, typed", typed: "http://h/{{ }}", boxes: 0 },
            { tag: "a tab, set", set: "http://h/{{\t}}", boxes: 0 },
            { tag: "a name", typed: "http://h/{{x}}", boxes: 1 },
            { tag: "a blank, then a name", typed: "http://h/{{ }}/{{x}}", boxes: 1 }
        ]
    }

    function test_boxes(data) {
        keySequence(StandardKey.AddTab)
        const url = child("urlField")
        tryVerify(() => url.activeFocus)
        if (data.typed) {
            for (const c of data.typed)
                keyClick(c)
        } else {
            backend.set_request_url(0, data.set)
        }
        tryCompare(url, "text", data.typed ? data.typed : data.set)
        waitForRendering(window.contentItem)
        compare(boxes(url), data.boxes)
    }
}
