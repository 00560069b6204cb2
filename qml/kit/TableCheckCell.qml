import QtQuick
import QtQuick.Controls.impl

// The enabled cell of an editor table: checked while the row takes part in the request. Only a
// user's click or Space while it has the focus (Tab reaches it) reports; a change of the model
// just redraws the box. Kept light: a table builds a row of these for every shown row whenever
// its model is reset.
Rectangle {
    id: cell

    property bool checked: true
    signal toggled()

    implicitWidth: 40
    implicitHeight: 40
    color: Theme.colors.background.primary.default_alt
    border.width: 1
    border.color: Theme.colors.border.primary._default
    activeFocusOnTab: true
    Keys.onSpacePressed: cell.toggled()

    Rectangle {
        x: 1
        y: 1
        width: 38
        height: 38
        color: hover.hovered ? Theme.colors.background.primary.default_hover : "transparent"
        IconImage {
            anchors.centerIn: parent
            width: 20
            height: 20
            sourceSize: Qt.size(20, 20)
            visible: cell.checked
            source: "icons/check.svg"
            color: Theme.colors.icon.brand._default
        }
    }
    // Drawn inside the cell: its neighbours overlap its border.
    TarnFocusRing {
        objectName: "focusRing"
        visible: cell.activeFocus
        anchors.margins: 2
        radius: 2
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: cell.toggled()
    }
}
