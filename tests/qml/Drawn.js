.pragma library

// What a window test can see of an item: the part of its rectangle that is drawn, in window
// coordinates, cut by every clipping ancestor and by the window; empty when it or an
// ancestor is hidden.
function drawnRect(item) {
    let root = item
    while (root.parent)
        root = root.parent
    const r = item.mapToItem(null, 0, 0, item.width, item.height)
    // The root is the window's content item, as large as the window.
    let left = Math.max(0, r.x), top = Math.max(0, r.y)
    let right = Math.min(root.width, r.x + r.width), bottom = Math.min(root.height, r.y + r.height)
    for (let p = item; p; p = p.parent) {
        if (!p.visible || p.opacity === 0)
            return Qt.rect(0, 0, 0, 0)
        if (p.clip) {
            const c = p.mapToItem(null, 0, 0, p.width, p.height)
            left = Math.max(left, c.x)
            top = Math.max(top, c.y)
            right = Math.min(right, c.x + c.width)
            bottom = Math.min(bottom, c.y + c.height)
        }
    }
    return right > left && bottom > top ? Qt.rect(left, top, right - left, bottom - top) : Qt.rect(0, 0, 0, 0)
}

function windowRect(item) {
    return item.mapToItem(null, 0, 0, item.width, item.height)
}

// Whether nothing of the item is cut off.
function whollyDrawn(item) {
    const drawn = drawnRect(item), whole = windowRect(item)
    return Math.abs(drawn.height - whole.height) < 0.5 && Math.abs(drawn.width - whole.width) < 0.5
}
