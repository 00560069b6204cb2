import QtQuick
import QtQuick.Controls.Basic

// A text field with a pop-up list of the suggestions that contain its text. The pop-up lives
// in a hit-area item in the window's content item, so no view clips it.
TarnTextField {
    id: control

    property var suggestions: []
    property int maxPopupHeight: 300
    property int highlightedSuggestionIndex: -1
    property var filteredSuggestions: []
    property alias popup: popup
    // Set while a chosen row's text is written, so the write does not reopen the list.
    property bool _choosing: false

    signal suggestionSelected(string value)

    function update_filtered_suggestions() {
        const needle = text.trim().toLowerCase()
        const seen = Object.create(null)
        const kept = []
        const source = suggestions || []
        for (let i = 0; i < source.length; ++i) {
            const item = source[i]
            const value = item === undefined || item === null ? "" : String(item).trim()
            if (value === "") continue
            const lower = value.toLowerCase()
            if (needle !== "" && lower.indexOf(needle) < 0) continue
            if (seen[lower]) continue
            seen[lower] = true
            kept.push(value)
        }
        filteredSuggestions = kept
        if (kept.length === 0)
            highlightedSuggestionIndex = -1
        else if (highlightedSuggestionIndex < 0 || highlightedSuggestionIndex >= kept.length)
            highlightedSuggestionIndex = 0
        if (activeFocus && kept.length > 0 && !_choosing)
            request_open_popup()
        else
            popup.close()
    }

    function can_open_popup() {
        return activeFocus && filteredSuggestions.length > 0 && !popup.opened
    }

    function request_open_popup() {
        if (!can_open_popup()) return
        // Deferred, so that the press that focused the field cannot close it again at once.
        Qt.callLater(() => { if (control.can_open_popup()) control.open_popup() })
    }

    function open_popup() {
        const window = control.Window.window
        if (window) {
            const p = control.mapToItem(window.contentItem, 0, 0)
            hitArea.parent = window.contentItem
            hitArea.x = p.x
            hitArea.y = p.y
        }
        popup.open()
    }

    function is_descendant_of(item, ancestor) {
        for (let it = item; it; it = it.parent)
            if (it === ancestor) return true
        return false
    }

    function should_close_for_focus_loss() {
        const window = control.Window.window
        const focused = window ? window.activeFocusItem : null
        if (!focused) return false
        return !is_descendant_of(focused, control) && !is_descendant_of(focused, popup.contentItem)
               && !is_descendant_of(focused, hitArea)
    }

    function move_highlight(step) {
        if (filteredSuggestions.length === 0) {
            highlightedSuggestionIndex = -1
            return
        }
        if (!popup.opened) open_popup()
        const n = filteredSuggestions.length
        if (highlightedSuggestionIndex < 0)
            highlightedSuggestionIndex = step > 0 ? 0 : n - 1
        else
            highlightedSuggestionIndex = (highlightedSuggestionIndex + step + n) % n
        suggestionList.positionViewAtIndex(highlightedSuggestionIndex, ListView.Contain)
    }

    function choose_suggestion(index) {
        if (index < 0 || index >= filteredSuggestions.length) return
        const value = filteredSuggestions[index]
        _choosing = true
        text = value
        _choosing = false
        suggestionSelected(value)
        cursorPosition = text.length
        popup.close()
    }

    onTextChanged: update_filtered_suggestions()
    onSuggestionsChanged: update_filtered_suggestions()
    onActiveFocusChanged: {
        if (activeFocus)
            update_filtered_suggestions()
        else if (should_close_for_focus_loss())
            popup.close()
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape && popup.opened) {
            popup.close()
            event.accepted = true
        } else if (event.key === Qt.Key_Down) {
            move_highlight(1)
            event.accepted = true
        } else if (event.key === Qt.Key_Up) {
            move_highlight(-1)
            event.accepted = true
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                   && popup.opened && highlightedSuggestionIndex >= 0) {
            choose_suggestion(highlightedSuggestionIndex)
            event.accepted = true
        }
    }

    TapHandler {
        onTapped: {
            control.forceActiveFocus()
            if (control.filteredSuggestions.length > 0) control.request_open_popup()
        }
    }

    Item {
        id: hitArea
        width: control.width
        height: control.height + (popup.opened ? popup.height : 0)
        z: 9999

        Popup {
            id: popup
            y: control.height
            width: control.width
            padding: 8
            height: Math.min(suggestionList.contentHeight, control.maxPopupHeight) + topPadding + bottomPadding
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

            background: Rectangle {
                color: Theme.colors.background.primary.default_alt
                radius: 8
                border.width: 1
                border.color: Theme.colors.border.primary._default
            }

            contentItem: ListView {
                id: suggestionList
                clip: true
                implicitHeight: contentHeight
                model: control.filteredSuggestions
                currentIndex: control.highlightedSuggestionIndex
                boundsBehavior: Flickable.StopAtBounds
                ScrollIndicator.vertical: ScrollIndicator {}

                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string modelData
                    readonly property bool lit: hovered || index === control.highlightedSuggestionIndex
                    width: suggestionList.width
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 4
                    bottomPadding: 4
                    spacing: 8
                    focusPolicy: Qt.NoFocus
                    contentItem: Text {
                        text: row.modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.font.family
                        font.pixelSize: Theme.font.size.body_sm
                        font.weight: Theme.font.weight.body
                        color: row.lit ? Theme.colors.text.primary._default : Theme.colors.text.secondary._default
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 8
                        color: row.lit ? Theme.colors.background.brand._default : "transparent"
                    }
                    onClicked: control.choose_suggestion(index)
                }
            }
        }
    }
}
