import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tarnwick.Models

// The "Body" page: the body kind, then its editor (a note, the text, the form table or the
// file to upload). Every edit goes to the backend at once with the current tab's row.
// A column of explicitly sized items rather than a layout, so that the form table's height
// follows its rows at once.
Column {
    id: page

    property int selectedType: BodyType.None
    property var formModel: null
    property int requestIndex: -1
    // The request's row object (its roles by name), the same object while the request is shown.
    property var tab: null
    property string bodyBinaryPath: ""
    property string url: ""
    property int status: 0

    // Kinds that share one editor: none, the four text kinds, the two form kinds, file.
    readonly property int editorGroup: selectedType === BodyType.None ? 0
                                     : selectedType <= BodyType.XML ? 1
                                     : selectedType <= BodyType.X_WWW_Form_Urlencoded ? 2 : 3
    readonly property bool multipart: selectedType === BodyType.Form

    // Asks the request tab to show this span of `item` (in its coordinates).
    signal showRequested(Item item, rect span)

    spacing: 0

    function rowValid() { return requestIndex >= 0 && requestIndex < backend.tabs.rowCount() }
    Item { width: 1; height: 6 }

    Flow {
        width: page.width
        spacing: 24
        Repeater {
            model: ["None", "Text", "JSON", "HTML", "XML", "multipart/form-data", "x-www-form-urlencoded", "File"]
            delegate: TarnRadioButton {
                required property int index
                required property string modelData
                text: modelData
                autoExclusive: false
                checked: page.selectedType === index
                onClicked: {
                    if (page.rowValid())
                        backend.set_request_body_type(page.requestIndex, index)
                    checked = Qt.binding(() => page.selectedType === index)
                }
            }
        }
    }

    Item { width: 1; height: 16 }

    Loader {
        id: editorLoader
        width: page.width
        sourceComponent: [noneEditor, textEditor, formEditor, fileEditor][page.editorGroup]
    }

    Component {
        id: noneEditor
        ColumnLayout {
            spacing: 0
            Item { implicitHeight: 32 }
            BodyNoteText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "This request does not have a body"
                font.pixelSize: Theme.font.size.label
                font.weight: Theme.font.weight.label
            }
        }
    }

    Component {
        id: textEditor
        TarnTextArea {
            id: bodyArea
            objectName: "bodyText"
            implicitHeight: Math.min(300, Math.max(200, Layout.preferredHeight > 0 ? Layout.preferredHeight : 200))
            // Read from the request's own row object, once per request shown, and handed to the
            // text in C++: a body of megabytes is neither turned from UTF-8 again nor made a
            // script string. Typing does not announce the role, so the text is not read back
            // after a key; an editor made later (another body kind and back) reads the stored
            // text afresh.
            readonly property var _shownTab: page.tab
            on_ShownTabChanged: textArea.showTextOf(_shownTab, "body_text")
            Component.onCompleted: textArea.showTextOf(_shownTab, "body_text")
            placeholderText: "Enter request body here"
            environmentVariablesModel: backend.selected_environment_variables_model
            // Only the change goes over, so a key costs the same in a long text.
            onEdited: (position, removed, added) => {
                if (page.rowValid() && !backend.splice_request_body_text(page.requestIndex, position, removed, added))
                    backend.set_request_body_text(page.requestIndex, text)
            }

            // Control+Enter (Command+Enter on macOS) sends, or cancels a running transfer.
            function hasFocusInside() {
                for (let item = Window.activeFocusItem; item; item = item.parent) {
                    if (item === bodyArea)
                        return true
                }
                return false
            }
            Shortcut {
                sequences: ["Ctrl+Return", "Ctrl+Enter"]
                enabled: page.url !== "" && bodyArea.hasFocusInside()
                onActivated: {
                    if (!page.rowValid())
                        return
                    if (page.status === RequestStatus.Running)
                        backend.cancel_request(page.requestIndex)
                    else
                        backend.send_request(page.requestIndex)
                }
            }
        }
    }

    Component {
        id: formEditor
        BodyFormEditor {
            requestIndex: page.requestIndex
            formModel: page.formModel
            multipart: page.multipart
            onShowRequested: (item, span) => page.showRequested(item, span)
        }
    }

    Component {
        id: fileEditor
        ColumnLayout {
            spacing: 16

            Rectangle {
                objectName: "bodyFileBox"
                readonly property bool hasPath: page.bodyBinaryPath !== ""
                implicitWidth: fileRow.implicitWidth + 32
                implicitHeight: fileRow.implicitHeight + 4
                Layout.maximumWidth: page.width
                radius: Theme.border.radius.sm
                color: hasPath ? Theme.colors.background.secondary._default : "transparent"
                RowLayout {
                    id: fileRow
                    anchors.fill: parent
                    anchors.leftMargin: parent.hasPath ? 6 : 0
                    spacing: 8
                    BodyNoteText {
                        objectName: "bodyFilePath"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        text: page.bodyBinaryPath !== "" ? page.bodyBinaryPath : "No file selected"
                        font.weight: 600
                    }
                    IconImage {
                        objectName: "bodyFileClear"
                        visible: page.bodyBinaryPath !== ""
                        Layout.preferredWidth: 12
                        Layout.preferredHeight: 12
                        sourceSize: Qt.size(12, 12)
                        source: "icons/close.svg"
                        color: Theme.colors.icon.tertiary._default
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        TapHandler {
                            onTapped: {
                                if (page.rowValid())
                                    backend.set_request_body_file(page.requestIndex, "")
                            }
                        }
                    }
                }
            }

            TarnButton {
                objectName: "selectFileButton"
                size: TarnButton.Small
                variant: TarnButton.LinkColored
                text: "Select file"
                onClicked: bodyFileDialog.open()
            }
        }
    }

    BodyFileDialog {
        id: bodyFileDialog
        objectName: "bodyFileDialog"
        title: "Select a file"
        onChosen: (fileUrl) => {
            if (page.rowValid())
                backend.set_request_body_file(page.requestIndex, fileUrl)
        }
    }
}
