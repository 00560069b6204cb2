import QtQuick
import QtQuick.Controls.Basic
import Tarnwick.Response

// A read-only, monospaced view of a response text of any size, with line numbers. Only the
// rows in view exist, and without wrapping only about one viewport width of each row is laid
// out. The line table and the wrap layout come from a ResponseLineIndex, built off the UI
// thread; this view only asks it about the rows it shows.
//
// The text is the role `textRole` of row `textRow` of `textModel`, which the index reads in
// C++: a whole response never becomes a script string, which would outlive the response until
// the engine next collects.
//
// The rows, the line numbers and the selection are drawn in a layer that does not scroll: each
// position is computed here (row top less contentY) so that only small numbers reach the
// scene graph, whose single-precision transforms would misplace rows far down a large body.
Rectangle {
    id: view

    property var textModel: null
    property int textRow: -1
    property string textRole: ""
    // The length of the text shown (once its line table is ready) or about to be.
    readonly property real textLength: lineIndex.sourceLength
    property bool wrapLines: false
    property int horizontalPadding: 2
    property int verticalPadding: 16
    property real wheelVerticalStepMultiplier: 3.0
    readonly property int gutterWidth: Math.max(32, String(_lineCount).length * 9 + 12)
    // Where each text opens: when set, a function giving the point ({x, y}) to scroll to once
    // another text (or another model row) is shown, so that a viewer showing several texts in
    // turn keeps each one's place; without it each text opens at its top. `scrolledTo` tells
    // every move after that.
    property var openingPosition: null
    signal scrolledTo(real x, real y)
    // From a change of text until its lines and layout have landed and it has been scrolled to
    // its opening position: moves meanwhile belong to no text.
    property bool _opening: true

    // Line cache: the figures of the index's current table. The lines and their offsets are
    // lookups on the index (lineSlice, lineStart, lineLength).
    property real _lineCount: 1
    property real _maxLineLength: 0
    property int _lineCacheRevision: 0
    property bool _lineCacheBusy: false

    // Wrap layout: the row count of the index's current layout; the rows' lines, first
    // characters, lengths and first-segment flags are lookups on the index (displayRow…).
    property real _visualRowCount: 1
    property int _wrapLayoutRevision: 0
    property bool _wrapLayoutBusy: false
    // Raised whenever the rows show other text, so that their bindings read the index again.
    property int _rowsVersion: 0

    // Metrics.
    readonly property real _charWidth: Math.max(1, charMetrics.advanceWidth)
    readonly property real _lineHeight: Math.max(monoMetrics.height, Theme.font.size.body_sm + 2)
    readonly property real _displayRowCount: wrapLines ? _visualRowCount : _lineCount
    property real _renderViewportWidth: 1
    property real _renderViewportHeight: 1

    // Visible rows and characters.
    readonly property real _firstVisibleRow: Math.max(0, Math.floor(Math.max(scrollArea.contentY - verticalPadding, 0) / _lineHeight))
    readonly property int _visibleRowCount: Math.max(1, Math.ceil(_renderViewportHeight / _lineHeight) + 2)
    readonly property real _lastVisibleRow: Math.min(_displayRowCount - 1, _firstVisibleRow + _visibleRowCount - 1)
    readonly property real _startChar: Math.floor(Math.max(scrollArea.contentX - horizontalPadding, 0) / _charWidth)
    readonly property real _subCharOffset: -(Math.max(scrollArea.contentX - horizontalPadding, 0) % _charWidth)
    readonly property int _visibleChars: Math.max(32, Math.ceil((_renderViewportWidth + _charWidth) / _charWidth) + 24)
    // The width the status badge takes at the right of the text, top right over the first
    // rows: wrapped rows end left of it, and so does the longest line scrolled fully right.
    readonly property real _badgeRoom: badge.width + 2 * badge.anchors.rightMargin
    readonly property real _leadingInset: wrapLines ? horizontalPadding + 8 : Math.max(0, horizontalPadding - scrollArea.contentX + 8)

    // Selection, in (line, character) positions of the text.
    property real selAnchorLine: -1
    property real selAnchorChar: -1
    property real selActiveLine: -1
    property real selActiveChar: -1
    property bool isSelecting: false
    readonly property bool _anchorFirst: selAnchorLine < selActiveLine || (selAnchorLine === selActiveLine && selAnchorChar <= selActiveChar)
    readonly property real selStartLine: _anchorFirst ? selAnchorLine : selActiveLine
    readonly property real selStartChar: _anchorFirst ? selAnchorChar : selActiveChar
    readonly property real selEndLine: _anchorFirst ? selActiveLine : selAnchorLine
    readonly property real selEndChar: _anchorFirst ? selActiveChar : selAnchorChar
    readonly property bool hasSelection: selStartLine >= 0 && selEndLine >= 0
                                         && (selStartLine !== selEndLine || selStartChar !== selEndChar)

    property real _autoScrollX: 0
    property real _autoScrollY: 0
    property real _lastMouseX: 0
    property real _lastMouseY: 0

    readonly property alias _lineIndex: lineIndex
    readonly property alias _scrollArea: scrollArea
    readonly property Item _rowRepeater: textRows.repeater
    readonly property Item _gutterRepeater: gutter.repeater
    readonly property Item _badgeText: badge.label
    readonly property alias _horizontalBar: horizontalBar

    color: Theme.colors.background.primary.default_alt
    border.width: Theme.border.xs
    border.color: Theme.colors.border.primary._default
    radius: Theme.border.radius.md
    clip: true
    // Tab reaches the view; with the focus, the arrows, Page Up, Page Down, Home and End scroll it.
    activeFocusOnTab: true
    Keys.onPressed: (event) => _key(event)

    FontMetrics {
        id: monoMetrics
        font.family: Theme.font.monospaceFamily
        font.pixelSize: Theme.font.size.body_sm
    }
    // One character's advance, as a property that follows the font once it has loaded.
    TextMetrics {
        id: charMetrics
        font: monoMetrics.font
        text: "M"
    }

    ResponseLineIndex {
        id: lineIndex
        textModel: view.textModel
        textRow: view.textRow
        textRole: view.textRole
        onSourceTextChanged: view.rebuildLinesAsync()
        onLinesReady: revision => view._applyLines(revision)
        onWrapReady: revision => view._applyWrapLayout(revision)
    }

    function rebuildLinesAsync() {
        _opening = true
        _lineCacheRevision += 1
        _lineCacheBusy = true
        lineIndex.rebuildLinesFromSource(_lineCacheRevision)
    }

    function _applyLines(revision) {
        if (revision !== _lineCacheRevision)
            return
        _lineCacheBusy = false
        _lineCount = Math.max(1, lineIndex.lineCount)
        _maxLineLength = Math.max(0, lineIndex.maxLineLength)
        _rowsVersion += 1
        rebuildWrapLayout()
        _openWhenLaidOut()
    }

    function _openWhenLaidOut() {
        if (!_opening || _lineCacheBusy || _wrapLayoutBusy)
            return
        const at = openingPosition ? openingPosition() : null
        _opening = false
        _scrollTo(at ? at.x : 0, at ? at.y : 0)
    }

    function commitRenderViewportSize() {
        const w = Math.max(1, Math.floor(scrollArea.width / _charWidth) * _charWidth)
        const h = Math.max(1, Math.floor(scrollArea.height / _lineHeight) * _lineHeight)
        if (w !== _renderViewportWidth)
            _renderViewportWidth = w
        if (h !== _renderViewportHeight)
            _renderViewportHeight = h
        wrapTimer.restart()
    }

    function rebuildWrapLayout() {
        _wrapLayoutRevision += 1
        if (!wrapLines) {
            lineIndex.rebuildWrap(_wrapLayoutRevision, 0)
            _wrapLayoutBusy = false
            _visualRowCount = Math.max(1, _lineCount)
            _rowsVersion += 1
            return
        }
        const available = Math.max(1, scrollArea.width - 8 - 2 * horizontalPadding - _badgeRoom)
        const columns = Math.max(1, Math.floor(available / _charWidth))
        if (lineIndex.rebuildWrap(_wrapLayoutRevision, columns))
            _applyWrapLayout(_wrapLayoutRevision)
        else
            _wrapLayoutBusy = true
    }

    function _applyWrapLayout(revision) {
        if (revision !== _wrapLayoutRevision)
            return
        _wrapLayoutBusy = false
        _visualRowCount = Math.max(1, lineIndex.rowCount)
        _rowsVersion += 1
        _openWhenLaidOut()
    }

    function displayRowToLine(row) {
        return wrapLines ? lineIndex.rowLine(row) : row
    }

    function displayRowStartChar(row) {
        return wrapLines ? lineIndex.rowStart(row) : 0
    }

    function isDisplayRowFirstSegment(row) {
        return wrapLines ? lineIndex.rowIsFirstSegment(row) : true
    }

    // Characters in the row: its segment while wrapping, else the whole line.
    function _displayRowLength(row) {
        return wrapLines ? lineIndex.rowLength(row) : lineIndex.lineLength(row)
    }

    // The text the row shows: its segment while wrapping, else the visible slice of its line.
    function displayRowText(row) {
        // Until its layout lands a wrapped row is a whole line: never more than a row's worth.
        if (wrapLines)
            return lineIndex.lineSlice(lineIndex.rowLine(row), lineIndex.rowStart(row),
                                       Math.min(lineIndex.rowLength(row), _visibleChars))
        return lineIndex.lineSlice(row, _startChar, _visibleChars)
    }

    function _lineLength(line) {
        return line >= 0 && line < lineIndex.lineCount ? lineIndex.lineLength(line) : 0
    }

    function _clamp(value, low, high) {
        return Math.max(low, Math.min(high, value))
    }

    function hitTest(x, y) {
        const row = _clamp(Math.floor((y + scrollArea.contentY - verticalPadding) / _lineHeight), 0, _displayRowCount - 1)
        const line = displayRowToLine(row)
        const length = _lineLength(line)
        if (!wrapLines) {
            const offset = Math.floor((x - _leadingInset - _subCharOffset) / _charWidth)
            return { line: line, char: _clamp(_startChar + offset, 0, length) }
        }
        const first = displayRowStartChar(row)
        const end = Math.min(first + _displayRowLength(row), length)
        const ch = first + Math.max(0, Math.floor((x - _leadingInset) / _charWidth))
        return { line: line, char: _clamp(ch, first, Math.max(first, end)) }
    }

    function beginSelection(x, y) {
        const hit = hitTest(x, y)
        selAnchorLine = hit.line
        selAnchorChar = hit.char
        selActiveLine = hit.line
        selActiveChar = hit.char
        _lastMouseX = x
        _lastMouseY = y
        isSelecting = true
    }

    function _edgeStep(position, size) {
        const margin = 20
        if (position < margin)
            return -Math.max(4, margin - position)
        if (position > size - margin)
            return Math.max(4, position - (size - margin))
        return 0
    }

    function updateSelection(x, y) {
        _lastMouseX = x
        _lastMouseY = y
        const hit = hitTest(x, y)
        selActiveLine = hit.line
        selActiveChar = hit.char
        _autoScrollY = _edgeStep(y, selectionArea.height)
        _autoScrollX = wrapLines ? 0 : _edgeStep(x, selectionArea.width)
    }

    function clearSelectionAutoScroll() {
        _autoScrollX = 0
        _autoScrollY = 0
    }

    function _scrollTo(x, y) {
        scrollArea.contentX = _clamp(x, 0, Math.max(0, scrollArea.contentWidth - scrollArea.width))
        scrollArea.contentY = _clamp(y, 0, Math.max(0, scrollArea.contentHeight - scrollArea.height))
    }

    function _autoScrollStep() {
        _scrollTo(wrapLines ? scrollArea.contentX : scrollArea.contentX + _autoScrollX, scrollArea.contentY + _autoScrollY)
        const hit = hitTest(_lastMouseX, _lastMouseY)
        selActiveLine = hit.line
        selActiveChar = hit.char
    }

    function selectAll() {
        const last = Math.max(0, lineIndex.lineCount - 1)
        selAnchorLine = 0
        selAnchorChar = 0
        selActiveLine = last
        selActiveChar = _lineLength(last)
    }

    function copySelection() {
        if (!hasSelection || lineIndex.lineCount < 1)
            return
        const last = lineIndex.lineCount - 1
        const startLine = _clamp(selStartLine, 0, last)
        const endLine = _clamp(selEndLine, 0, last)
        const startChar = _clamp(selStartChar, 0, _lineLength(startLine))
        const endChar = _clamp(selEndChar, 0, _lineLength(endLine))
        const length = lineIndex.textLength
        const begin = Math.min(lineIndex.lineStart(startLine) + startChar, length)
        const end = Math.min(Math.max(lineIndex.lineStart(endLine) + endChar, begin), length)
        if (end > begin)
            lineIndex.copyToClipboard(begin, end)
    }

    function _wheel(wheel) {
        if (wheel.modifiers & Qt.ShiftModifier) {
            const delta = wheel.angleDelta.x !== 0 ? wheel.angleDelta.x : wheel.angleDelta.y
            if (!wrapLines)
                _scrollTo(scrollArea.contentX - delta / 120 * 48, scrollArea.contentY)
            wheel.accepted = true
            return
        }
        if (wheel.angleDelta.y === 0) {
            wheel.accepted = false
            return
        }
        _scrollTo(scrollArea.contentX, scrollArea.contentY - wheel.angleDelta.y / 120 * _lineHeight * wheelVerticalStepMultiplier)
        wheel.accepted = true
    }

    // Up and Down scroll by a row, Page Up and Page Down by the rows in view, Home and End to
    // the first and the last row; Left and Right, without wrapping, as far as a wheel notch
    // with Shift.
    function _key(event) {
        const x = scrollArea.contentX, y = scrollArea.contentY
        const page = Math.max(_lineHeight, _renderViewportHeight)
        switch (event.key) {
        case Qt.Key_Up: _scrollTo(x, y - _lineHeight); break
        case Qt.Key_Down: _scrollTo(x, y + _lineHeight); break
        case Qt.Key_PageUp: _scrollTo(x, y - page); break
        case Qt.Key_PageDown: _scrollTo(x, y + page); break
        case Qt.Key_Home: _scrollTo(x, 0); break
        case Qt.Key_End: _scrollTo(x, scrollArea.contentHeight); break
        case Qt.Key_Left: if (!wrapLines) _scrollTo(x - 48, y); break
        case Qt.Key_Right: if (!wrapLines) _scrollTo(x + 48, y); break
        default: event.accepted = false; return
        }
        event.accepted = true
    }

    // A font that arrives later changes the metrics: snap the viewport to them again.
    on_CharWidthChanged: viewportTimer.restart()
    on_LineHeightChanged: viewportTimer.restart()
    on_BadgeRoomChanged: wrapTimer.restart()
    // Another row may hold the same text (and then no new lines come): it opens at its own place.
    onTextRowChanged: {
        _opening = true
        Qt.callLater(_openWhenLaidOut)
    }
    onWrapLinesChanged: {
        scrollArea.contentX = 0
        wrapTimer.restart()
    }
    Component.onCompleted: {
        commitRenderViewportSize()
        rebuildLinesAsync()
    }

    Timer {
        id: viewportTimer
        interval: 24
        onTriggered: view.commitRenderViewportSize()
    }

    Timer {
        id: wrapTimer
        interval: 24
        onTriggered: view.rebuildWrapLayout()
    }

    Timer {
        id: autoScrollTimer
        interval: 16
        repeat: true
        running: view.isSelecting && (view._autoScrollX !== 0 || view._autoScrollY !== 0)
        onTriggered: view._autoScrollStep()
    }

    Shortcut {
        sequences: [StandardKey.Copy]
        enabled: view.visible && view.hasSelection
        onActivated: view.copySelection()
    }

    Shortcut {
        sequences: [StandardKey.SelectAll]
        enabled: view.visible
        onActivated: view.selectAll()
    }

    // Gutter: the line number on each row that starts a line.
    ResponseLineGutter {
        id: gutter
        width: view.gutterWidth
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        firstRow: view._firstVisibleRow
        rowCount: Math.max(0, view._lastVisibleRow - view._firstVisibleRow + 1)
        rowHeight: view._lineHeight
        rowOrigin: view.verticalPadding - scrollArea.contentY
        rowsVersion: view._rowsVersion
        numberOf: row => view.isDisplayRowFirstSegment(row) ? String(view.displayRowToLine(row) + 1) : ""
    }

    // The rows, in viewport coordinates of the scrolling area below.
    ResponseTextRows {
        id: textRows
        anchors.fill: scrollArea
        firstRow: view._firstVisibleRow
        rowCount: Math.max(0, view._lastVisibleRow - view._firstVisibleRow + 1)
        rowHeight: view._lineHeight
        rowOrigin: view.verticalPadding - scrollArea.contentY
        rowsVersion: view._rowsVersion
        wrapLines: view.wrapLines
        rowX: view.wrapLines ? view._leadingInset : view._leadingInset + view._subCharOffset
        rowWidth: view._renderViewportWidth + view._charWidth
        charWidth: view._charWidth
        sliceStart: view._startChar
        sliceLength: view._visibleChars
        selStartLine: view.selStartLine
        selStartChar: view.selStartChar
        selEndLine: view.selEndLine
        selEndChar: view.selEndChar
        lineOf: row => view.displayRowToLine(row)
        segmentStartOf: row => view.displayRowStartChar(row)
        segmentLengthOf: row => view._displayRowLength(row)
        lineLengthOf: line => view._lineLength(line)
        textOf: row => view.displayRowText(row)
    }

    Flickable {
        id: scrollArea
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: gutter.right
        anchors.right: parent.right
        // Scrolled fully right, the ends of the lines stop left of the status badge.
        contentWidth: view.wrapLines ? width
                                     : Math.max(width, view._maxLineLength * view._charWidth + 2 * view.horizontalPadding
                                                       + view._badgeRoom)
        contentHeight: Math.max(height, view._displayRowCount * view._lineHeight + 2 * view.verticalPadding)
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
        clip: true

        onWidthChanged: viewportTimer.restart()
        onHeightChanged: viewportTimer.restart()
        onContentXChanged: if (!view._opening) view.scrolledTo(contentX, contentY)
        onContentYChanged: if (!view._opening) view.scrolledTo(contentX, contentY)

        ScrollBar.vertical: ScrollBar { id: verticalBar; policy: ScrollBar.AsNeeded }
        ScrollBar.horizontal: ScrollBar {
            id: horizontalBar
            policy: view.wrapLines ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded
        }
    }

    ResponseSelectionArea {
        id: selectionArea
        view: view
        anchors.top: scrollArea.top
        anchors.left: scrollArea.left
        width: scrollArea.width - (verticalBar.visible && verticalBar.size < 1 ? verticalBar.width : 0)
        height: scrollArea.height - (horizontalBar.visible && horizontalBar.size < 1 ? horizontalBar.height : 0)
        onWheel: wheel => view._wheel(wheel)
    }

    // Status badge, top right over the first rows.
    ResponseStatusBadge {
        id: badge
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 8
        anchors.rightMargin: 8
        busy: view._lineCacheBusy || view._wrapLayoutBusy
    }

    // While it has the focus, a brand border as a text field has, drawn over the gutter too.
    Rectangle {
        objectName: "focusFrame"
        anchors.fill: parent
        visible: view.activeFocus
        color: "transparent"
        radius: view.radius
        border.width: Theme.border.sm
        border.color: Theme.colors.border.brand._default
    }
}
