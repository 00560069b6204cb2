import QtQuick
import QtTest
import "qrc:///"

// The response viewer on its own: rows, line numbers, wrapping, selection, copy and scrolling
// of texts from empty to larger than a QML worker can take.
Item {
    id: root
    width: 600
    height: 400

TestCase {
    id: test
    name: "ResponseView"
    when: windowShown

    property var viewComponent: Qt.createComponent("qrc:///ResponseVirtualizedView.qml")
    property var view: null

    // The viewer reads its text from a model row, as it reads a response from the tabs model.
    Component {
        id: textsComponent
        ListModel {}
    }
    function viewProperties(text, properties) {
        const texts = createTemporaryObject(textsComponent, root)
        texts.append({ text: text })
        return Object.assign({ textModel: texts, textRow: 0, textRole: "text", width: 600, height: 400 }, properties || {})
    }
    function setText(text) { view.textModel.setProperty(0, "text", text) }

    function init() {
        compare(viewComponent.status, Component.Ready, viewComponent.errorString())
        testClipboard.clear()
    }

    function cleanup() {
        if (view)
            view.destroy()
        view = null
        wait(0)
    }

    function show(text, properties) {
        view = createTemporaryObject(viewComponent, root, viewProperties(text, properties))
        verify(view)
        settle()
        return view
    }

    // Waits until the line table and any layout have landed and the viewport is committed.
    function settle() {
        tryCompare(view, "_lineCacheBusy", false, 10000)
        wait(60)
        tryCompare(view, "_wrapLayoutBusy", false, 10000)
    }

    function rows() {
        const out = []
        for (let i = 0; i < view._rowRepeater.count; ++i)
            out.push(view._rowRepeater.itemAt(i).text)
        return out
    }

    function numbers() {
        const out = []
        for (let i = 0; i < view._gutterRepeater.count; ++i)
            out.push(view._gutterRepeater.itemAt(i).text)
        return out
    }

    // The viewport point of a (row, character) without scrolling.
    function pointOf(row, ch) {
        return { x: view.gutterWidth + view._leadingInset + (ch + 0.5) * view._charWidth,
                 y: view.verticalPadding + (row + 0.5) * view._lineHeight - view._scrollArea.contentY }
    }

    function test_rows_and_numbers_data() {
        return [
            { tag: "empty text", text: "", rows: [""], numbers: ["1"] },
            { tag: "one character and a line break", text: "a\n", rows: ["a", ""], numbers: ["1", "2"] },
            // Control characters and line separators take one blank cell each.
            { tag: "CR LF kept in its line", text: "ab\r\ncd", rows: ["ab ", "cd"], numbers: ["1", "2"] },
            { tag: "lone carriage returns", text: "a\rb\rc", rows: ["a b c"], numbers: ["1"] },
            { tag: "tabs and separators", text: "a\tb\u2028c\u0000d", rows: ["a b c d"], numbers: ["1"] },
            { tag: "surrogate pairs", text: "\ud83d\ude00x\n\ud83d\ude00", rows: ["\ud83d\ude00x", "\ud83d\ude00"], numbers: ["1", "2"] },
        ]
    }

    function test_rows_and_numbers(data) {
        show(data.text)
        compare(rows(), data.rows)
        compare(numbers(), data.numbers)
        compare(view._badgeText.text, "Experimental virtual mode")
    }

    function test_one_empty_row_before_the_first_result() {
        view = createTemporaryObject(viewComponent, root, viewProperties("x\ny\nz"))
        compare(view._lineCacheBusy, true)
        compare(view._badgeText.text, "Building line cache…")
        compare(rows(), [""])
        compare(numbers(), ["1"])
        settle()
        compare(rows(), ["x", "y", "z"])
    }

    function test_stale_results_dropped() {
        show("first")
        const applied = []
        view._lineIndex.linesReady.connect(revision => applied.push(revision))
        let big = "0123456789\n".repeat(200000)
        setText(big)
        setText("second\ntext")
        const latest = view._lineCacheRevision
        settle()
        wait(100)
        compare(applied, [latest])
        compare(rows(), ["second", "text"])
    }

    function test_wrap_rows_with_one_number() {
        show("abcdefghij\nk")
        // Four characters per row: the scrolling area less 8 px, the paddings and the badge's room.
        view.width = view.gutterWidth + 8 + 2 * view.horizontalPadding + view._badgeRoom + 4.5 * view._charWidth
        view.wrapLines = true
        tryCompare(view, "_visualRowCount", 4)
        settle()
        compare(rows(), ["abcd", "efgh", "ij", "k"])
        compare(numbers(), ["1", "", "", "2"])
        compare(view._displayRowCount, 4)
        view.wrapLines = false
        tryCompare(view, "_visualRowCount", 2)
        compare(rows(), ["abcdefghij", "k"])
    }

    // Selection and hit tests place characters at multiples of the character width: it must be
    // the width the rows are drawn with.
    function test_character_width_matches_the_rows() {
        show("MMMMMMMMMMMMMMMMMMMM\n0123456789{}[]\":,.x\n\tx\ry\u2028z")
        const rowText = view._rowRepeater.itemAt(0).children[1]
        compare(rowText.font.family, Theme.font.monospaceFamily)
        fuzzyCompare(rowText.contentWidth, 20 * view._charWidth, 0.5)
        if (!testFonts.held())
            skip("the monospace font is not in this build")
        fuzzyCompare(view._rowRepeater.itemAt(1).children[1].contentWidth, 19 * view._charWidth, 0.5)
        fuzzyCompare(view._rowRepeater.itemAt(2).children[1].contentWidth, 6 * view._charWidth, 0.5)
        compare(view._rowRepeater.itemAt(2).children[1].lineCount, 1)
    }

    // Until the wrap layout lands a wrapped row is its whole line: only a row's worth is laid out.
    function test_wrapping_a_long_line() {
        show("y".repeat(300000))
        view.wrapLines = true
        view.rebuildWrapLayout()
        verify(view._wrapLayoutBusy)
        verify(rows()[0].length <= view._visibleChars, "laid out " + rows()[0].length)
        settle()
        const columns = view._lineIndex.columns
        verify(columns > 10)
        compare(view._visualRowCount, Math.ceil(300000 / columns))
        compare(rows()[0].length, columns)
    }

    function test_gutter_width_data() {
        return [
            { tag: "9 lines", lines: 9, width: 32 },
            { tag: "100000 lines", lines: 100000, width: 66 },
        ]
    }

    function test_gutter_width(data) {
        show("x\n".repeat(data.lines - 1) + "x")
        compare(view._lineCount, data.lines)
        compare(view.gutterWidth, data.width)
    }

    function test_click_clears_the_selection() {
        show("hello world\nsecond line")
        view.selAnchorLine = 0; view.selAnchorChar = 0; view.selActiveLine = 1; view.selActiveChar = 3
        verify(view.hasSelection)
        const p = pointOf(0, 4)
        mouseClick(view, p.x, p.y)
        compare(view.selAnchorLine, -1)
        compare(view.selActiveLine, -1)
        verify(!view.hasSelection)
    }

    function test_drag_selects_and_copies_crlf_exactly() {
        show("abc\r\ndef\r\nxyz")
        const from = pointOf(0, 0)
        const to = pointOf(1, 0)
        mousePress(view, from.x - view._charWidth / 2 + 1, from.y)
        mouseMove(view, to.x - view._charWidth / 2 + 1, to.y)
        mouseRelease(view, to.x - view._charWidth / 2 + 1, to.y)
        compare([view.selStartLine, view.selStartChar, view.selEndLine, view.selEndChar], [0, 0, 1, 0])
        keySequence(StandardKey.Copy)
        compare(testClipboard.text(), "abc\r\n")

        keySequence(StandardKey.SelectAll)
        compare([view.selStartLine, view.selStartChar, view.selEndLine, view.selEndChar], [0, 0, 2, 3])
        keySequence(StandardKey.Copy)
        compare(testClipboard.text(), "abc\r\ndef\r\nxyz")
    }

    function test_copy_past_the_end_of_a_line() {
        show("abc\ndefgh")
        view.selAnchorLine = 0; view.selAnchorChar = 1; view.selActiveLine = 0; view.selActiveChar = 50
        view.copySelection()
        compare(testClipboard.text(), "bc")
        view.selActiveLine = 1; view.selActiveChar = 99
        view.copySelection()
        compare(testClipboard.text(), "bc\ndefgh")
        // Lines past the table are clamped too.
        view.selAnchorLine = 1; view.selAnchorChar = 2; view.selActiveLine = 9; view.selActiveChar = 50
        view.copySelection()
        compare(testClipboard.text(), "fgh")
    }

    function test_highlight_covers_the_selected_part() {
        show("abcdef\nghijkl")
        view.selAnchorLine = 0; view.selAnchorChar = 2; view.selActiveLine = 1; view.selActiveChar = 3
        const first = view._rowRepeater.itemAt(0)
        const second = view._rowRepeater.itemAt(1)
        compare(first.selectionBegin, 2)
        compare(first.selectionEnd, 6)
        compare(second.selectionBegin, 0)
        compare(second.selectionEnd, 3)
    }

    function test_auto_scroll_while_the_pointer_rests_below() {
        show("line\n".repeat(5000))
        const start = pointOf(0, 1)
        mousePress(view, start.x, start.y)
        const below = view.height - 5
        mouseMove(view, start.x, below)
        compare(view._autoScrollY, Math.max(4, below - (view.height - 20)))
        const y0 = view._scrollArea.contentY
        const line0 = view.selActiveLine
        wait(200)
        const y1 = view._scrollArea.contentY
        verify(y1 - y0 >= 4 * 5, "scrolled " + (y1 - y0))
        verify(view.selActiveLine > line0)
        wait(100)
        verify(view._scrollArea.contentY > y1, "keeps growing")
        mouseRelease(view, start.x, below)
        compare(view._autoScrollY, 0)
        const y2 = view._scrollArea.contentY
        wait(100)
        compare(view._scrollArea.contentY, y2)
        verify(view.hasSelection)
    }

    function test_wheel() {
        show(("x".repeat(400) + "\n").repeat(300))
        const p = pointOf(1, 1)
        mouseWheel(view, p.x, p.y, 0, -120)
        compare(view._scrollArea.contentY, 3 * view._lineHeight)
        mouseWheel(view, p.x, p.y, 0, 120)
        compare(view._scrollArea.contentY, 0)
        mouseWheel(view, p.x, p.y, 0, -120, Qt.NoButton, Qt.ShiftModifier)
        compare(view._scrollArea.contentX, 48)
        mouseWheel(view, p.x, p.y, 0, 240, Qt.NoButton, Qt.ShiftModifier)
        compare(view._scrollArea.contentX, 0)
        verify(view._horizontalBar.policy !== 1)

        // While wrapping, Shift with the wheel does nothing and no horizontal bar shows.
        view.wrapLines = true
        settle()
        mouseWheel(view, p.x, p.y, 0, -120, Qt.NoButton, Qt.ShiftModifier)
        compare(view._scrollArea.contentX, 0)
        compare(view._scrollArea.contentY, 0)
        compare(view._horizontalBar.policy, 1)  // always off
        compare(view._scrollArea.contentWidth, view._scrollArea.width)
    }

    // With the focus, Right and Left scroll sideways as far as a Shift+wheel notch; not while
    // wrapping.
    function test_sideways_keys() {
        show(("x".repeat(400) + "\n").repeat(3))
        view.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        compare(view._scrollArea.contentX, 96)
        keyClick(Qt.Key_Left)
        compare(view._scrollArea.contentX, 48)
        view.wrapLines = true
        settle()
        keyClick(Qt.Key_Right)
        compare(view._scrollArea.contentX, 0)
    }

    function test_horizontal_slice_follows_the_scroll() {
        show("0123456789".repeat(100))
        view._scrollArea.contentX = view.horizontalPadding + 250 * view._charWidth
        compare(view._startChar, 250)
        compare(rows()[0], ("0123456789".repeat(100)).substr(250, view._visibleChars))
        const hit = view.hitTest(view._leadingInset + view._subCharOffset + 3.5 * view._charWidth, view.verticalPadding + 1)
        compare(hit.char, 253)
    }

    // The status badge lies at the top right, over the first rows: a line's last characters
    // scrolled fully right, and a wrapped line's first rows, end left of it.
    function test_line_end_clear_of_the_badge_data() {
        return [
            { tag: "scrolled fully right", wrap: false },
            { tag: "wrapped", wrap: true },
        ]
    }
    function test_line_end_clear_of_the_badge(data) {
        show("0123456789".repeat(100) + "END", { wrapLines: data.wrap })
        if (!data.wrap) {
            const p = pointOf(0, 1)
            let before = -1
            while (view._scrollArea.contentX !== before) {
                before = view._scrollArea.contentX
                mouseWheel(view, p.x, p.y, 0, -1200, Qt.NoButton, Qt.ShiftModifier)
            }
            verify(before > 0)
        }
        const row = view._rowRepeater.itemAt(0)
        // The whole text while wrapped is its rows one after the other.
        verify(data.wrap ? row.text.length > 20 && "0123456789".repeat(3).includes(row.text.slice(0, 20))
                         : row.text.endsWith("END"), row.text.slice(-20))
        const rowText = findChild(row, "rowText")
        const end = rowText.mapToItem(view, rowText.contentWidth, 0).x
        const badge = findChild(view, "statusBadge")
        verify(badge.visible)
        const badgeTop = badge.mapToItem(view, 0, 0)
        verify(row.y < badgeTop.y + badge.height, "the first row is below the badge")
        verify(end <= badgeTop.x, "the line ends at " + end + ", the badge starts at " + badgeTop.x)
        verify(rowText.contentWidth <= row.width, "the end is cut by its row")
    }

    function test_text_past_the_worker_limit_shows_both_ends() {
        // More than 16,777,216 UTF-16 units.
        const text = "first line\n" + "0123456789abcdef\n".repeat(1 << 20) + "last line"
        verify(text.length > 16777216)
        show(text)
        compare(view._lineCount, (1 << 20) + 2)
        compare(rows()[0], "first line")
        view._scrollArea.contentY = view._scrollArea.contentHeight - view._scrollArea.height
        const shown = rows()
        compare(shown[shown.length - 1], "last line")
        compare(numbers()[numbers().length - 1], String((1 << 20) + 2))
        // Rows stay in the viewport at any scroll position.
        const lastRow = view._rowRepeater.itemAt(view._rowRepeater.count - 1)
        verify(lastRow.y > 0 && lastRow.y < view.height, "row at " + lastRow.y)
    }
}
}
