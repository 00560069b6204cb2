import QtQuick
import QtQuick.Controls.Basic
import QtTest
import "qrc:///"

// The multi-line editor by keys and mouse: every edit it tells is the change the text went
// through, undo and the moves behave as in a text editor, and a text of many lines is edited
// and drawn wherever it is scrolled.
Item {
    id: root
    width: 700
    height: 400

    TarnTextArea { id: area; x: 10; y: 10; width: 600; height: 300 }
    TextField { id: field; x: 10; y: 330; width: 200 }
    FreshLayout { id: fresh }

    // The text rebuilt from the changes the editor told alone.
    property string mirror: ""
    property int told: 0
    Connections {
        target: area
        function onEdited(position, removed, added) {
            root.mirror = root.mirror.slice(0, position) + added + root.mirror.slice(position + removed)
            ++root.told
        }
    }

    TestCase {
        name: "TextEditor"
        when: windowShown

        readonly property var editor: area.textArea

        function start(text, cursor, anchor) {
            area.text = text
            root.mirror = text
            root.told = 0
            editor.forceActiveFocus()
            if (anchor !== undefined)
                editor.select(anchor, cursor)
            else
                editor.cursorPosition = cursor < 0 ? text.length : cursor
        }
        // Keys: a character, a key, [key, modifiers], or a standard key as { sequence: key }.
        function press(keys) {
            for (const key of keys) {
                if (Array.isArray(key))
                    keyClick(key[0], key[1])
                else if (key.sequence !== undefined)
                    keySequence(key.sequence)
                else
                    keyClick(key)
                compare(root.mirror, editor.text, "a told change differs from the text after " + JSON.stringify(key))
            }
        }

        function test_edits_data() {
            return [
                { tag: "typed", text: "ab", at: 1, keys: ["x", "y"], expected: "axyb", cursor: 3 },
                { tag: "a line break typed", text: "ab", at: 1, keys: [Qt.Key_Return], expected: "a\nb", cursor: 2 },
                { tag: "a tab typed", text: "ab", at: 0, keys: [Qt.Key_Tab], expected: "\tab", cursor: 1 },
                { tag: "backspace over a CR LF", text: "a\r\nb", at: 3, keys: [Qt.Key_Backspace], expected: "ab", cursor: 1 },
                { tag: "delete at a CR LF line's end", text: "a\r\nb", at: 1, keys: [Qt.Key_Delete], expected: "ab", cursor: 1 },
                { tag: "backspace over a pair", text: "x😀y", at: 3, keys: [Qt.Key_Backspace], expected: "xy", cursor: 1 },
                { tag: "delete before a pair", text: "x😀y", at: 1, keys: [Qt.Key_Delete], expected: "xy", cursor: 1 },
                { tag: "a selection typed over", text: "hello world", at: 5, anchor: 0, keys: ["J"], expected: "J world", cursor: 1 },
                { tag: "a selection erased", text: "hello world", at: 11, anchor: 5, keys: [Qt.Key_Backspace], expected: "hello", cursor: 5 },
                { tag: "a word erased back", text: "one two", at: 7, keys: [[Qt.Key_Backspace, Qt.ControlModifier]], expected: "one ", cursor: 4 },
                { tag: "a word erased on", text: "one two", at: 0, keys: [[Qt.Key_Delete, Qt.ControlModifier]], expected: "two", cursor: 0 },
                { tag: "backspace at the start", text: "ab", at: 0, keys: [Qt.Key_Backspace], expected: "ab", cursor: 0 },
                { tag: "delete at the end", text: "ab", at: 2, keys: [Qt.Key_Delete], expected: "ab", cursor: 2 },
                { tag: "cut and pasted back", text: "one two", at: 3, anchor: 0, keys: [{ sequence: StandardKey.Cut }, { sequence: StandardKey.MoveToEndOfLine }, { sequence: StandardKey.Paste }], expected: " twoone", cursor: 7 },
                { tag: "all replaced", text: "a\nb\nc", at: 0, keys: [{ sequence: StandardKey.SelectAll }, "z"], expected: "z", cursor: 1 },
            ]
        }
        function test_edits(data) {
            start(data.text, data.at, data.anchor)
            press(data.keys)
            compare(editor.text, data.expected)
            compare(editor.cursorPosition, data.cursor)
        }

        // A pasted text keeps its characters; its CR LF and CR line ends come in as line breaks.
        function test_paste_line_ends() {
            start("", 0)
            editor.text = "one\r\ntwo\rthree\n€ \u00a0x"
            editor.selectAll()
            editor.copy()
            start("[]", 1)
            press([{ sequence: StandardKey.Paste }])
            compare(editor.text, "[one\ntwo\nthree\n€ \u00a0x]")
            compare(area.lineCount, 4)
        }

        // A typed run is undone at once, an erased one too; undo and redo put the cursor back;
        // a text set by code empties the history.
        function test_undo_and_redo() {
            start("", 0)
            press(["a", "b", "c", " ", "d"])
            press([Qt.Key_Backspace, Qt.Key_Backspace])
            compare(editor.text, "abc")
            press([{ sequence: StandardKey.Undo }])
            compare(editor.text, "abc d")
            compare(editor.cursorPosition, 5)
            press([{ sequence: StandardKey.Undo }])
            compare(editor.text, "")
            verify(!editor.canUndo)
            press([{ sequence: StandardKey.Redo }])
            compare(editor.text, "abc d")
            press([{ sequence: StandardKey.Redo }])
            compare(editor.text, "abc")
            compare(editor.cursorPosition, 3)
            // A move ends a run.
            press(["x", { sequence: StandardKey.MoveToStartOfLine }, "y", { sequence: StandardKey.Undo }])
            compare(editor.text, "abcx")
            verify(editor.canUndo)
            // A change after an undo drops what could be redone.
            press(["q"])
            verify(!editor.canRedo)
            area.text = "set"
            verify(!editor.canUndo && !editor.canRedo)
            compare(root.mirror, "qabcx", "a text set by code is not told")
        }

        function test_moves() {
            // Lines: "short" (0-5), "a longer line" (6-19), "x" with CR LF (20-21, 22), "end" (23-26).
            start("short\na longer line\nx\r\nend", 14)
            press([Qt.Key_Up])
            compare(editor.cursorPosition, 5, "up to a shorter line stops at its end")
            press([Qt.Key_Down])
            compare(editor.cursorPosition, 14, "and down again comes back to the column")
            press([Qt.Key_Down])
            compare(editor.cursorPosition, 21)
            press([Qt.Key_Right])
            compare(editor.cursorPosition, 23, "a CR LF is one step")
            press([Qt.Key_Left, Qt.Key_Home])
            compare(editor.cursorPosition, 20)
            press([Qt.Key_End])
            compare(editor.cursorPosition, 21, "the end of a CR LF line is before its CR")
            press([[Qt.Key_Right, Qt.ControlModifier]])
            compare(editor.cursorPosition, 23)
            press([[Qt.Key_Home, Qt.ControlModifier]])
            compare(editor.cursorPosition, 0)
            press([[Qt.Key_Down, Qt.ShiftModifier], [Qt.Key_Right, Qt.ShiftModifier]])
            compare([editor.selectionStart, editor.selectionEnd], [0, 7])
            compare(editor.selectedText, "short\na")
            press([Qt.Key_Left])
            compare([editor.selectionStart, editor.selectionEnd, editor.cursorPosition], [0, 0, 0], "left ends a selection at its start")
            press([[Qt.Key_End, Qt.ControlModifier]])
            compare(editor.cursorPosition, editor.length)
            press([Qt.Key_Up])
            compare(editor.cursorPosition, 21)
        }

        function test_mouse() {
            start("alpha beta\ngamma delta", 0)
            const lh = editor.lineHeight
            const at = (position) => editor.positionToRectangle(position)
            mouseClick(editor, at(14).x + 1, at(14).y + lh / 2)
            compare(editor.cursorPosition, 14)
            mouseClick(editor, at(3).x + 1, at(3).y + lh / 2, Qt.LeftButton, Qt.ShiftModifier)
            compare(editor.selectedText, "ha beta\ngam")
            mouseDoubleClickSequence(editor, at(8).x, at(8).y + lh / 2)
            compare(editor.selectedText, "beta")
            mouseDrag(editor, at(0).x + 1, lh / 2, at(16).x - at(0).x, lh)
            compare(editor.selectedText, "alpha beta\ngamma")
            // Below the last line: the last line, at that column.
            mouseClick(editor, at(13).x + 1, editor.height - 2)
            compare(editor.cursorPosition, 13)
        }

        // Lines drawn already keep their places when an earlier line grows or shrinks.
        function test_lines_below_an_edit() {
            start("abc\ndef\nghi", 3)
            waitForRendering(area)
            press(["X", "Y", "Z"])
            waitForRendering(area)
            const h = editor.text.indexOf("h")
            compare(editor.positionToRectangle(h), fresh.rectangles(editor, [h])[0], "column 1 of the last line")
            const r = editor.positionToRectangle(h)
            mouseClick(editor, r.x + 1, r.y + editor.lineHeight / 2)
            compare(editor.cursorPosition, h)
            press([Qt.Key_Backspace, { sequence: StandardKey.MoveToStartOfDocument }, Qt.Key_Delete])
            waitForRendering(area)
            compare(editor.text, "bcXYZ\ndef\nhi")
            const e = editor.text.indexOf("e")
            mouseClick(editor, editor.positionToRectangle(e).x + 1, editor.positionToRectangle(e).y + 2)
            compare(editor.cursorPosition, e)
        }

        // A line of megabytes is laid out in pieces: places and moves are the same across
        // their seams, in plain ASCII and in pieces with other characters.
        function test_a_long_line() {
            const plain = "x".repeat(9000)
            const mixed = Array.from({ length: 90 }, () => "é" + "y".repeat(99)).join("")
            start(plain + "\n" + mixed + "\nend", 0)
            for (const at of [0, 2047, 2048, 2049, 4096, 8999, 9000, 9001, 9001 + 2048, 9001 + 5000, 18000, 18001]) {
                const r = editor.positionToRectangle(at)
                compare(editor.positionAt(r.x, r.y + 1), at, "the place of " + at)
            }
            const second = editor.positionToRectangle(9001 + 2048)
            verify(second.x > editor.positionToRectangle(9001 + 2047).x, "the pieces of a line run on")
            verify(editor.contentWidth >= editor.positionToRectangle(18001).x, "the text is wider than its longest line")
            editor.cursorPosition = 2047
            press(["a", "b", Qt.Key_Right, Qt.Key_Right, "c", Qt.Key_End])
            compare(editor.text.slice(2040, 2055), "xxxxxxxabxxcxxx")
            compare(editor.cursorPosition, 9003)
            // The pieces after the edited one moved with it.
            let before = -1
            for (const at of [2046, 2049, 2050, 2051, 4099, 9003]) {
                const r = editor.positionToRectangle(at)
                compare(editor.positionAt(r.x, r.y + 1), at, "the place of " + at + " after typing")
                verify(r.x > before, "places run on across the pieces")
                before = r.x
            }
            press([Qt.Key_Down, Qt.Key_End, Qt.Key_Backspace])
            compare(editor.text.slice(9004, 9006), "éy")
            verify(editor.text.split("\n")[1].endsWith("y".repeat(98)))
        }

        // A selection dragged below the text goes on, the text scrolling after it, while the
        // button is held there; a page around the text does not take the drag.
        function test_drag_beyond_the_view() {
            start(Array.from({ length: 200 }, (_, i) => "row " + i).join("\n"), 0)
            const flick = area.flickable
            mousePress(area, 100, 40)
            mouseMove(area, 110, 120)
            mouseMove(area, 110, area.height + 20)
            tryVerify(() => flick.contentY > 100, 3000, "the text did not follow the selection")
            const cursor = editor.cursorRectangle
            verify(cursor.y >= flick.contentY && cursor.y + cursor.height <= flick.contentY + flick.height, "the selection's end is out of view")
            mouseRelease(area, 110, area.height + 20)
            const reached = flick.contentY
            wait(200)
            compare(flick.contentY, reached, "the text went on scrolling after the release")
            verify(editor.selectionStart < editor.selectionEnd)
        }

        // 200,000 lines: a key at the start and at the end, the last line's place, everything
        // selected and erased; the lines at the end are drawn when scrolled to.
        function test_a_text_of_many_lines() {
            const lines = 200000
            const text = Array.from({ length: lines }, (_, i) => "line " + i).join("\n")
            start(text, 0)
            compare(area.lineCount, lines)
            compare(editor.positionToRectangle(text.length).y, (lines - 1) * editor.lineHeight)
            press(["#"])
            compare(editor.text.slice(0, 7), "#line 0")
            press([{ sequence: StandardKey.MoveToEndOfDocument }, "!"])
            verify(editor.text.endsWith("line 199999!"))
            tryVerify(() => area.flickable.contentY + area.flickable.height >= area.flickable.contentHeight, 1000, "the end is not in view")
            waitForRendering(area)
            const image = grabImage(area)
            const lastLine = area.flickable.mapToItem(area, 0, editor.positionToRectangle(editor.length).y - area.flickable.contentY)
            const y = Math.round(lastLine.y + editor.lineHeight / 2)
            const left = findChild(area, "gutter").width + 12
            const ground = image.pixel(area.width - 30, y)
            let inked = 0
            for (let x = left; x < left + 120; ++x) {
                const c = image.pixel(x, y)
                if (Math.abs(c.r - ground.r) + Math.abs(c.g - ground.g) + Math.abs(c.b - ground.b) > 0.5) ++inked
            }
            verify(inked > 3, "the last line is not drawn")
            press([{ sequence: StandardKey.SelectAll }, Qt.Key_Delete])
            compare(editor.text, "")
            compare(area.lineCount, 1)
            compare(root.told, 3)
            press([{ sequence: StandardKey.Undo }])
            compare(editor.length, text.length + 2)
        }

        // Lines laid out before an edit on an earlier line, then the edits undone: each line
        // ends where a fresh layout of the same text ends it, and a click lands on its column.
        function test_lines_laid_out_before_an_undo() {
            const lines = ["aaaa"]
            for (let i = 0; i < 39; ++i) lines.push("filler " + String(i).padStart(2, "0"))
            lines.push("中文中文中文中文", "\t\t\"key\": 1,", "ŴıŴıŴı", "tail")
            const text = lines.join("\n")
            start(text, 0)
            press([{ sequence: StandardKey.MoveToEndOfDocument }])
            for (let i = 0; i < 3; ++i)
                press([Qt.Key_Up, Qt.Key_End, "Z"])
            press([{ sequence: StandardKey.MoveToStartOfDocument }, "b", "b"])
            waitForRendering(area)
            area.flickable.contentY = area.flickable.contentHeight - area.flickable.height
            waitForRendering(area)
            for (let i = 0; i < 4; ++i)
                press([{ sequence: StandardKey.Undo }])
            compare(editor.text, text)
            area.flickable.contentY = area.flickable.contentHeight - area.flickable.height
            waitForRendering(area)
            const ends = []
            for (let line = 0, at = 0; line < lines.length; at += lines[line].length + 1, ++line)
                ends.push(at + lines[line].length)
            const expected = fresh.rectangles(editor, ends)
            for (let line = 0; line < lines.length; ++line)
                compare(editor.positionToRectangle(ends[line]).x, expected[line].x, "the end of line " + line)
            // A click between the third and fourth characters of each of the three lines.
            for (const line of [40, 41, 42]) {
                const at = ends[line] - lines[line].length + 3
                const r = fresh.rectangles(editor, [at])[0]
                mouseClick(editor, r.x + 1, r.y + editor.lineHeight / 2)
                compare(editor.cursorPosition, at, "a click on line " + line)
            }
        }

        // A click anywhere in the box, its margins too, focuses the text and puts the cursor at
        // the nearest place; what is typed then goes into the text.
        function test_a_click_on_the_margins_data() {
            // Places in the box, from its edges; lines "one", "two", "three".
            return [
                { tag: "top", x: (box) => box.width / 2, y: (box) => 6, expected: "onek\ntwo\nthree" },
                { tag: "left", x: (box) => 6, y: (box) => 17 + editor.lineHeight * 1.5, expected: "one\nktwo\nthree" },
                { tag: "right", x: (box) => box.width - 6, y: (box) => 17 + editor.lineHeight * 1.5, expected: "one\ntwok\nthree" },
                { tag: "bottom", x: (box) => 17, y: (box) => box.height - 6, expected: "one\ntwo\nkthree" },
                // The line numbers: the start of the line clicked.
                { tag: "line numbers", gutter: true, x: (box) => box.width / 2, y: (box) => 17 + editor.lineHeight * 1.5,
                  expected: "one\nktwo\nthree" },
            ]
        }
        function test_a_click_on_the_margins(data) {
            start("one\ntwo\nthree", 0)
            mouseClick(field)
            verify(field.activeFocus)
            const box = data.gutter ? findChild(area, "gutter") : area.flickable.parent
            mouseClick(box, data.x(box), data.y(box))
            verify(editor.activeFocus, "the text has no focus")
            keyClick("k")
            compare(editor.text, data.expected)
            compare(field.text, "")
            verify(findChild(area, "focusBorder").visible, "no focus border")
            mouseClick(field)
            verify(!findChild(area, "focusBorder").visible, "a focus border without the focus")
        }

        // The focus that comes by Tab shows a border around the box.
        function test_focus_from_the_keyboard() {
            start("x", 0)
            field.forceActiveFocus()
            const border = findChild(area, "focusBorder")
            verify(!border.visible)
            keyClick(Qt.Key_Tab)
            verify(editor.activeFocus)
            verify(border.visible)
            waitForRendering(area)
            const image = grabImage(root)
            const c = image.pixel(area.x + area.width / 2, area.y + 1)
            const brand = Theme.colors.border.brand._default
            verify(Math.abs(c.r - brand.r) + Math.abs(c.g - brand.g) + Math.abs(c.b - brand.b) < 0.2, "the border is not drawn: " + c)
        }

        // Backspace takes what the arrows step over: a flag, a family joined by ZWJ, a hand with
        // its skin tone; a combining accent goes alone.
        function test_backspace_after_emoji_data() {
            return [
                { tag: "flag", text: "a🇩🇪", expected: "a" },
                { tag: "family", text: "a👨‍👩‍👧", expected: "a" },
                { tag: "skin tone", text: "a👍🏽", expected: "a" },
                { tag: "two flags", text: "🇩🇪🇫🇷", expected: "🇩🇪" },
                { tag: "keycap", text: "a1️⃣", expected: "a" },
                { tag: "combining accent", text: "ae\u0301", expected: "ae" },
            ]
        }
        function test_backspace_after_emoji(data) {
            start(data.text, -1)
            press([Qt.Key_Left, Qt.Key_Right])
            compare(editor.cursorPosition, data.text.length, "the arrows step over it whole")
            press([Qt.Key_Backspace])
            compare(editor.text, data.expected)
        }

        // A lone CR breaks a line as LF and CR LF do, and its lines are drawn one under another;
        // the text keeps its characters.
        function test_a_lone_cr() {
            start("one\rtwo\rthree", 0)
            compare(area.lineCount, 3)
            const r = [0, 4, 8].map((at) => editor.positionToRectangle(at))
            compare(r.map((rect) => rect.x), [r[0].x, r[0].x, r[0].x])
            compare(r.map((rect) => rect.y), [0, editor.lineHeight, 2 * editor.lineHeight])
            waitForRendering(area)
            const image = grabImage(area)
            const left = findChild(area, "gutter").width + 12
            const ground = image.pixel(area.width - 30, 20)
            for (let line = 0; line < 4; ++line) {
                const y = Math.round(editor.mapToItem(area, 0, (line + 0.5) * editor.lineHeight).y)
                let inked = 0
                for (let x = left; x < left + 60; ++x) {
                    const c = image.pixel(x, y)
                    if (Math.abs(c.r - ground.r) + Math.abs(c.g - ground.g) + Math.abs(c.b - ground.b) > 0.5) ++inked
                }
                if (line < 3) verify(inked > 3, "line " + line + " is not drawn")
                else compare(inked, 0, "something drawn below the third line")
            }
            press([Qt.Key_End])
            compare(editor.cursorPosition, 3)
            press([Qt.Key_Right])
            compare(editor.cursorPosition, 4, "a CR is one step")
            press([Qt.Key_Down, Qt.Key_End])
            compare(editor.cursorPosition, 13)
            press([Qt.Key_Home, Qt.Key_Backspace])
            compare(editor.text, "one\rtwothree")
            compare(area.lineCount, 2)
            press([Qt.Key_Return])
            compare(editor.text, "one\rtwo\rthree", "Enter types the text's own line end")
            // Mixed: each of CR LF, CR and LF ends one line.
            start("a\r\nb\rc\nd", 0)
            compare(area.lineCount, 4)
            const ends = [0, 1, 2, 3].map((line) => editor.positionAt(editor.width - 1, (line + 0.5) * editor.lineHeight))
            compare(ends, [1, 4, 6, 8])
            start("x\r\ny", 3)
            press([Qt.Key_Backspace])
            compare(editor.text, "xy", "Backspace takes a CR LF whole")
            start("x\r\ny", 0)
            editor.cursorPosition = 2
            compare(editor.cursorPosition, 1, "a place inside a CR LF is the line's end")
        }

        // Enter types the text's own line end: CR LF in a CR LF text.
        function test_enter_in_a_cr_lf_text() {
            start("one\r\ntwo", 3)
            press([Qt.Key_Return])
            compare(editor.text, "one\r\n\r\ntwo")
            compare(area.lineCount, 3)
            press(["x"])
            compare(editor.text, "one\r\nx\r\ntwo")
            start("one\ntwo", 3)
            press([Qt.Key_Return])
            compare(editor.text, "one\n\ntwo")
        }
    }
}
