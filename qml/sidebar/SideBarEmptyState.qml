import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl

// What a side-bar page shows while its list is empty: an icon, a title, a hint and two buttons,
// a little above the centre. Where the page is too low for all of it, the icon is left out, and
// what still does not fit starts at the top and is cut at the bottom, never drawn over what lies
// above the page.
Item {
    id: emptyState
    clip: true

    property string iconSource
    property string title
    property string hint
    property string newText
    property int sideInset: 0

    signal newClicked()
    signal importClicked()

    opacity: 0
    onVisibleChanged: if (visible) fadeIn.restart()
    Component.onCompleted: if (visible) fadeIn.restart()

    NumberAnimation {
        id: fadeIn
        target: emptyState
        property: "opacity"
        from: 0
        to: 1
        duration: 300
        easing.type: Easing.OutCubic
    }

    // The height of everything but the icon.
    readonly property real _textAndButtonsHeight: emptyTitle.height + emptyHint.height + spacer.height
                                                  + buttons.height + 3 * column.spacing

    Column {
        id: column
        width: emptyState.width - emptyState.sideInset
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: -6
        y: Math.max(0, (emptyState.height - height) / 2 - 20)
        spacing: Theme.spacing.md

        IconImage {
            objectName: "emptyStateIcon"
            visible: emptyState.height >= emptyState._textAndButtonsHeight + height + column.spacing
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            sourceSize: Qt.size(48, 48)
            source: emptyState.iconSource
            color: Theme.colors.icon.brand._default
            opacity: 0.6
        }
        Text {
            id: emptyTitle
            objectName: "emptyStateTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: emptyState.title
            textFormat: Text.PlainText
            color: Theme.colors.text.primary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_md
            font.weight: Theme.font.weight.heading
        }
        Text {
            id: emptyHint
            objectName: "emptyStateHint"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.width - 32)
            text: emptyState.hint
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.4
            color: Theme.colors.text.secondary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_sm
            font.weight: Theme.font.weight.body
        }
        Item { id: spacer; width: 1; height: 4 }
        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spacing.sm
            TarnButton {
                objectName: "emptyStateNewButton"
                text: emptyState.newText
                size: TarnButton.Small
                variant: TarnButton.Primary
                onClicked: emptyState.newClicked()
            }
            TarnButton {
                objectName: "emptyStateImportButton"
                text: "Import"
                size: TarnButton.Small
                variant: TarnButton.SecondaryColored
                onClicked: emptyState.importClicked()
            }
        }
    }
}
