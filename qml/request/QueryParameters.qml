import QtQuick
import QtQuick.Controls.Basic
import Tarnwick.Models

// The "Parameters" page: the query table (or its bulk text) and, when the URL's path has
// ":name" segments, the table of their values. Columns of explicitly sized items, so that each
// table's height follows its rows at once.
Column {
    id: page

    required property var model
    required property var pathParamsModel
    required property int index
    required property int effectiveAuthType
    required property string effectiveAuthApiKeyKey
    required property int effectiveAuthApiKeyAddTo
    property alias isBulkEdit: queries.isBulkEdit

    // Asks the request tab to show this span of `item` (in its coordinates).
    signal showRequested(Item item, rect span)

    spacing: 10

    function rowValid() { return index >= 0 && index < backend.tabs.rowCount() }
    function updateBulkEdit() { queries.updateBulkEdit() }

    // The parameter the effective authorization writes in place of this row, by the send's rule.
    function warningFor(key, disabled) {
        const name = disabled ? "" : AuthorizationRules.replacingQueryParam(effectiveAuthType, effectiveAuthApiKeyKey,
                                                                           effectiveAuthApiKeyAddTo, key)
        if (name === "")
            return ""
        return "This query parameter will be overridden by the generated " + name
                + " parameter due to the current authorization settings"
    }

    // Another tab shown while in bulk mode: its own table's text.
    onIndexChanged: {
        if (queries.isBulkEdit)
            queries.updateBulkEdit()
    }

    KeyValueTable {
        id: queries
        width: page.width
        title: "Query Parameters"
        model: page.model
        removeTooltip: "Remove Query"
        bulkPlaceholder: ["Queries are listed one per line", "Keys and values are separated by :",
                          "Prepend // to any line to disable that query"]
        warningFor: page.warningFor
        onRowToggled: (r) => { if (page.rowValid()) backend.toggle_query_param(page.index, r) }
        onKeyEdited: (r, text) => { if (page.rowValid()) backend.update_query_param_key(page.index, r, text) }
        onValueEdited: (r, text) => { if (page.rowValid()) backend.update_query_param_value(page.index, r, text) }
        onRowRemoved: (r) => { if (page.rowValid()) backend.remove_query_param(page.index, r) }
        onAddClicked: { if (page.rowValid()) backend.add_query_param(page.index) }
        onBulkEdited: (text) => { if (page.rowValid()) backend.bulk_edit_query_params(page.index, text) }
        onShowRequested: (item, span) => page.showRequested(item, span)
    }

    Column {
        visible: pathTable.count > 0
        width: page.width
        spacing: 10

        Rectangle {
            width: page.width
            height: 1
            color: Theme.colors.border.primary._default
        }
        Text {
            text: "Path Parameters"
            textFormat: Text.PlainText
            color: Theme.colors.text.secondary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_sm
            font.weight: Theme.font.weight.body
        }
        TableRowsView {
            id: pathTable
            objectName: "pathTable"
            width: page.width
            height: Math.min(count > 0 ? count * 39 + 1 : 0, 180)
            tableModel: page.pathParamsModel

            delegate: Row {
                spacing: -1
                TableTextCell {
                    width: pathTable.width * 0.35
                    text: model.key ?? ""
                    placeholderText: "Key"
                    readOnly: true
                    focusBorder: false
                    textColor: Theme.colors.text.secondary._default
                }
                TableTextCell {
                    width: pathTable.width * 0.65
                    text: model.value ?? ""
                    placeholderText: "Value"
                    onEdited: (text) => { if (page.rowValid()) backend.update_path_param_value(page.index, index, text) }
                }
            }
        }
    }
}
