import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import Tarnwick.Models

// One tab of the strip: the method (or the kind's icon), the name, and a slot that shows the
// unsaved-changes dot or, under the pointer, the close button.
TabButton {
    id: control

    property string method: "GET"
    property color methodColor: Theme.colors.text.info._default
    property bool active: false
    property bool modified: false
    property int tabType: TabKind.Request
    readonly property bool isCollection: tabType === TabKind.Collection
    readonly property bool isEnvironment: tabType === TabKind.Environment

    signal closed()

    width: implicitWidth
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    checkable: false
    // Tab reaches it; a click leaves the focus where it was (in the URL field, say).
    focusPolicy: Qt.TabFocus

    Keys.onReturnPressed: click()
    Keys.onEnterPressed: click()

    background: Rectangle {
        implicitHeight: 40
        color: control.active ? Theme.colors.background.secondary._default : "transparent"
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            visible: control.active
            color: Theme.colors.border.brand._default
        }
        // Inside the tab: the strip clips at its ends.
        TarnFocusRing {
            anchors.margins: 2
            visible: control.visualFocus
            radius: Theme.border.radius.sm
        }
    }

    contentItem: Row {
        spacing: 8

        Row {
            spacing: 16
            anchors.verticalCenter: parent.verticalCenter

            Text {
                visible: control.tabType === TabKind.Request
                anchors.verticalCenter: parent.verticalCenter
                text: control.method
                textFormat: Text.PlainText
                color: control.methodColor
                font.family: Theme.font.family
                font.pixelSize: 10
                font.weight: 600
                font.bold: true
            }
            IconImage {
                visible: control.tabType !== TabKind.Request
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                sourceSize: Qt.size(16, 16)
                source: control.isCollection ? "icons/folder.svg" : "icons/environment.svg"
                color: Theme.colors.icon.brand._default
            }
            Text {
                id: nameText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 80)
                text: control.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.colors.text.secondary._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_sm
                font.weight: Theme.font.weight.body
            }
        }

        Item {
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                visible: control.modified && !control.hovered
                color: Theme.colors.text.secondary._default
            }

            AbstractButton {
                id: closeButton
                objectName: "tabCloseButton"
                anchors.fill: parent
                visible: control.hovered
                padding: 4
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                background: Rectangle {
                    radius: Theme.border.radius.md
                    color: closeButton.hovered ? Theme.colors.background.error._default : "transparent"
                }
                contentItem: IconImage {
                    sourceSize: Qt.size(16, 16)
                    source: "icons/close.svg"
                    color: Theme.colors.icon.secondary._default
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TarnToolTip {
                    text: "Close Tab"
                    delay: 500
                    visible: closeButton.hovered
                }
                onClicked: control.closed()
            }
        }
    }

    // Over the close button its own tool tip shows instead, at the same place.
    TarnToolTip {
        text: control.text
        delay: 700
        visible: control.hovered && nameText.truncated && !closeButton.hovered
    }
}
