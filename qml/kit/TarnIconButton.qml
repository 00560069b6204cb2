import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import "TarnButtonColors.js" as TarnButtonColors

// A button that shows one recoloured icon and a tooltip instead of text. Like TarnButton,
// `disabled` changes the drawing only.
Button {
    id: control

    enum Size { Small, Medium, Large }
    enum Variant { Primary, SecondaryGrey, SecondaryColored, TertiaryGrey, TertiaryColored, LinkGrey, LinkColored }

    property int size: TarnIconButton.Medium
    property int variant: TarnIconButton.Primary
    property bool disabled: false
    required property string iconSource
    property size iconSourceSize: Qt.size(-1, -1)
    required property string tooltipText
    property color iconColor: "#FFFFFF"
    // False while what the button opened (a menu) shows over the place of its tooltip.
    property bool tooltipAllowed: true

    property alias toolTip: tip
    readonly property var _palette: TarnButtonColors.map(variant, Theme)

    padding: size === TarnIconButton.Small ? 10 : size === TarnIconButton.Medium ? 12 : 14

    contentItem: Item {
        implicitWidth: iconImage.width
        implicitHeight: iconImage.height
        IconImage {
            id: iconImage
            anchors.centerIn: parent
            source: control.iconSource
            sourceSize: control.iconSourceSize
            color: control.iconColor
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

    TarnToolTip {
        id: tip
        text: control.tooltipText
        delay: 500
        visible: control.hovered && control.tooltipText !== "" && control.tooltipAllowed
    }

    HoverHandler {
        cursorShape: control.disabled ? Qt.ForbiddenCursor : Qt.PointingHandCursor
    }

    // A focused button is pressed by Return and Enter as well as by Space.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
}
