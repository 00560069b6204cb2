import QtQuick
import Tarnwick.Models

// The "Headers" page: the request's header table (or its bulk text), with common header
// names offered while typing a key.
Column {
    id: page

    required property var model
    required property int index
    required property int effectiveAuthType
    required property string effectiveAuthApiKeyKey
    required property int effectiveAuthApiKeyAddTo
    property alias isBulkEdit: headerTable.isBulkEdit

    // Asks the request tab to show this span of `item` (in its coordinates).
    signal showRequested(Item item, rect span)

    readonly property var commonHeaderSuggestions: [
        "Accept", "Accept-Encoding", "Accept-Language", "Authorization", "Cache-Control", "Connection",
        "Content-Length", "Content-Range", "Content-Type", "Cookie", "Host", "If-Match", "If-Modified-Since",
        "If-None-Match", "Origin", "Referer", "Sec-Fetch-Dest", "Sec-Fetch-Mode", "Sec-Fetch-Site",
        "User-Agent", "X-API-Key", "X-CSRF-Token", "X-Forwarded-For", "X-Forwarded-Proto", "X-Requested-With"
    ]

    spacing: 10

    function rowValid() { return index >= 0 && index < backend.tabs.rowCount() }
    function updateBulkEdit() { headerTable.updateBulkEdit() }

    // The header the effective authorization writes in place of this row, by the send's rule.
    function warningFor(key, disabled) {
        if (disabled)
            return ""
        const generated = AuthorizationRules.replacingHeader(effectiveAuthType, effectiveAuthApiKeyKey,
                                                             effectiveAuthApiKeyAddTo, key)
        return generated === "" ? ""
               : "This header will be overridden by the generated " + generated
                 + " header due to the current authorization settings"
    }

    // Another tab shown while in bulk mode: its own table's text.
    onIndexChanged: {
        if (headerTable.isBulkEdit)
            headerTable.updateBulkEdit()
    }

    KeyValueTable {
        id: headerTable
        width: page.width
        title: "Headers"
        model: page.model
        removeTooltip: "Remove Header"
        suggestions: page.commonHeaderSuggestions
        bulkPlaceholder: ["Headers are listed one per line", "Keys and values are separated by :",
                          "Prepend // to any line to disable that header"]
        warningFor: page.warningFor
        onRowToggled: (r) => { if (page.rowValid()) backend.toggle_header(page.index, r) }
        onKeyEdited: (r, text) => { if (page.rowValid()) backend.update_header_key(page.index, r, text) }
        onValueEdited: (r, text) => { if (page.rowValid()) backend.update_header_value(page.index, r, text) }
        onRowRemoved: (r) => { if (page.rowValid()) backend.remove_header(page.index, r) }
        onAddClicked: { if (page.rowValid()) backend.add_header(page.index) }
        onBulkEdited: (text) => { if (page.rowValid()) backend.bulk_edit_headers(page.index, text) }
        onShowRequested: (item, span) => page.showRequested(item, span)
    }
}
