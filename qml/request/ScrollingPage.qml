import QtQuick

// A scrolling page that keeps what is being edited in view.
// A field that takes the focus while it lies outside the visible part of the page (Tab or
// Shift+Tab to a row below or above it) is scrolled into view, and into view of a scrolling
// area of the page it lies in, by the shortest move: whole where it fits, else filling the
// page's room. A field already in view stays put.
// The cursor of the text being edited stays in view as it moves (typing, arrows, Ctrl+End),
// also in a text taller than the page's room. Its own scroll view follows it first.
// The area reaches `bleed` pixels past its content's place on every side, so that what a
// control draws around itself (its focus ring) is not cut at the page's edges: the page's
// content goes `bleed` pixels in, and its content height counts both margins.
Flickable {
    id: scroller

    readonly property real bleed: 4
    // Only a cursor that moved is followed: the page shown again, or other content, keeps its
    // top in view while a hidden text keeps the focus. Whoever shows other content clears this.
    property bool followCursor: false
    property Item _cursorItem: null

    contentWidth: width
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height
    onHeightChanged: returnToBounds()
    // A text area that grows by the line just typed moves its cursor once more, and the page's
    // room to scroll grows with it.
    onContentHeightChanged: {
        returnToBounds()
        if (followCursor)
            Qt.callLater(_showCursor)
    }

    Connections {
        target: scroller.Window.window
        function onActiveFocusItemChanged() {
            const item = scroller.Window.window.activeFocusItem
            scroller._cursorItem = item && item.cursorRectangle !== undefined ? item : null
            scroller.followCursor = false
            if (item)
                scroller.showSpan(item, 0, 0, item.width, item.height)
        }
    }
    Connections {
        target: scroller._cursorItem
        ignoreUnknownSignals: true
        function onCursorRectangleChanged() {
            scroller.followCursor = true
            Qt.callLater(scroller._showCursor)
        }
    }
    function _showCursor() {
        const item = _cursorItem
        if (item && item.activeFocus && followCursor) {
            const r = item.cursorRectangle
            showSpan(item, r.x, r.y, Math.max(1, r.width), r.height)
        }
    }

    // Scrolls the areas `item` lies in within the page so that its span (x, y, width, height in
    // its own coordinates) is shown. Nothing for an item outside the page.
    function showSpan(item, x, y, width, height) {
        if (width <= 0 || height <= 0)
            return
        // The scrolling areas the item lies in, innermost first, up to the page's own.
        const areas = []
        let inPage = false
        for (let p = item.parent; p && !inPage; p = p.parent) {
            inPage = p === scroller
            if (p instanceof Flickable)
                areas.push(p)
        }
        if (!inPage)
            return
        // The field's span in the window, cut to what each area shows of it on the way out.
        const whole = item.mapToItem(null, x, y, width, height)
        let top = whole.y, bottom = whole.y + whole.height
        for (const area of areas) {
            const view = area.mapToItem(null, 0, 0, area.width, area.height)
            // The page's area keeps room for the focus ring drawn around a field.
            const margin = area === scroller ? scroller.bleed : 0
            const t = top - margin, b = bottom + margin
            // A field taller than an inner area (a text area filling its own scroll view) leaves
            // that area where its cursor put it.
            if (area === scroller || b - t <= area.height) {
                // The moves that show the span whole (or have it fill the area) lie between these two.
                const low = Math.min(t - view.y, b - view.y - view.height)
                const high = Math.max(t - view.y, b - view.y - view.height)
                const move = Math.max(low, Math.min(0, high))
                const y = Math.max(area.originY - area.topMargin,
                                   Math.min(area.contentY + move,
                                            area.originY + area.contentHeight - area.height + area.bottomMargin))
                if (move !== 0 && y !== area.contentY) {
                    top -= y - area.contentY
                    bottom -= y - area.contentY
                    area.contentY = y
                }
            }
            top = Math.max(top, view.y)
            bottom = Math.min(bottom, view.y + view.height)
            if (bottom <= top)
                return
        }
    }
}
