import QtQuick
import QtQuick.Controls.Basic

// The kit's menu. Its items are laid out by the menu's own children (a column of TarnMenuItem,
// separators and repeaters), so the keys are handled here: Up and Down move between the items
// that are shown and enabled, round from the last to the first, and Enter or Return chooses
// the focused one (Space does, as on any button).
Menu {
    id: menu

    property int popupWidth: 150

    // The menu's items that are shown, from the top; only the enabled ones with `enabledOnly`.
    function _shownItems(enabledOnly) {
        const found = []
        const walk = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible)
                    continue
                // A menu item, and no other item, has `subMenu` (null when it opens none).
                if (child.subMenu !== undefined) {
                    if (child.enabled || !enabledOnly)
                        found.push(child)
                } else {
                    walk(child)
                }
            }
        }
        walk(list)
        return found.sort((a, b) => a.mapToItem(list, 0, 0).y - b.mapToItem(list, 0, 0).y)
    }

    function _focusedItem(items) {
        return items.findIndex((item) => item.activeFocus)
    }

    function _move(step) {
        const items = _shownItems(true)
        if (items.length === 0)
            return
        const at = _focusedItem(items)
        const next = at < 0 ? (step > 0 ? 0 : items.length - 1) : (at + step + items.length) % items.length
        items[next].forceActiveFocus(Qt.TabFocusReason)
    }

    padding: 8

    // The menu opens with no item focused (not the one focused when it last closed), and the
    // keys reach the list first.
    onOpened: {
        for (const item of _shownItems(false))
            item.focus = false
        list.forceActiveFocus()
    }

    contentItem: ListView {
        id: list
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > Window.window.height : false
        clip: true
        keyNavigationEnabled: false
        ScrollIndicator.vertical: ScrollIndicator {}

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
                menu._move(event.key === Qt.Key_Down ? 1 : -1)
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                const items = menu._shownItems(true)
                const at = menu._focusedItem(items)
                if (at >= 0)
                    items[at].click()
                event.accepted = true
            }
        }
    }

    background: Rectangle {
        implicitWidth: menu.popupWidth
        color: Theme.colors.background.primary.default_alt
        radius: 8
        border.width: 1
        border.color: Theme.colors.border.primary._default
    }
}
