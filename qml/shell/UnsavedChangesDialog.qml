import QtQuick
import QtQuick.Layouts
import Tarnwick.Models

// Asks whether to save the tabs of `queue` before they close: "Save Changes", "Discard
// Changes" or "Cancel". Closing it any other way than by the first two empties the queue.
TarnDialog {
    id: dialog

    property TabCloseQueue queue: null
    readonly property var indices: queue ? queue.rows : []
    // Set while a button hands the queue on; any other close empties it.
    property bool keepQueue: false

    readonly property string message: {
        if (indices.length === 1) {
            const name = queue.rowExists(indices[0]) ? queue.tabRole(indices[0], TabRole.Name) : ""
            return "Do you want to save the changes you made to \"" + (name ? name : "Tab") + "\"?"
        }
        return "You have " + indices.length + " tabs with unsaved changes. Do you want to save them?"
    }

    // Opens for `rows` (any order).
    function openWithIndex(rows) {
        queue.start(rows)
        open()
    }

    function handOn(action) {
        keepQueue = true
        close()
        action()
    }

    objectName: "unsavedDialog"
    width: 500
    defaultButton: saveButton

    onClosed: {
        if (!keepQueue)
            queue.clear()
        keepQueue = false
    }

    ColumnLayout {
        width: parent.width
        spacing: 16

        Text {
            text: "Do you want to save?"
            textFormat: Text.PlainText
            color: Theme.colors.text.primary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_md
            font.weight: Theme.font.weight.body
        }
        Text {
            objectName: "unsavedMessage"
            Layout.fillWidth: true
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.text.secondary._default
            font.family: Theme.font.family
            font.pixelSize: Theme.font.size.body_sm
            font.weight: Theme.font.weight.body
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TarnButton {
                objectName: "unsavedCancelButton"
                variant: TarnButton.LinkColored
                text: "Cancel"
                onClicked: dialog.close()
            }
            Item { Layout.fillWidth: true }
            TarnButton {
                objectName: "unsavedDiscardButton"
                variant: TarnButton.SecondaryColored
                text: "Discard Changes"
                onClicked: dialog.handOn(() => dialog.queue.discardAll())
            }
            TarnButton {
                id: saveButton
                objectName: "unsavedSaveButton"
                variant: TarnButton.Primary
                text: "Save Changes"
                onClicked: dialog.handOn(() => dialog.queue.saveNext())
            }
        }
    }
}
