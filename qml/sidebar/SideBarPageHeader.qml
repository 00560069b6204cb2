import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts

// The row above a side-bar list: "New" and "Import", right-aligned.
RowLayout {
    id: header

    signal newClicked()
    signal importClicked()

    spacing: Theme.spacing.md

    Item { Layout.fillWidth: true }
    TarnButton {
        id: newButton
        objectName: "sideBarNewButton"
        text: "New"
        size: TarnButton.Small
        variant: TarnButton.LinkColored
        startIcon: Component {
            IconImage {
                source: "icons/plus.svg"
                sourceSize: Qt.size(12, 12)
                color: newButton.hovered ? Theme.colors.icon.brand.hover : Theme.colors.icon.brand._default
            }
        }
        onClicked: header.newClicked()
    }
    TarnButton {
        objectName: "sideBarImportButton"
        text: "Import"
        size: TarnButton.Small
        variant: TarnButton.LinkColored
        onClicked: header.importClicked()
    }
    Item { Layout.maximumWidth: 12; Layout.preferredWidth: 12; Layout.fillWidth: true }
}
