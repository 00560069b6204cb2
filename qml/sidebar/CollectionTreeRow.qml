import QtQuick
import QtQuick.Controls.impl
import QtQuick.Layouts

// What one row of a collections tree shows, in the side bar, in its drag copy and in the
// "Save to Collection" dialog: 20 px of indent per level, a chevron for a collection (down
// when open), the method of a request, then the name. Items declared inside a use follow the
// name (the side bar's hover buttons).
RowLayout {
    id: row

    property int depth: 0
    property bool expanded: false
    property bool isRequest: false
    property string method
    property string name
    property color chevronColor
    property color nameColor
    property real nameMaximumWidth: Infinity
    // The chosen look: the chevron is drawn for a collection, (`picker`) only for one with rows.
    property bool chevronShown: !isRequest
    // The dialog's look: wider spacing, the chevron's place kept in request rows, a folder
    // before a collection's name, a dimmed bolder method, and the name filling the row.
    property bool picker: false
    property color folderColor
    readonly property real nameImplicitHeight: nameText.implicitHeight

    spacing: picker ? 8 : 4

    Item {
        objectName: "rowIndent"
        Layout.preferredWidth: 20 * row.depth
        Layout.fillHeight: true
    }
    Item {
        visible: row.picker || !row.isRequest
        implicitWidth: 12
        implicitHeight: 12
        IconImage {
            objectName: "rowChevron"
            anchors.fill: parent
            visible: row.chevronShown
            source: "icons/chevron-down.svg"
            sourceSize: Qt.size(12, 12)
            rotation: row.expanded ? 0 : -90
            color: row.chevronColor
        }
    }
    Item {
        visible: row.picker && row.isRequest
        implicitWidth: 4
    }
    Text {
        objectName: "rowMethod"
        visible: row.isRequest
        Layout.preferredWidth: 28
        Layout.rightMargin: row.picker ? 0 : 4
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        text: row.method
        textFormat: Text.PlainText
        opacity: row.picker ? 0.6 : 1
        color: Theme.methodColors[row.method] || Theme.colors.text.info._default
        font.family: Theme.font.family
        font.pixelSize: 10
        font.weight: row.picker ? 700 : 600
    }
    IconImage {
        visible: row.picker && !row.isRequest
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16
        sourceSize: Qt.size(16, 16)
        source: "icons/folder.svg"
        color: row.folderColor
    }
    Text {
        id: nameText
        objectName: "rowName"
        Layout.fillWidth: row.picker
        Layout.maximumWidth: row.nameMaximumWidth
        elide: Text.ElideRight
        text: row.name
        textFormat: Text.PlainText
        color: row.nameColor
        font.family: Theme.font.family
        font.pixelSize: Theme.font.size.body_sm
        font.weight: Theme.font.weight.body
    }
    Item {
        visible: !row.picker
        Layout.fillWidth: true
    }
}
