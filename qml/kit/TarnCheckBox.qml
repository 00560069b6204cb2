import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl

CheckBox {
    id: control

    spacing: 10
    padding: 0
    font.family: Theme.font.family
    font.pixelSize: Theme.font.size.body_sm
    font.weight: Theme.font.weight.body
    implicitWidth: leftPadding + rightPadding + 20 + (text !== "" ? 10 + label.implicitWidth - label.leftPadding : 0)
    implicitHeight: Math.max(20, text !== "" ? label.implicitHeight : 0) + topPadding + bottomPadding

    indicator: Rectangle {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        radius: 4
        color: control.checked ? Theme.colors.background.brand._default : Theme.colors.background.primary.default_alt
        border.width: 1
        border.color: control.checked ? Theme.colors.border.brand._default : Theme.colors.border.primary._default

        TarnFocusRing {
            objectName: "focusRing"
            visible: control.visualFocus
            radius: parent.radius + 2
        }
        IconImage {
            anchors.centerIn: parent
            visible: control.checked
            source: "qrc:/icons/check.svg"
            color: Theme.colors.icon.brand._default
        }
    }

    contentItem: Text {
        id: label
        visible: control.text !== ""
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.colors.text.secondary._default
        verticalAlignment: Text.AlignVCenter
        leftPadding: 30
        height: 20
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
