import QtQuick
import QtQuick.Controls.impl

// The last cell of an editor table row: removes the row, on a click or on Space while it has
// the focus (Tab reaches it). Its tooltip is built only while the pointer is over it.
Rectangle {
    id: cell

    property string tooltipText: ""
    signal clicked()

    implicitWidth: 40
    implicitHeight: 40
    color: Theme.colors.background.primary.default_alt
    border.width: 1
    border.color: Theme.colors.border.primary._default
    activeFocusOnTab: true
    // Space removes the row too. The focus then stays in the table, on the remove cell that
    // takes this one's place, else on the one above it; with no row left, it goes on to what
    // follows the table.
    Keys.onSpacePressed: {
        let view = cell.parent
        while (view && !(view instanceof Flickable))
            view = view.parent
        if (!view) {
            cell.clicked()
            return
        }
        const content = view.contentItem
        const at = cell.mapToItem(content, cell.width / 2, cell.height / 2)
        const rowStep = cell.height - cell.border.width
        // The item that takes the focus from Tab at (x, y) of `item`, or null. (A view keeps
        // items of its own over its rows, so this looks through every child there.)
        const focusableAt = (item, x, y) => {
            for (let i = item.children.length - 1; i >= 0; --i) {
                const child = item.children[i]
                if (!child.visible || x < child.x || y < child.y || x >= child.x + child.width || y >= child.y + child.height)
                    continue
                const found = child.activeFocusOnTab ? child : focusableAt(child, x - child.x, y - child.y)
                if (found)
                    return found
            }
            return null
        }
        // The cell may be gone once its row is: nothing of it is read from here on.
        cell.clicked()
        // The view takes the removal in now rather than before its next frame.
        view.forceLayout()
        // A row past the end can still be drawn until the view's next frame: rows are looked for
        // only where rows remain.
        const rows = view.rows !== undefined ? view.rows : view.count
        const rowAt = (y) => y < rows * rowStep ? focusableAt(content, at.x, y) : null
        let target = rowAt(at.y) ?? rowAt(at.y - rowStep)
        // The first item after the view in the Tab order (a table view can give itself first).
        const inView = (item) => {
            for (let p = item; p; p = p.parent) {
                if (p === view)
                    return true
            }
            return false
        }
        for (let next = view.nextItemInFocusChain(true), turns = 0; !target && next && turns < 8; ++turns) {
            if (!inView(next))
                target = next
            next = next.nextItemInFocusChain(true)
        }
        if (target)
            target.forceActiveFocus(Qt.TabFocusReason)
    }

    Rectangle {
        x: 1
        y: 1
        width: 38
        height: 38
        color: hover.hovered ? Theme.colors.background.error._default : "transparent"
        IconImage {
            anchors.centerIn: parent
            width: 20
            height: 20
            sourceSize: Qt.size(20, 20)
            source: "icons/close.svg"
            color: hover.hovered ? Theme.colors.icon.error._default : Theme.colors.icon.tertiary._default
        }
    }
    // Drawn inside the cell, as on the enabled cell: its neighbours overlap its border.
    TarnFocusRing {
        visible: cell.activeFocus
        anchors.margins: 2
        radius: 2
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: cell.clicked()
    }
    Loader {
        active: hover.hovered && cell.tooltipText !== ""
        sourceComponent: TarnToolTip {
            text: cell.tooltipText
            delay: 500
            visible: true
        }
    }
}
