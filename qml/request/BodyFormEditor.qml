import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import Qt.labs.qmlmodels

// The form table of a body (multipart or url-encoded): the header row, the table merged into
// its lower border, 16 px, then "Add New". Every edit goes to the backend at once with the
// tab's row. A multipart file row picks its files with "Upload file".
Item {
    id: formEditorItem

    property int requestIndex: -1
    property var formModel: null
    property bool multipart: false

    // Asks the request tab to show this span of `item` (in its coordinates).
    signal showRequested(Item item, rect span)

    function _rowValid() { return requestIndex >= 0 && requestIndex < backend.tabs.rowCount() }
    function _baseName(path) {
        const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"))
        return path.substring(cut + 1)
    }

    implicitHeight: addFieldButton.y + addFieldButton.height

    // The row "Add New" made is shown at the table's end once the table has it, and the
    // page is asked to show it with the button below it. A row is 40 px.
    property int _addedRow: -1
    function _showAdded() {
        if (_addedRow < 0 || formTable.rows <= _addedRow)
            return
        _addedRow = -1
        formTable.positionViewAtRow(formTable.rows - 1, TableView.AlignBottom)
        const above = addFieldButton.y - formTable.y - formTable.height + 40
        formEditorItem.showRequested(addFieldButton, Qt.rect(0, -above, addFieldButton.width, addFieldButton.height + above))
    }

    HorizontalHeaderView {
        id: formHeader
        width: formEditorItem.width
        height: 30
        syncView: formTable
        clip: true
        interactive: false
        delegate: Rectangle {
            implicitWidth: 40
            implicitHeight: 30
            color: Theme.colors.background.secondary._default
            border.width: 1
            border.color: Theme.colors.border.primary._default
            Text {
                anchors.fill: parent
                anchors.leftMargin: 12
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: model.display ?? ""
                textFormat: Text.PlainText
                color: Theme.colors.text.secondary._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.label
                font.weight: 700
            }
        }
    }

    TableView {
        id: formTable
        objectName: "formTable"
        y: formHeader.height - 1
        width: formEditorItem.width
        height: Math.min(rows > 0 ? rows * 39 + 1 : 0, 300)
        model: formEditorItem.formModel
        // Another request's rows are shown from the top, not from where the last ones were left.
        onModelChanged: contentY = originY
        columnSpacing: -1
        rowSpacing: -1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        columnWidthProvider: function(column) {
            if (column === 0 || column === columns - 1)
                return 40
            if (columns === 6)
                return column === 4 ? 80 : Math.max(0, (width - 160) / 3)
            return Math.max(0, width / 2 - 40)
        }
        rowHeightProvider: function(row) { return 40 }
        onWidthChanged: Qt.callLater(forceLayout)
        onColumnsChanged: Qt.callLater(forceLayout)
        // Once the table's height follows its new row count.
        onRowsChanged: Qt.callLater(formEditorItem._showAdded)

        delegate: DelegateChooser {
            DelegateChoice {
                column: 0
                TableCheckCell {
                    checked: !(model.disabled ?? false)
                    onToggled: { if (formEditorItem._rowValid()) backend.toggle_form_field(formEditorItem.requestIndex, row) }
                }
            }
            DelegateChoice {
                column: 1
                TableTextCell {
                    text: model.key ?? ""
                    placeholderText: "Key"
                    rowDisabled: model.disabled ?? false
                    onEdited: (text) => { if (formEditorItem._rowValid()) backend.update_form_field_key(formEditorItem.requestIndex, row, text) }
                }
            }
            DelegateChoice {
                column: 2
                Loader {
                    readonly property int tableRow: row
                    readonly property var rowModel: model
                    sourceComponent: formEditorItem.multipart && (model.is_file ?? false) ? fileCell : valueCell
                }
            }
            DelegateChoice {
                column: 3
                Loader {
                    readonly property int tableRow: row
                    readonly property var rowModel: model
                    sourceComponent: formTable.columns === 6 ? contentTypeCell : removeCell
                }
            }
            DelegateChoice {
                column: 4
                Rectangle {
                    id: typeCell
                    readonly property bool isFile: model.is_file ?? false
                    implicitWidth: 80
                    implicitHeight: 40
                    color: Theme.colors.background.primary.default_alt
                    border.width: 1
                    border.color: Theme.colors.border.primary._default
                    TarnComboBox {
                        objectName: "formTypeCombo"
                        anchors.fill: parent
                        anchors.margins: 1
                        backgroundColor: "transparent"
                        border.width: 0
                        radius: 0
                        popupWidth: 80
                        // Inside the cell, as on the other cells: its neighbours overlap it.
                        focusRing.anchors.margins: 1
                        model: ["Text", "File"]
                        currentIndex: typeCell.isFile ? 1 : 0
                        onActivated: (index) => {
                            if (formEditorItem._rowValid())
                                backend.update_form_field_is_file(formEditorItem.requestIndex, row, index === 1)
                            currentIndex = Qt.binding(() => typeCell.isFile ? 1 : 0)
                        }
                    }
                }
            }
            DelegateChoice {
                column: 5
                TableRemoveCell {
                    tooltipText: "Remove Field"
                    onClicked: { if (formEditorItem._rowValid()) backend.remove_form_field(formEditorItem.requestIndex, row) }
                }
            }
        }
    }

    TarnButton {
        id: addFieldButton
        objectName: "addFieldButton"
        y: formTable.y + formTable.height + 16
        size: TarnButton.Small
        variant: TarnButton.LinkColored
        text: "Add New"
        startIcon: Component {
            IconImage {
                width: 12
                height: 12
                sourceSize: Qt.size(12, 12)
                source: "icons/plus.svg"
                color: Theme.colors.icon.brand._default
            }
        }
        onClicked: {
            if (!formEditorItem._rowValid())
                return
            formEditorItem._addedRow = formTable.rows
            backend.add_form_field(formEditorItem.requestIndex)
            formEditorItem._showAdded()
        }
    }

    Component {
        id: valueCell
        TableTextCell {
            text: rowModel ? (rowModel.value ?? "") : ""
            placeholderText: "Value"
            rowDisabled: rowModel ? (rowModel.disabled ?? false) : false
            onEdited: (text) => { if (formEditorItem._rowValid()) backend.update_form_field_value(formEditorItem.requestIndex, tableRow, text) }
        }
    }

    Component {
        id: contentTypeCell
        TableTextCell {
            text: rowModel ? (rowModel.content_type ?? "") : ""
            placeholderText: "Auto"
            rowDisabled: rowModel ? (rowModel.disabled ?? false) : false
            onEdited: (text) => { if (formEditorItem._rowValid()) backend.update_form_field_content_type(formEditorItem.requestIndex, tableRow, text) }
        }
    }

    Component {
        id: removeCell
        TableRemoveCell {
            tooltipText: "Remove Field"
            onClicked: { if (formEditorItem._rowValid()) backend.remove_form_field(formEditorItem.requestIndex, tableRow) }
        }
    }

    // The files of a multipart file row: "Upload file", or a chip that opens the list.
    Component {
        id: fileCell
        Rectangle {
            id: filesCell
            objectName: "fileCell"
            property alias popup: filePopup
            readonly property var paths: rowModel ? (rowModel.file_paths ?? []) : []

            implicitWidth: 160
            implicitHeight: 40
            color: Theme.colors.background.primary.default_alt
            border.width: 1
            border.color: Theme.colors.border.primary._default

            AbstractButton {
                id: uploadButton
                objectName: "uploadFileButton"
                visible: filesCell.paths.length === 0
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 1
                leftPadding: 12
                rightPadding: 12
                topPadding: 10
                bottomPadding: 10
                hoverEnabled: true
                // Tab reaches it; Space (as on every button), Enter or Return opens the dialog.
                focusPolicy: Qt.TabFocus
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                text: "Upload file"
                contentItem: Text {
                    text: uploadButton.text
                    textFormat: Text.PlainText
                    color: Theme.colors.text.primary.disabled
                    font.family: Theme.font.family
                    font.pixelSize: Theme.font.size.body_sm
                    font.weight: Theme.font.weight.body
                }
                background: Rectangle {
                    color: uploadButton.hovered ? Theme.colors.background.primary.default_hover : "transparent"
                    // Inside the cell, as on the other cells: its neighbours overlap it.
                    TarnFocusRing {
                        visible: uploadButton.visualFocus
                        anchors.margins: 2
                        radius: 2
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: formFileDialog.openFor(tableRow)
            }

            Rectangle {
                id: chip
                objectName: "fileChip"
                visible: filesCell.paths.length > 0
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(chipText.implicitWidth + 14, filesCell.width - 20)
                height: chipText.implicitHeight + 2
                radius: Theme.border.radius.sm
                color: Theme.colors.background.primary.default_hover
                onVisibleChanged: {
                    if (!visible)
                        filePopup.close()
                }
                BodyNoteText {
                    id: chipText
                    objectName: "fileChipText"
                    x: 6
                    width: parent.width - 6
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: filesCell.paths.length === 1 ? formEditorItem._baseName(filesCell.paths[0])
                                                       : filesCell.paths.length + " files"
                }
            }

            TapHandler {
                enabled: filesCell.paths.length > 0
                onTapped: filePopup.visible ? filePopup.close() : filePopup.open()
            }

            Popup {
                id: filePopup
                objectName: "filePopup"
                y: filesCell.height
                modal: false
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                width: Math.max(filesCell.width, implicitWidth)
                padding: 10
                background: Rectangle {
                    color: Theme.colors.background.primary._default
                    radius: Theme.border.radius.sm
                    border.width: 1
                    border.color: Theme.colors.border.brand._default
                }
                contentItem: Flow {
                    spacing: 10
                    Repeater {
                        model: filesCell.paths
                        delegate: Row {
                            required property int index
                            required property string modelData
                            spacing: 6
                            BodyNoteText {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, Math.max(0, filePopup.width - 12 - 20 - 26))
                                elide: Text.ElideRight
                                text: formEditorItem._baseName(modelData)
                            }
                            IconImage {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 12
                                height: 12
                                sourceSize: Qt.size(12, 12)
                                source: "icons/close.svg"
                                color: Theme.colors.icon.tertiary._default
                                HoverHandler { cursorShape: Qt.PointingHandCursor }
                                TapHandler {
                                    onTapped: {
                                        if (formEditorItem._rowValid())
                                            backend.remove_form_field_file(formEditorItem.requestIndex, tableRow, index)
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        text: "Upload file"
                        textFormat: Text.PlainText
                        color: Theme.colors.text.primary.disabled
                        font.family: Theme.font.family
                        font.pixelSize: Theme.font.size.body_sm
                        font.weight: Theme.font.weight.body
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: formFileDialog.openFor(tableRow) }
                    }
                }
            }
        }
    }

    BodyFileDialog {
        id: formFileDialog
        objectName: "formFileDialog"
        property int fieldRow: -1
        title: "Please choose a file to upload"
        function openFor(row) {
            fieldRow = row
            open()
        }
        onChosen: (fileUrl) => {
            if (formEditorItem._rowValid() && fieldRow >= 0)
                backend.append_form_field_file(formEditorItem.requestIndex, fieldRow, fileUrl)
        }
    }
}
