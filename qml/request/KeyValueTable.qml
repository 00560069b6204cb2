import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import Tarnwick.Models

// A titled key/value table of a request (query parameters or headers): enabled box, key,
// value and remove button per row, or, in bulk mode, the whole table as one text of
// "key:value" lines ("//" before a disabled row). Edits are reported as signals.
// Explicitly sized and placed items rather than a layout or a positioner: the table's height
// follows its rows at once, and an item shown again (the table after bulk edit) is in its place
// at once, never for a frame over the title and the check box, where it would take a click.
Item {
    id: page

    property string title: ""
    property var model: null
    property var bulkPlaceholder: []
    property string removeTooltip: ""
    property var suggestions: []
    // Gives the override warning's tooltip for a row, or an empty text.
    property var warningFor: function(key, disabled) { return "" }
    property alias isBulkEdit: bulkCheck.checked

    signal rowToggled(int tableRow)
    signal keyEdited(int tableRow, string text)
    signal valueEdited(int tableRow, string text)
    signal rowRemoved(int tableRow)
    signal addClicked()
    signal bulkEdited(string text)
    // Asks the page to show this span of `item` (in its coordinates), scrolling as needed.
    signal showRequested(Item item, rect span)

    readonly property real spacing: 10
    implicitHeight: addButton.y + addButton.height

    // The table as bulk text: one line per row, no final line break.
    function bulkText() {
        if (!model)
            return ""
        const lines = []
        for (let r = 0; r < model.rowCount(); ++r) {
            const i = model.index(r, 0)
            lines.push((model.data(i, ParamRole.Disabled) ? "//" : "") + (model.data(i, ParamRole.Key) ?? "") + ":" + (model.data(i, ParamRole.Value) ?? ""))
        }
        return lines.join("\n")
    }

    function updateBulkEdit() {
        bulkArea.text = bulkText()
    }

    // The row "Add New" made is shown at the table's end, and the page is asked to show it with
    // the button below it (the button alone in bulk mode). A row is 40 px.
    function _showAdded() {
        if (!bulkCheck.checked && table.count > 0) {
            table.positionViewAtEnd()
            const above = page.spacing + 40
            page.showRequested(addButton, Qt.rect(0, -above, addButton.width, addButton.height + above))
        } else {
            page.showRequested(addButton, Qt.rect(0, 0, addButton.width, addButton.height))
        }
    }

    // Another request's table: its own bulk text.
    onModelChanged: {
        if (isBulkEdit)
            updateBulkEdit()
    }

    Text {
        id: titleText
        text: page.title
        textFormat: Text.PlainText
        color: Theme.colors.text.secondary._default
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.body_sm
        font.weight: Theme.font.weight.body
    }

    TarnCheckBox {
        id: bulkCheck
        objectName: "bulkEditCheck"
        y: titleText.height + page.spacing
        text: "Bulk edit"
        checked: false
        onToggled: page.updateBulkEdit()
    }

    TableRowsView {
        id: table
        objectName: "table"
        visible: !bulkCheck.checked
        y: bulkCheck.y + bulkCheck.height + page.spacing
        width: page.width
        height: Math.min(count > 0 ? count * 39 + 1 : 0, 300)
        tableModel: page.model
        readonly property real textWidth: Math.max(0, width / 2 - 40)

        delegate: Row {
            id: tableRow
            spacing: -1
            readonly property bool rowDisabled: model.disabled ?? false

            TableCheckCell {
                checked: !tableRow.rowDisabled
                onToggled: page.rowToggled(index)
            }
            TableTextCell {
                width: table.textWidth
                text: model.key ?? ""
                placeholderText: "Key"
                suggestions: page.suggestions
                rowDisabled: tableRow.rowDisabled
                warning: page.warningFor(model.key ?? "", tableRow.rowDisabled)
                onEdited: (text) => page.keyEdited(index, text)
            }
            TableTextCell {
                width: table.textWidth
                text: model.value ?? ""
                placeholderText: "Value"
                rowDisabled: tableRow.rowDisabled
                onEdited: (text) => page.valueEdited(index, text)
            }
            TableRemoveCell {
                tooltipText: page.removeTooltip
                onClicked: page.rowRemoved(index)
            }
        }
    }

    TarnTextArea {
        id: bulkArea
        objectName: "bulkText"
        visible: bulkCheck.checked
        y: table.y
        width: page.width
        height: Math.max(100, Math.min(implicitHeight, 250))
        placeholderText: page.bulkPlaceholder.join("\n")
        environmentVariablesModel: backend.selected_environment_variables_model
        onTextEdited: page.bulkEdited(text)
    }

    TarnButton {
        id: addButton
        objectName: "addNewButton"
        // Below the table or the bulk text, whichever shows; right below the check box while
        // the table is empty.
        y: (bulkCheck.checked ? bulkArea.y + bulkArea.height + page.spacing
                              : table.height > 0 ? table.y + table.height + page.spacing : table.y)
        size: TarnButton.Small
        variant: TarnButton.LinkColored
        text: "Add New"
        startIcon: Component {
            IconImage {
                width: 12
                height: 12
                sourceSize: Qt.size(12, 12)
                source: "icons/plus.svg"
                color: addButton.hovered ? Theme.colors.icon.brand.hover : Theme.colors.icon.brand._default
            }
        }
        onClicked: {
            page.addClicked()
            if (bulkCheck.checked)
                page.updateBulkEdit()
            page._showAdded()
        }
    }
}
