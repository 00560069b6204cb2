import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import QtQml.Models
import Qt.labs.qmlmodels
import Tarnwick.Models

// A request tab: the request editor above, the response area below. The main area loads it
// only while a request tab is current, for the row it shows.
SplitView {
    id: requestTab
    objectName: "requestTab"
    orientation: Qt.Vertical

    // The tab's row object (its roles by name) and its row in the strip, as for every tab view.
    required property var modelData
    required property int tabIndex
    // The request shown. The strip announces the row object again, the same object, whenever
    // its row moves (a tab closed to its left); only another request changes this, so the page
    // and its editors keep their place while the same request is shown, and another request
    // shows its page from the top.
    readonly property var tab: _shownTab
    property var _shownTab: null
    onModelDataChanged: _showRequest()
    Component.onCompleted: _showRequest()
    function _showRequest() {
        if (modelData === _shownTab)
            return
        _shownTab = modelData
        pageScroll.contentY = 0
        pageScroll.followCursor = false
    }
    readonly property int row: tabIndex
    // Shared by both response viewers; kept across request tabs, reset after another kind.
    property alias wrapResponseLines: responseArea.wrapLines
    readonly property bool running: tab !== null && tab.status === RequestStatus.Running
    readonly property string storedUrl: tab ? (tab.url ?? "") : ""
    readonly property var methods: ["GET", "POST", "DELETE", "PATCH", "PUT", "HEAD", "CONNECT", "OPTIONS", "TRACE"]

    // The request area's height the user chose with the handle (-1 until then); it stays while
    // pages, rows and requests change.
    property real _chosenRequestHeight: -1
    onResizingChanged: {
        if (!resizing)
            _chosenRequestHeight = requestArea.height
    }

    // Shows a span a page asks for ("Add New" with the row it made), the page laid out first
    // around what just changed in it.
    function _showInPage(item, span) {
        if (pages._shown.forceLayout)
            pages._shown.forceLayout()
        pageScroll.showSpan(item, span.x, span.y, span.width, span.height)
    }

    function focusTheInput() { urlField.forceActiveFocus() }
    function rowValid() { return row >= 0 && row < backend.tabs.rowCount() && tab !== null }

    // Enter in the URL field: nothing without a stored URL.
    function enterPressed() {
        if (!rowValid() || storedUrl === "")
            return
        if (running)
            backend.cancel_request(row)
        else
            backend.send_request(row)
    }

    // The path's ":name" segments, each marked as given a value or missing.
    function rebuildPathParamRanges() {
        const text = urlField.text
        const values = {}
        const model = tab ? tab.path_params : null
        if (model) {
            for (let r = 0; r < model.rowCount(); ++r) {
                const i = model.index(r, 0)
                values[model.data(i, PathParamRole.Key)] = model.data(i, PathParamRole.Value) ?? ""
            }
        }
        let end = text.length
        const q = text.indexOf("?"), h = text.indexOf("#")
        if (q >= 0) end = q
        if (h >= 0 && h < end) end = h
        const ranges = []
        let pos = 1
        while (pos < end) {
            if (text[pos] === ":" && text[pos - 1] === "/") {
                let stop = pos + 1
                while (stop < end && /[A-Za-z0-9_-]/.test(text[stop]))
                    ++stop
                if (stop > pos + 1) {
                    const name = text.substring(pos + 1, stop)
                    const value = values[name]
                    ranges.push({ start: pos, end: stop, hasValue: value !== undefined && String(value).trim() !== "" })
                    pos = stop
                    continue
                }
            }
            ++pos
        }
        urlField.pathParamRanges = ranges
    }

    // The line takes the pointer over 8 px centred on it. The mask is made a child of the line:
    // a mask item has no parent of its own, so a width read from its parent was 0 and the
    // handle took no point at all.
    handle: Rectangle {
        id: handleLine
        implicitHeight: Theme.border.xs
        color: SplitHandle.hovered ? Theme.colors.border.brand._default : Theme.colors.border.primary._default
        containmentMask: Item {
            parent: handleLine
            y: -4
            width: handleLine.width
            height: 8
        }
    }

    Shortcut {
        sequence: "Ctrl+L"
        onActivated: requestTab.focusTheInput()
    }

    Connections {
        target: requestTab.tab ? requestTab.tab.path_params : null
        function onDataChanged() { requestTab.rebuildPathParamRanges() }
        function onModelReset() { requestTab.rebuildPathParamRanges() }
        function onRowsInserted() { requestTab.rebuildPathParamRanges() }
        function onRowsRemoved() { requestTab.rebuildPathParamRanges() }
    }

    // The response area keeps this much below the request area as long as the request area's
    // minimum allows.
    readonly property real _responseFloor: 180

    // The request area starts at half the height and grows to show the whole page shown, but
    // leaves the response area its floor. The handle can make it shorter than its content,
    // down to the URL row, the options bar and a little of the page, which then scrolls; the
    // height chosen with the handle holds from then on, as far as the window leaves the
    // response area its floor. A window too small for both takes that little of the page
    // first: the request area gives way before the response area does.
    Item {
        id: requestArea
        objectName: "requestArea"
        readonly property real _margin: 24
        // The URL row and the options bar with their margins and spacing, above the page.
        readonly property real _headHeight: _margin + urlRow.implicitHeight + requestColumn.spacing
                                            + optionsBar.Layout.preferredHeight + requestColumn.spacing
        readonly property real _contentHeight: _headHeight + pages.height + _margin
        readonly property real _pageMinimum: Math.max(0, Math.min(48, requestTab.height - Theme.border.xs
                                                                      - requestTab._responseFloor - _headHeight - _margin))
        SplitView.preferredHeight: requestTab._chosenRequestHeight >= 0 ? requestTab._chosenRequestHeight
                                                                         : Math.max(requestTab.height / 2, _contentHeight)
        SplitView.minimumHeight: _headHeight + _pageMinimum + _margin
        SplitView.maximumHeight: Math.max(SplitView.minimumHeight,
                                          requestTab.height - requestTab._responseFloor - Theme.border.xs)

        ColumnLayout {
            id: requestColumn
            anchors.fill: parent
            anchors.margins: requestArea._margin
            spacing: 10

            RowLayout {
                id: urlRow
                Layout.fillWidth: true
                spacing: 16

                TarnTextField {
                    id: urlField
                    objectName: "urlField"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 260
                    size: TarnTextField.Large
                    placeholderText: "Enter URL or paste text"
                    text: requestTab.storedUrl
                    environmentVariablesModel: backend.selected_environment_variables_model

                    property var pathParamRanges: []

                    component: Component {
                        Row {
                            spacing: 8
                            TarnComboBox {
                                id: methodCombo
                                objectName: "methodCombo"
                                anchors.verticalCenter: parent.verticalCenter
                                implicitWidth: 73
                                leftPadding: 4
                                rightPadding: 4
                                border.width: 0
                                backgroundColor: "transparent"
                                model: requestTab.methods
                                currentIndex: Math.max(0, requestTab.methods.indexOf(requestTab.tab ? requestTab.tab.method : "GET"))
                                textColor: Theme.methodColors[currentText] ?? Theme.colors.text.info._default
                                _font: Qt.font({ family: Theme.font.family, pixelSize: Theme.font.size.label, weight: 600 })
                                itemFont: Qt.font({ family: Theme.font.family, pixelSize: Theme.font.size.body_sm, weight: Theme.font.weight.body })
                                onActivated: (position) => {
                                    if (requestTab.rowValid())
                                        backend.set_request_method(requestTab.row, position)
                                    currentIndex = Qt.binding(() => Math.max(0, requestTab.methods.indexOf(requestTab.tab ? requestTab.tab.method : "GET")))
                                }
                            }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 1
                                height: 25
                                color: Theme.colors.border.primary._default
                            }
                        }
                    }

                    onTextEdited: {
                        if (!requestTab.rowValid())
                            return
                        backend.set_request_url(requestTab.row, text)
                        if (queryPage.isBulkEdit)
                            queryPage.updateBulkEdit()
                        requestTab.rebuildPathParamRanges()
                    }
                    onTextChanged: requestTab.rebuildPathParamRanges()
                    onAccepted: requestTab.enterPressed()

                    // Path parameters drawn over the text.
                    Item {
                        x: urlField.leftPadding
                        width: Math.max(0, urlField.width - urlField.leftPadding - urlField.rightPadding)
                        height: urlField.height
                        clip: true
                        z: 2
                        visible: urlField.pathParamRanges.length > 0

                        Repeater {
                            model: urlField.pathParamRanges
                            delegate: Rectangle {
                                required property var modelData
                                // Depends on the text, its scrolling and the field's size.
                                readonly property real startX: {
                                    urlField.text; urlField.contentWidth; urlField.width; urlField.cursorPosition
                                    return urlField.positionToRectangle(modelData.start).x
                                }
                                readonly property real endX: {
                                    urlField.text; urlField.contentWidth; urlField.width; urlField.cursorPosition
                                    return urlField.positionToRectangle(modelData.end).x
                                }
                                x: startX - 2
                                width: Math.max(endX - startX + 4, 12)
                                height: Math.max(urlField.font.pixelSize + 8, 18)
                                anchors.verticalCenter: parent.verticalCenter
                                radius: Theme.border.radius.sm
                                opacity: 0.5
                                color: modelData.hasValue ? Theme.colors.background.brand._default : Theme.colors.background.error._default
                                border.width: 1
                                border.color: modelData.hasValue ? Theme.colors.border.brand._default : Theme.colors.border.error._default
                            }
                        }
                    }
                }

                TarnButton {
                    id: sendButton
                    objectName: "sendButton"
                    size: TarnButton.Large
                    text: requestTab.running ? "Cancel" : "Send"
                    variant: requestTab.running ? TarnButton.SecondaryColored : TarnButton.Primary
                    disabled: requestTab.tab === null || (!requestTab.running && requestTab.storedUrl === "")
                    onClicked: {
                        if (disabled || !requestTab.rowValid())
                            return
                        if (requestTab.running)
                            backend.cancel_request(requestTab.row)
                        else
                            backend.send_request(requestTab.row)
                    }
                }
            }

            ListView {
                id: optionsBar
                objectName: "optionsBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                orientation: ListView.Horizontal
                interactive: false
                highlightMoveDuration: 0
                model: ["Parameters", "Body", "Authorization", "Headers"]
                currentIndex: {
                    const page = requestTab.tab ? requestTab.tab.activeOptionsTab : RequestOptionsTab.Parameters
                    return page >= RequestOptionsTab.Parameters && page <= RequestOptionsTab.Headers ? page : RequestOptionsTab.Parameters
                }
                // One stop of the Tab order, on the current page's label; Left and Right show
                // the page beside it, as in a tab bar.
                activeFocusOnTab: true
                function _show(page) {
                    if (page >= 0 && page < count && page !== currentIndex && requestTab.rowValid())
                        backend.set_request_active_options_tab(requestTab.row, page)
                }
                Keys.onLeftPressed: _show(currentIndex - 1)
                Keys.onRightPressed: _show(currentIndex + 1)
                delegate: AbstractButton {
                    id: optionButton
                    required property int index
                    required property string modelData
                    height: 40
                    leftPadding: 12
                    rightPadding: 12
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    text: modelData
                    contentItem: Text {
                        text: optionButton.text
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        color: optionButton.hovered || optionButton.ListView.isCurrentItem
                               ? Theme.colors.text.primary._default : Theme.colors.text.tertiary._default
                        font.family: Theme.font.family
                        font.pixelSize: Theme.font.size.body_sm
                        font.weight: Theme.font.weight.body
                    }
                    background: Item {
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 1
                            visible: optionButton.ListView.isCurrentItem
                            color: Theme.colors.icon.brand._default
                        }
                        TarnFocusRing {
                            visible: optionButton.ListView.isCurrentItem && optionsBar.activeFocus
                            anchors.margins: 2
                            radius: Theme.border.radius.sm
                        }
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    onClicked: {
                        if (requestTab.rowValid())
                            backend.set_request_active_options_tab(requestTab.row, index)
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    z: -1
                    color: Theme.colors.border.primary._default
                }
            }

            // The page stack: all four pages exist at once and the one of the current index shows.
            // It is as tall as the page shown and scrolls when the request area is shorter.
            // Plain items sized from their content: layouts nested in the pages of a StackLayout
            // are not always laid out again on Qt 6.4 when a table gains rows.
            ScrollingPage {
                id: pageScroll
                objectName: "pageScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: -bleed
                contentHeight: pages.height + 2 * bleed
                ScrollBar.vertical: pageScrollBar

                Item {
                    id: pages
                    objectName: "pages"
                    readonly property int currentIndex: optionsBar.currentIndex
                    readonly property var _shown: [queryPage, bodyPage, authorizationPage, headersPage][currentIndex]
                    x: pageScroll.bleed
                    y: pageScroll.bleed
                    width: pageScroll.width - 2 * pageScroll.bleed
                    height: _shown.implicitHeight
                    onCurrentIndexChanged: {
                        pageScroll.contentY = 0
                        pageScroll.followCursor = false
                    }

                    QueryParameters {
                        id: queryPage
                        objectName: "queryParameters"
                        width: pages.width
                        height: implicitHeight
                        visible: pages.currentIndex === RequestOptionsTab.Parameters
                        model: requestTab.tab ? requestTab.tab.query_params : null
                        pathParamsModel: requestTab.tab ? requestTab.tab.path_params : null
                        index: requestTab.row
                        effectiveAuthType: requestTab.tab ? requestTab.tab.effective_auth_type : 0
                        effectiveAuthApiKeyKey: requestTab.tab ? requestTab.tab.effective_auth_api_key_key : ""
                        effectiveAuthApiKeyAddTo: requestTab.tab ? requestTab.tab.effective_auth_api_key_add_to : 0
                        onShowRequested: (item, span) => requestTab._showInPage(item, span)
                    }
                    Body {
                        id: bodyPage
                        objectName: "body"
                        width: pages.width
                        height: implicitHeight
                        visible: pages.currentIndex === RequestOptionsTab.Body
                        requestIndex: requestTab.row
                        tab: requestTab.tab
                        selectedType: requestTab.tab ? requestTab.tab.body_type : BodyType.None
                        formModel: requestTab.tab ? requestTab.tab.body_form : null
                        bodyBinaryPath: requestTab.tab ? (requestTab.tab.body_binary_path ?? "") : ""
                        url: requestTab.storedUrl
                        status: requestTab.tab ? requestTab.tab.status : 0
                        onShowRequested: (item, span) => requestTab._showInPage(item, span)
                    }
                    Authorization {
                        id: authorizationPage
                        objectName: "authorization"
                        width: pages.width
                        height: implicitHeight
                        visible: pages.currentIndex === RequestOptionsTab.Authorization
                        requestIndex: requestTab.row
                        authType: requestTab.tab ? requestTab.tab.auth_type : 0
                        basicUsername: requestTab.tab ? requestTab.tab.auth_basic_username : ""
                        basicPassword: requestTab.tab ? requestTab.tab.auth_basic_password : ""
                        bearerToken: requestTab.tab ? requestTab.tab.auth_bearer_token : ""
                        bearerPrefix: requestTab.tab ? requestTab.tab.auth_bearer_prefix : ""
                        apiKeyKey: requestTab.tab ? requestTab.tab.auth_api_key_key : ""
                        apiKeyValue: requestTab.tab ? requestTab.tab.auth_api_key_value : ""
                        apiKeyAddTo: requestTab.tab ? requestTab.tab.auth_api_key_add_to : 0
                    }
                    Headers {
                        id: headersPage
                        objectName: "headers"
                        width: pages.width
                        height: implicitHeight
                        visible: pages.currentIndex === RequestOptionsTab.Headers
                        model: requestTab.tab ? requestTab.tab.headers : null
                        index: requestTab.row
                        effectiveAuthType: requestTab.tab ? requestTab.tab.effective_auth_type : 0
                        effectiveAuthApiKeyKey: requestTab.tab ? requestTab.tab.effective_auth_api_key_key : ""
                        effectiveAuthApiKeyAddTo: requestTab.tab ? requestTab.tab.effective_auth_api_key_add_to : 0
                        onShowRequested: (item, span) => requestTab._showInPage(item, span)
                    }
                }
            }
        }

        // The page's scroll bar, in the right margin beside the page rather than over its tables.
        ScrollBar {
            id: pageScrollBar
            objectName: "pageScrollBar"
            orientation: Qt.Vertical
            x: requestArea.width - (requestArea._margin + width) / 2
            y: requestColumn.y + pageScroll.y + pageScroll.bleed
            height: pageScroll.height - 2 * pageScroll.bleed
            // Shown at once and only while the page is taller than its room: with the style's
            // fading, a page change (the page's height first, the room a layout later) left the
            // bar fading out over a page that fits.
            policy: ScrollBar.AlwaysOn
            visible: pageScroll.contentHeight > pageScroll.height
        }
    }

    // The response area: one page per request status. Below its floor only in a window too
    // small for it and the request area's minimum, and then inside the window.
    ResponseArea {
        id: responseArea
        SplitView.fillHeight: true
        SplitView.minimumHeight: Math.max(0, Math.min(requestTab._responseFloor,
                                                      requestTab.height - Theme.border.xs - requestArea.SplitView.minimumHeight))
        tab: requestTab.tab
        row: requestTab.row
    }
}
