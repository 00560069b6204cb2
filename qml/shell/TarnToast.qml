import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Controls.impl

// The window's transient notification: show(msg, t) with t "success" (default) or "error".
// It closes 4000 ms after the last show, waits while the pointer rests on it, and closes
// at once when clicked.
Item {
    id: root

    property string message: ""
    property string type: "success"

    readonly property bool isError: type === "error"
    property alias popup: popup
    property alias dismissTimer: dismissTimer

    function show(msg, t) {
        message = msg === undefined || msg === null ? "" : String(msg)
        type = t ? String(t) : "success"
        popup.open()
        dismissTimer.restart()
    }

    anchors.fill: parent
    z: 1000

    Timer {
        id: dismissTimer
        interval: 4000
        repeat: false
        onTriggered: popup.close()
    }

    Popup {
        id: popup

        parent: T.Overlay.overlay
        modal: false
        closePolicy: Popup.NoAutoClose
        padding: 0
        margins: 0
        width: Math.min(content.implicitWidth + 32, 600)
        height: content.implicitHeight + 20
        x: Math.round((parent ? parent.width : 0) / 2 - width / 2)
        y: (parent ? parent.height : 0) - height - 48

        enter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
                NumberAnimation {
                    property: "y"
                    from: (popup.parent ? popup.parent.height : 0) - popup.height - 48 + 20
                    to: (popup.parent ? popup.parent.height : 0) - popup.height - 48
                    duration: 200
                    easing.type: Easing.OutCubic
                }
            }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300; easing.type: Easing.InCubic }
        }

        background: Item {
            // A plain offset rectangle stands in for the drop shadow.
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 2
                anchors.bottomMargin: -2
                radius: 12
                color: "#40000000"
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: root.isError ? Theme.colors.background.error._default : Theme.colors.background.success._default
                border.width: 1
                border.color: root.isError ? Theme.colors.border.error.subtle : Theme.colors.icon.success._default
            }
        }

        contentItem: Item {
            id: content
            implicitWidth: 20 + 8 + messageText.implicitWidth
            implicitHeight: Math.max(20, messageText.implicitHeight)

            IconImage {
                id: toastIcon
                objectName: "toastIcon"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                sourceSize: Qt.size(20, 20)
                source: root.isError ? "qrc:/icons/close.svg" : "qrc:/icons/check.svg"
                color: root.isError ? Theme.colors.text.error._default : Theme.colors.text.success._default
            }

            Text {
                id: messageText
                objectName: "toastMessage"
                x: toastIcon.x + toastIcon.width + 8
                y: 10
                width: parent.width - x - 16
                text: root.message
                textFormat: Text.PlainText
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_sm
                font.weight: Theme.font.weight.body
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: root.isError ? Theme.colors.text.error._default : Theme.colors.text.success._default
            }

            HoverHandler {
                id: hover
                cursorShape: Qt.PointingHandCursor
                onHoveredChanged: {
                    if (hovered) dismissTimer.stop()
                    else if (popup.opened) dismissTimer.restart()
                }
            }
            TapHandler { onTapped: popup.close() }
        }
    }
}
