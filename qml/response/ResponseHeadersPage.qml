import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import QtQml.Models
import Qt.labs.qmlmodels
import Tarnwick.Models

// The response's Headers page: a header row over a two-column table of names and values.
ColumnLayout {
    id: headersPage
    objectName: "headersPage"

    // The response's header table model, or null.
    property var headers: null

    spacing: 0

    HorizontalHeaderView {
        id: responseHeadersHeader
        Layout.fillWidth: true
        implicitHeight: 34
        syncView: responseHeadersTable
        clip: true
        delegate: Rectangle {
            required property var display
            implicitHeight: 34
            color: Theme.colors.background.secondary._default
            border.width: Theme.border.xs
            border.color: Theme.colors.border.primary._default
            Text {
                anchors.fill: parent
                anchors.leftMargin: 12
                verticalAlignment: Text.AlignVCenter
                text: parent.display ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.label
                font.weight: 700
                color: Theme.colors.text.secondary._default
            }
        }
    }

    TableView {
        id: responseHeadersTable
        objectName: "responseHeadersTable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        topMargin: -1
        columnSpacing: -1
        rowSpacing: -1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // A reused cell would bring its text's focus, and so an
        // expansion, into another response's table.
        reuseItems: false
        model: headersPage.headers

        // One value row at a time is expanded; rows taller than
        // 34 px keep their height here.
        property int expandedValueRow: -1
        property var rowHeights: ({})
        property bool _layoutQueued: false

        function setRowHeight(row, height) {
            const heights = Object.assign({}, rowHeights)
            if (height > 34)
                heights[row] = height
            else
                delete heights[row]
            rowHeights = heights
            queueLayout()
        }
        function queueLayout() {
            if (_layoutQueued)
                return
            _layoutQueued = true
            Qt.callLater(() => { _layoutQueued = false; forceLayout() })
        }
        function collapse() {
            expandedValueRow = -1
            rowHeights = ({})
            queueLayout()
        }
        function expand(row, contentHeight) {
            if (expandedValueRow !== row && expandedValueRow >= 0)
                setRowHeight(expandedValueRow, 34)
            expandedValueRow = row
            setRowHeight(row, Math.max(34, contentHeight + 2 * 4 + 8))
        }
        function remeasure() {
            if (expandedValueRow < 0 || !model)
                return
            const value = model.data(model.index(expandedValueRow, 1), ResponseHeaderRole.Value)
            measureText.text = value ?? ""
            setRowHeight(expandedValueRow, Math.max(34, Math.ceil(measureText.contentHeight) + 8))
        }

        columnWidthProvider: column => width / 2
        rowHeightProvider: row => rowHeights[row] ?? 34
        // Another table, or this one with a new response's rows: it starts
        // at the top, collapsed. The scroll waits until the table has taken
        // the reset in, so that it loads no cell of the old rows.
        function restart() {
            collapse()
            Qt.callLater(toTop)
        }
        function toTop() {
            contentX = -leftMargin
            contentY = -topMargin
        }
        onModelChanged: restart()
        Connections {
            target: responseHeadersTable.model
            function onModelReset() { responseHeadersTable.restart() }
        }
        onWidthChanged: {
            remeasure()
            queueLayout()
        }

        TextEdit {
            id: measureText
            visible: false
            width: Math.max(10, responseHeadersTable.width / 2 - 24)
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_sm
            font.weight: Theme.font.weight.body
        }

        delegate: DelegateChooser {
            DelegateChoice {
                column: 0
                delegate: Rectangle {
                    required property string key
                    implicitHeight: 34
                    color: Theme.colors.background.primary._default
                    border.width: Theme.border.xs
                    border.color: Theme.colors.border.primary._default
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        verticalAlignment: Text.AlignVCenter
                        text: parent.key
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.font.family
                        font.pixelSize: Theme.font.size.body_sm
                        font.weight: Theme.font.weight.body
                        color: Theme.colors.text.primary._default
                    }
                }
            }
            DelegateChoice {
                column: 1
                delegate: Rectangle {
                    id: valueCell
                    required property string value
                    required property int row
                    readonly property bool expanded: responseHeadersTable.expandedValueRow === row
                    readonly property bool multiLine: expanded && valueText.lineCount > 1
                    implicitHeight: 34
                    color: Theme.colors.background.primary._default
                    border.width: Theme.border.xs
                    border.color: Theme.colors.border.primary._default
                    clip: true

                    TextEdit {
                        id: valueText
                        objectName: "headerValue"
                        x: 12
                        width: parent.width - 24
                        // Collapsed, only the first line shows, centred: the
                        // text is cut to that line, so nothing of the next
                        // wrapped line shows below it.
                        readonly property real lineHeight: lineCount > 0 ? contentHeight / lineCount : contentHeight
                        height: valueCell.expanded ? implicitHeight : lineHeight
                        clip: !valueCell.expanded
                        y: valueCell.multiLine ? 4 : (parent.height - height) / 2
                        text: valueCell.value
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        selectByKeyboard: true
                        // Always wrapped: a TextEdit whose wrap mode changes keeps drawing
                        // its old lines on this Qt.
                        wrapMode: TextEdit.WrapAnywhere
                        font.family: Theme.font.family
                        font.pixelSize: Theme.font.size.body_sm
                        font.weight: Theme.font.weight.body
                        color: Theme.colors.text.primary._default
                        selectionColor: Theme.colors.selection._default
                        selectedTextColor: Theme.colors.selection.text
                        onActiveFocusChanged: {
                            if (activeFocus)
                                responseHeadersTable.expand(valueCell.row, contentHeight)
                        }
                        onContentHeightChanged: {
                            if (valueCell.expanded)
                                responseHeadersTable.setRowHeight(valueCell.row, Math.max(34, contentHeight + 2 * 4 + 8))
                        }
                    }

                    // A left press expands the row and still reaches the text.
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton
                        cursorShape: Qt.IBeamCursor
                        onPressed: mouse => {
                            valueText.forceActiveFocus()
                            responseHeadersTable.expand(valueCell.row, valueText.contentHeight)
                            mouse.accepted = false
                        }
                    }
                }
            }
        }
    }

    Text {
        objectName: "noHeadersText"
        Layout.alignment: Qt.AlignHCenter
        textFormat: Text.PlainText
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.body_sm
        font.weight: Theme.font.weight.body
        color: Theme.colors.text.secondary._default
        Layout.topMargin: 16
        visible: !responseHeadersTable.model || responseHeadersTable.rows === 0
        text: "No response headers"
    }
}
