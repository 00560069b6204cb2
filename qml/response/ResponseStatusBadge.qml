import QtQuick

// The response viewer's status badge, as wide as its longer text whatever it says: the room it
// takes does not change (nor the viewer's wrap with it) while the line cache is built.
Rectangle {
    id: badge
    objectName: "statusBadge"

    property bool busy: false
    readonly property alias label: badgeText

    width: Math.ceil(Math.max(idleMetrics.advanceWidth, busyMetrics.advanceWidth)) + 16
    height: badgeText.implicitHeight + 16
    radius: Theme.border.radius.sm
    color: Theme.colors.background.warning._default
    border.width: Theme.border.xs
    border.color: Theme.colors.border.warning.subtle

    TextMetrics {
        id: idleMetrics
        font: badgeText.font
        text: "Experimental virtual mode"
    }
    TextMetrics {
        id: busyMetrics
        font: badgeText.font
        text: "Building line cache…"
    }

    Text {
        id: badgeText
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: badge.busy ? busyMetrics.text : idleMetrics.text
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.label
        font.weight: 600
        color: Theme.colors.text.warning._default
    }
}
