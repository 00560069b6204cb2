import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl

// The kit's drop-down. With `stickyFirst` row 0 is pinned above the list as a header, and a
// `footer` component can follow the rows (the workspace selector's "Create Workspace").
ComboBox {
    id: control

    property color chevronColor: Theme.colors.icon.secondary._default
    property color textColor: Theme.colors.text.secondary._default
    property alias radius: backgroundRect.radius
    property alias border: backgroundRect.border
    property color backgroundColor: Theme.colors.background.primary._default
    property int popupWidth: 120
    property font _font: Qt.font({ family: Theme.font.family, pixelSize: 14, weight: Theme.font.weight.body })
    property font itemFont: _font
    property Component footer: null
    property bool stickyFirst: false
    // The ring drawn around it while Tab gives it the focus (a table cell draws it inside).
    property alias focusRing: focusRing

    // The pinned header's text, read again whenever row 0 changes.
    property string firstText: ""

    function _textAt(row) {
        if (!model || row < 0 || row >= count) return ""
        return textAt(row)
    }
    function refreshFirstText() { firstText = stickyFirst ? _textAt(0) : "" }

    // `index(row, column)` of a list or table model, or null for arrays and numbers.
    function _modelIndexOf(row) {
        return model && typeof model.index === "function" ? model.index(row, 0) : null
    }

    implicitWidth: 120
    implicitHeight: 33
    topPadding: 4
    bottomPadding: 4
    leftPadding: 12
    rightPadding: 12
    font: _font
    indicator: null

    onCountChanged: refreshFirstText()
    onModelChanged: refreshFirstText()
    onStickyFirstChanged: refreshFirstText()
    Component.onCompleted: refreshFirstText()

    Connections {
        target: control.model && typeof control.model.index === "function" ? control.model : null
        ignoreUnknownSignals: true
        function onDataChanged(topLeft, bottomRight) {
            if (topLeft.row <= 0 && bottomRight.row >= 0) control.refreshFirstText()
        }
        function onModelReset() { control.refreshFirstText() }
        function onRowsInserted() { control.refreshFirstText() }
        function onRowsRemoved() { control.refreshFirstText() }
    }

    background: Rectangle {
        id: backgroundRect
        implicitWidth: 120
        implicitHeight: 33
        radius: Theme.border.radius.md
        color: control.backgroundColor
        border.width: 1
        border.color: Theme.colors.border.primary._default

        TarnFocusRing {
            id: focusRing
            visible: control.visualFocus
            radius: backgroundRect.radius + 2
        }
    }

    contentItem: Row {
        spacing: 0
        Text {
            id: currentLabel
            width: Math.min(implicitWidth, control.availableWidth - chevron.width - 8)
            anchors.verticalCenter: parent.verticalCenter
            text: control.displayText
            textFormat: Text.PlainText
            font: control._font
            color: control.textColor
            elide: Text.ElideRight
        }
        Item {
            width: Math.max(0, control.availableWidth - currentLabel.width - chevron.width)
            height: 1
        }
        IconImage {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/icons/chevron-down.svg"
            color: control.chevronColor
        }
    }

    delegate: ItemDelegate {
        id: row
        required property int index
        required property var model
        width: ListView.view ? ListView.view.width : implicitWidth
        visible: !(control.stickyFirst && index === 0)
        height: visible ? implicitHeight : 0
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        // The row Enter would pick: the one the arrows moved to, or the one under the pointer
        // (which the list makes the highlighted one as the pointer moves).
        highlighted: control.highlightedIndex === index
        focusPolicy: Qt.NoFocus
        contentItem: Text {
            text: control.textRole ? (row.model[control.textRole] ?? "") : (row.model.modelData ?? "")
            textFormat: Text.PlainText
            font: control.itemFont
            elide: Text.ElideRight
            color: row.highlighted ? Theme.colors.text.primary._default : Theme.colors.text.secondary._default
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 8
            color: row.highlighted ? Theme.colors.background.brand._default : "transparent"
        }
    }

    popup: Popup {
        y: control.height
        width: Math.max(control.popupWidth, control.width)
        padding: 8
        implicitHeight: Math.min(contentItem.implicitHeight, 300) + topPadding + bottomPadding

        background: Rectangle {
            color: Theme.colors.background.primary.default_alt
            radius: 8
            border.width: 1
            border.color: Theme.colors.border.primary._default
        }

        // The rows, the pinned header and the footer are made the first time the list opens,
        // which keeps them out of the window's first frame.
        onAboutToShow: popupContent.active = true

        contentItem: Loader {
            id: popupContent
            active: false
            sourceComponent: Item {
                implicitHeight: stickyHeader.height + list.implicitHeight + footerLoader.height
                Column {
                    anchors.fill: parent
                    spacing: 0

                    // Row 0, pinned above the others.
                    Column {
                        id: stickyHeader
                        width: parent.width
                        visible: control.stickyFirst && control.count > 0
                        height: visible ? implicitHeight : 0
                        ItemDelegate {
                            id: headerRow
                            objectName: "stickyHeaderRow"
                            width: parent.width
                            leftPadding: 8
                            rightPadding: 8
                            topPadding: 4
                            bottomPadding: 4
                            focusPolicy: Qt.NoFocus
                            // Row 0 is drawn here: lit under the pointer, or when the arrows
                            // reach it.
                            readonly property bool lit: hovered || control.highlightedIndex === 0
                            contentItem: Text {
                                text: control.firstText
                                textFormat: Text.PlainText
                                font: control.itemFont
                                elide: Text.ElideRight
                                color: headerRow.lit ? Theme.colors.text.primary._default : Theme.colors.text.secondary._default
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                radius: 8
                                color: headerRow.lit ? Theme.colors.background.brand._default : "transparent"
                            }
                            onClicked: {
                                control.currentIndex = 0
                                control.activated(0)
                                control.popup.close()
                            }
                        }
                        Item { width: 1; height: 4 }
                        Rectangle {
                            x: 8
                            width: parent.width - 16
                            height: 1
                            color: Theme.colors.border.primary._default
                        }
                        Item { width: 1; height: 4 }
                    }

                    ListView {
                        id: list
                        objectName: "comboList"
                        width: parent.width
                        clip: true
                        spacing: 8
                        // Row 0, pinned above, takes no room here: the spacing after it is
                        // scrolled out of sight by a negative margin.
                        readonly property real hiddenSpace: control.stickyFirst && control.count > 1 ? spacing : 0
                        topMargin: -hiddenSpace
                        implicitHeight: contentHeight - hiddenSpace
                        height: Math.max(0, Math.min(implicitHeight, 300 - stickyHeader.height - footerLoader.height))
                        model: control.popup.visible ? control.delegateModel : null
                        currentIndex: control.highlightedIndex
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollIndicator.vertical: ScrollIndicator {}
                    }

                    Loader {
                        id: footerLoader
                        width: parent.width
                        active: control.footer !== null
                        sourceComponent: control.footer
                        height: active && item ? item.implicitHeight : 0
                    }
                }
            }
        }
    }
}
