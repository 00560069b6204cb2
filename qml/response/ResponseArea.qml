import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import QtQml.Models
import Qt.labs.qmlmodels
import Tarnwick.Models

// The response area of a request tab: one page per request status (an invitation to send,
// the running state, the response with its status line, pages and viewers, the failure).
Item {
    id: responseArea
    objectName: "responseArea"
    // A tall request area can leave little room: the pages stay below the handle.
    clip: true

    // The tab's row object (its roles by name) and its row in the strip.
    property var tab: null
    property int row: -1
    // Long lines wrap in both response viewers.
    property bool wrapLines: false
    readonly property int status: tab ? (tab.status ?? 0) : 0
    readonly property int responseCode: tab ? (tab.response_code ?? 0) : 0
    readonly property real responseTimeMs: tab ? (tab.response_time ?? 0) / 1000 : 0
    readonly property real responseSize: tab ? (tab.response_size ?? 0) : 0
    // The response texts are read by the viewers themselves (in C++), never as script
    // strings; only the Error page's short text is.
    readonly property var responseHeaders: tab ? (tab.response_headers ?? null) : null
    readonly property int storedResponseTab: tab ? (tab.activeResponseTab ?? 0) : 0
    readonly property bool hasEscapedUnicode: tab ? (tab.response_has_escaped_unicode ?? false) : false
    readonly property bool showEscapedUnicode: tab ? (tab.show_escaped_unicode ?? false) : false
    readonly property bool hasPrettyText: prettyView.textLength > 0
    // 0 Pretty, 1 Raw, 2 Headers. Without pretty text every stored value but
    // Headers shows the raw body.
    readonly property int shownPage: hasPrettyText ? storedResponseTab : (storedResponseTab === ResponseTab.Headers ? ResponseTab.Headers : ResponseTab.Body)
    readonly property bool textPageShown: shownPage !== ResponseTab.Headers
    readonly property var responseTabs: hasPrettyText
        ? [{ label: "Pretty", value: ResponseTab.Pretty }, { label: "Raw", value: ResponseTab.Body }, { label: "Headers", value: ResponseTab.Headers }]
        : [{ label: "Raw", value: ResponseTab.Pretty }, { label: "Headers", value: ResponseTab.Headers }]
    readonly property string currentResponseTabLabel: ["Pretty", "Raw", "Headers"][shownPage]

    function rowValid() { return row >= 0 && row < backend.tabs.rowCount() && tab !== null }

    // Each tab's viewers open where they were left in its response (the backend keeps the
    // place with the response, so a new one opens at its top).
    function _openingPosition(page) {
        return rowValid() ? backend.response_view_position(row, page) : Qt.point(0, 0)
    }
    function _keepPosition(page, x, y) {
        if (rowValid())
            backend.set_response_view_position(row, page, x, y)
    }

    function statusText(code) {
        if (code < 100) return "No Response"
        if (code < 200) return "Informational"
        if (code < 300) return "Success"
        if (code < 400) return "Redirect"
        if (code < 500) return "Client Error"
        return "Server Error"
    }

    function statusTextColor(code) {
        if (code >= 200 && code <= 299) return Theme.colors.text.success._default
        if (code >= 400 && code <= 599) return Theme.colors.text.error._default
        if (code >= 300 && code <= 399) return Theme.colors.text.warning._default
        return Theme.colors.text.info._default
    }

    function formatTime(ms) {
        if (ms < 1) return "<1 ms"
        if (ms < 1000) return Math.floor(ms + 0.5) + " ms"
        return (ms / 1000).toFixed(2) + " s"
    }

    function formatSize(bytes) {
        if (bytes < 1024) return bytes + " B"
        const units = ["KB", "MB", "GB", "TB"]
        let value = bytes / 1024
        let unit = 0
        while (value >= 1024 && unit < units.length - 1) {
            value /= 1024
            ++unit
        }
        return value.toFixed(value >= 10 ? 1 : 2) + " " + units[unit]
    }

    component CentredText: Text {
        Layout.alignment: Qt.AlignHCenter
        textFormat: Text.PlainText
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.body_sm
        font.weight: Theme.font.weight.body
        color: Theme.colors.text.secondary._default
    }

    component Chip: Rectangle {
        default property alias content: chipRow.data
        implicitWidth: chipRow.implicitWidth + 16
        implicitHeight: 28
        radius: Theme.border.radius.sm
        color: Theme.colors.background.primary._default
        border.width: Theme.border.xs
        border.color: Theme.colors.border.primary._default
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
        }
    }

    component ChipText: Text {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        textFormat: Text.PlainText
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.label
        font.weight: 600
        color: Theme.colors.text.secondary._default
    }

    StackLayout {
        id: responsePages
        objectName: "responsePages"
        anchors.fill: parent
        currentIndex: responseArea.status

        // Initial: an invitation to send.
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 16
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 56
                    implicitHeight: 56
                    radius: 28
                    color: Theme.colors.background.secondary._default
                    border.width: Theme.border.xs
                    border.color: Theme.colors.border.primary._default
                    Text {
                        anchors.centerIn: parent
                        text: "{}"
                        textFormat: Text.PlainText
                        font.family: Theme.font.family
                        font.pixelSize: Theme.font.size.body_md
                        font.weight: 700
                        color: Theme.colors.text.tertiary._default
                    }
                }
                CentredText {
                    text: "Response"
                    font.pixelSize: Theme.font.size.body_md
                    font.weight: 700
                    color: Theme.colors.text.primary._default
                }
                CentredText { text: "Send a request to get a response" }
            }
        }

        // Running.
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 16
                BusyIndicator {
                    objectName: "busyIndicator"
                    Layout.alignment: Qt.AlignHCenter
                    running: responseArea.status === RequestStatus.Running
                    // The style draws its dots in the palette's dark colour, which is nearly the
                    // dark theme's background: the brand colour of the theme shown reads on both.
                    palette.dark: Theme.colors.icon.brand._default
                }
                CentredText {
                    text: "Sending request..."
                    font.pixelSize: Theme.font.size.body_md
                    font.weight: 700
                    color: Theme.colors.text.primary._default
                }
                CentredText { text: "Waiting for response" }
            }
        }

        // Success: status line, response tabs and the shown page.
        ColumnLayout {
            objectName: "successPage"
            spacing: 8

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                implicitHeight: statusRow.implicitHeight + 20
                radius: Theme.border.radius.md
                color: Theme.colors.background.secondary._default
                border.width: Theme.border.xs
                border.color: Theme.colors.border.primary._default

                RowLayout {
                    id: statusRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8

                    Chip {
                        objectName: "statusChip"
                        ChipText {
                            objectName: "statusCode"
                            text: String(responseArea.responseCode)
                            font.pixelSize: Theme.font.size.body_sm
                            font.weight: 700
                            color: responseArea.statusTextColor(responseArea.responseCode)
                        }
                        ChipText {
                            objectName: "statusClass"
                            text: responseArea.statusText(responseArea.responseCode)
                            color: responseArea.statusTextColor(responseArea.responseCode)
                        }
                    }
                    Chip {
                        ChipText {
                            objectName: "timeText"
                            text: "Time: " + responseArea.formatTime(responseArea.responseTimeMs)
                        }
                    }
                    Chip {
                        ChipText {
                            objectName: "sizeText"
                            text: "Size: " + responseArea.formatSize(responseArea.responseSize)
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            // The page labels, and the viewers' check boxes at the right. Where the area is too
            // narrow for all of them on one row, the check boxes go below the labels, side by
            // side or, narrower still, one a row.
            Rectangle {
                objectName: "responseBar"
                Layout.fillWidth: true
                implicitHeight: barLayout.implicitHeight
                color: Theme.colors.background.primary._default

                GridLayout {
                    id: barLayout
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    columnSpacing: 12
                    rowSpacing: 0
                    readonly property bool _oneRow: responseTabBar.implicitWidth + columnSpacing + checkBoxes.sideBySideWidth <= width
                    columns: _oneRow ? 2 : 1

                    // One stop of the Tab order, on the shown page's label; Left and Right show
                    // the page beside it, as in a tab bar.
                    Row {
                        id: responseTabBar
                        objectName: "responseTabBar"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 36
                        activeFocusOnTab: true
                        function _show(step) {
                            const tabs = responseArea.responseTabs
                            const at = tabs.findIndex((t) => t.label === responseArea.currentResponseTabLabel) + step
                            if (at >= 0 && at < tabs.length && responseArea.rowValid())
                                backend.set_request_active_response_tab(responseArea.row, tabs[at].value)
                        }
                        Keys.onLeftPressed: _show(-1)
                        Keys.onRightPressed: _show(1)
                        Repeater {
                            model: responseArea.responseTabs
                            delegate: AbstractButton {
                                id: responseTabButton
                                required property var modelData
                                readonly property bool current: modelData.label === responseArea.currentResponseTabLabel
                                objectName: "responseTab" + modelData.label
                                text: modelData.label
                                height: parent.height
                                leftPadding: 12
                                rightPadding: 12
                                hoverEnabled: true
                                focusPolicy: Qt.NoFocus
                                contentItem: Text {
                                    text: responseTabButton.text
                                    textFormat: Text.PlainText
                                    verticalAlignment: Text.AlignVCenter
                                    font.family: Theme.font.family
                                    font.pixelSize: Theme.font.size.body_sm
                                    font.weight: Theme.font.weight.body
                                    color: responseTabButton.hovered || responseTabButton.current
                                           ? Theme.colors.text.primary._default : Theme.colors.text.tertiary._default
                                }
                                background: Item {
                                    Rectangle {
                                        objectName: "underline"
                                        visible: responseTabButton.current
                                        anchors.bottom: parent.bottom
                                        width: parent.width
                                        height: 1
                                        color: Theme.colors.icon.brand._default
                                    }
                                    TarnFocusRing {
                                        visible: responseTabButton.current && responseTabBar.activeFocus
                                        anchors.margins: 2
                                        radius: Theme.border.radius.sm
                                    }
                                }
                                HoverHandler { cursorShape: Qt.PointingHandCursor }
                                onClicked: {
                                    if (responseArea.rowValid())
                                        backend.set_request_active_response_tab(responseArea.row, modelData.value)
                                }
                            }
                        }
                    }

                    GridLayout {
                        id: checkBoxes
                        readonly property real sideBySideWidth: (wrapLinesCheckBox.visible ? wrapLinesCheckBox.implicitWidth : 0)
                                                                + (escapedUnicodeCheckBox.visible ? escapedUnicodeCheckBox.implicitWidth : 0)
                                                                + (wrapLinesCheckBox.visible && escapedUnicodeCheckBox.visible ? columnSpacing : 0)
                        // Below the labels, each row is lower.
                        readonly property real _rowHeight: barLayout._oneRow ? 36 : 30
                        Layout.alignment: (barLayout._oneRow ? Qt.AlignRight : Qt.AlignLeft) | Qt.AlignVCenter
                        columns: sideBySideWidth <= barLayout.width ? 2 : 1
                        columnSpacing: 12
                        rowSpacing: 0

                        TarnCheckBox {
                            id: wrapLinesCheckBox
                            objectName: "wrapLinesCheckBox"
                            Layout.preferredHeight: checkBoxes._rowHeight
                            visible: responseArea.textPageShown
                            text: "Wrap lines"
                            checked: responseArea.wrapLines
                            onToggled: responseArea.wrapLines = checked
                        }
                        TarnCheckBox {
                            id: escapedUnicodeCheckBox
                            objectName: "escapedUnicodeCheckBox"
                            Layout.preferredHeight: checkBoxes._rowHeight
                            visible: responseArea.textPageShown && responseArea.hasEscapedUnicode
                            text: "Show escaped unicode"
                            checked: responseArea.showEscapedUnicode
                            onToggled: {
                                if (responseArea.rowValid())
                                    backend.set_request_show_escaped_unicode(responseArea.row, checked)
                            }
                        }
                    }
                }
            }

            StackLayout {
                id: responseBodyPages
                objectName: "responseBodyPages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                currentIndex: responseArea.shownPage

                ResponseVirtualizedView {
                    id: prettyView
                    objectName: "prettyView"
                    enabled: responseArea.hasPrettyText
                    textModel: backend.tabs
                    textRow: responseArea.row
                    textRole: "response_pretty_data"
                    wrapLines: responseArea.wrapLines
                    openingPosition: () => responseArea._openingPosition(ResponseTab.Pretty)
                    onScrolledTo: (x, y) => responseArea._keepPosition(ResponseTab.Pretty, x, y)
                }

                ResponseVirtualizedView {
                    objectName: "rawView"
                    textModel: backend.tabs
                    textRow: responseArea.row
                    textRole: "response_data"
                    wrapLines: responseArea.wrapLines
                    openingPosition: () => responseArea._openingPosition(ResponseTab.Body)
                    onScrolledTo: (x, y) => responseArea._keepPosition(ResponseTab.Body, x, y)
                }

                ResponseHeadersPage {
                    headers: responseArea.responseHeaders
                }
            }
        }

        // Error: the failure message, with the end of any partial body.
        Loader {
            active: responseArea.status === RequestStatus.Error
            sourceComponent: ColumnLayout {
                objectName: "errorPage"
                spacing: 8

                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    implicitHeight: errorRow.implicitHeight + 20
                    radius: Theme.border.radius.md
                    color: Theme.colors.background.error._default
                    border.width: Theme.border.xs
                    border.color: Theme.colors.border.error.subtle

                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 10
                        Text {
                            text: "Request Failed"
                            textFormat: Text.PlainText
                            font.family: Theme.font.family
                            font.pixelSize: Theme.font.size.body_sm
                            font.weight: 700
                            color: Theme.colors.text.error._default
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            objectName: "errorTimeText"
                            text: "Time: " + responseArea.formatTime(responseArea.responseTimeMs)
                            textFormat: Text.PlainText
                            font.family: Theme.font.family
                            font.pixelSize: Theme.font.size.label
                            font.weight: 600
                            color: Theme.colors.text.error._default
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 16
                    radius: Theme.border.radius.md
                    color: Theme.colors.background.secondary._default
                    border.width: Theme.border.xs
                    border.color: Theme.colors.border.primary._default
                    clip: true

                    // Scrolls when a partial body fills more than the box.
                    ScrollView {
                        id: errorScroll
                        anchors.fill: parent
                        anchors.margins: 16
                        contentWidth: availableWidth
                        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                        Text {
                            objectName: "errorText"
                            width: errorScroll.availableWidth
                            // The failure text after the end of what arrived, which the backend
                            // keeps short; read only while the tab has failed.
                            text: responseArea.status === RequestStatus.Error ? (responseArea.tab.response_data ?? "") : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Theme.font.family
                            font.pixelSize: Theme.font.size.body_md
                            font.weight: 700
                            color: Theme.colors.text.primary._default
                        }
                    }
                }
            }
        }
    }
}
