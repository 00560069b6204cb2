import QtQuick
import QtQuick.Controls.Basic
import "TarnButtonColors.js" as TarnButtonColors

// The kit's text button. `disabled` only changes the drawing and the cursor: the button still
// emits clicked, and handlers with a `disabled` binding return early themselves.
Button {
    id: control

    enum Size { Small, Medium, Large }
    enum Variant { Primary, SecondaryGrey, SecondaryColored, TertiaryGrey, TertiaryColored, LinkGrey, LinkColored }

    property int size: TarnButton.Medium
    property int variant: TarnButton.Primary
    property bool disabled: false
    property Component startIcon: null
    property Component endIcon: null
    property bool centerAlignText: false
    property alias radius: backgroundRect.radius

    // The colour map of the current variant, also read by TarnIconButton.
    readonly property var _palette: TarnButtonColors.map(variant, Theme)
    readonly property bool isLink: variant === TarnButton.LinkGrey || variant === TarnButton.LinkColored

    verticalPadding: isLink ? 0 : (size === TarnButton.Small ? 4 : 10)
    horizontalPadding: isLink ? 0 : (size === TarnButton.Small ? 14 : size === TarnButton.Medium ? 16 : 18)
    font.family: Theme.font.family
    font.pixelSize: size === TarnButton.Small ? Theme.font.size.body_sm : Theme.font.size.body_md
    font.weight: Theme.font.weight.body

    contentItem: Row {
        spacing: 8
        Loader {
            id: startLoader
            active: control.startIcon !== null
            visible: active
            sourceComponent: control.startIcon
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: label
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            width: control.centerAlignText
                   ? Math.max(implicitWidth, control.availableWidth
                                                       - (startLoader.active ? startLoader.width + 8 : 0)
                                                       - (endLoader.active ? endLoader.width + 8 : 0))
                   : implicitWidth
            horizontalAlignment: control.centerAlignText ? Text.AlignHCenter : Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            color: control.disabled ? control._palette.text_disabled
                 : control.hovered ? control._palette.text_hover : control._palette.text
        }
        Loader {
            id: endLoader
            active: control.endIcon !== null
            visible: active
            sourceComponent: control.endIcon
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        id: backgroundRect
        radius: Theme.border.radius.md
        border.width: Theme.border.xs
        color: control.disabled ? control._palette.background_disabled
             : control.hovered ? control._palette.background_hover : control._palette.background
        border.color: control.disabled ? control._palette.border_disabled : control._palette.border

        TarnFocusRing {
            visible: control.visualFocus
            radius: backgroundRect.radius + 2
        }
    }

    HoverHandler {
        cursorShape: control.disabled ? Qt.ForbiddenCursor : Qt.PointingHandCursor
    }

    // A focused button is pressed by Return and Enter as well as by Space.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
}
