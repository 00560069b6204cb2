import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import QtCore
import Tarnwick.Models

// Asks where to write a file (`SaveFile`) or which file to read (`OpenFile`). Where the platform
// gives a native file dialog, that one is shown (`nativeDialogSource`); elsewhere this window
// shows its own: the folder (a path field, Ctrl+L), its entries and a "File name" field.
//
// What is typed into the name field is taken as it stands: a path beginning with "/" is used as
// it is, anything else is a name inside the folder shown, with "%", "#", "?" and blanks kept;
// "." and ".." parts are resolved, so every path shown is a clean one. A save adds
// `defaultSuffix` to a name without one, on both routes, and asks before it replaces a file: the
// native dialog asks about the name it was given, this one about a name the suffix changed.
// Enter in the name field accepts as the button does. `selectedFile` is the chosen file's URL
// (percent-encoded: `QUrl::toLocalFile()` gives the path back); `accepted` follows. Setting
// `selectedFile` before `open()` proposes that file.
TarnDialog {
    id: dialog

    enum FileMode { OpenFile, OpenFiles, SaveFile }
    enum Option { DontConfirmOverwrite = 4, ReadOnly = 16 }

    property string title
    property int fileMode: TarnFileDialog.OpenFile
    property int options: 0
    property var nameFilters: []
    property string defaultSuffix
    property string acceptLabel
    property url currentFolder: StandardPaths.standardLocations(StandardPaths.HomeLocation)[0]
    property url selectedFile
    // The platform's dialog shown in place of this one: a file with a Qt Quick `FileDialog`'s
    // properties, signals and `open()`; none where the platform has no native dialog.
    property url nativeDialogSource: LocalFiles.nativeFileDialogs ? "qrc:/TarnNativeFileDialog.qml" : ""

    signal accepted()
    signal rejected()

    // Opens the platform's dialog where there is one, else this one with `selectedFile`
    // proposed (its folder shown, its name in the name field).
    function open() {
        if (String(nativeDialogSource) !== "" && _openNative()) return
        _made = true
        const proposed = LocalFiles.pathOf(String(selectedFile))
        if (proposed !== "") {
            if (LocalFiles.isFolder(LocalFiles.folderOf(proposed))) currentFolder = LocalFiles.urlOf(LocalFiles.folderOf(proposed))
            _content.nameField.text = LocalFiles.nameOf(proposed)
        }
        _message = ""
        _chose = false
        visible = true
    }

    // Takes what the name field holds, as the accept button does.
    function accept() {
        const typed = _content.nameField.text
        if (typed.trim() === "") return
        let path = LocalFiles.resolved(_folderPath, typed)
        if (LocalFiles.isFolder(path)) {
            _goTo(path)
            _content.nameField.text = ""
            return
        }
        if (!LocalFiles.isFolder(LocalFiles.folderOf(path))) {
            _message = "The folder \"" + LocalFiles.folderOf(path) + "\" does not exist."
            return
        }
        if (fileMode === TarnFileDialog.SaveFile) path = LocalFiles.withSuffix(path, defaultSuffix)
        const problem = LocalFiles.nameProblem(path)
        if (problem !== "") {
            _message = problem
            return
        }
        if (fileMode === TarnFileDialog.SaveFile) {
            if (LocalFiles.isFolder(path)) {
                _message = "\"" + path + "\" is a folder."
                return
            }
            if (LocalFiles.isFile(path) && !(options & TarnFileDialog.DontConfirmOverwrite)) {
                replacePrompt.openFor(path, false)
                return
            }
        } else if (!LocalFiles.isFile(path)) {
            _message = "The file \"" + path + "\" does not exist."
            return
        }
        _finish(path)
    }

    // Closes without a choice; `rejected` follows (also after Escape).
    function reject() {
        close()
    }

    readonly property string _folderPath: LocalFiles.pathOf(String(currentFolder))
    readonly property string _acceptText: acceptLabel !== "" ? acceptLabel
                                          : fileMode === TarnFileDialog.SaveFile ? "Save" : "Open"
    // Shown under the name field: why the name could not be taken.
    property string _message: ""
    property QtObject _native: null
    // Set once a file is chosen, so that closing then is no cancel.
    property bool _chose: false
    // Whether the content was made, and the content once made.
    property bool _made: false
    readonly property Item _content: contentLoader.item
    // The first letters typed into the list, to find the entry they begin.
    property string _typed: ""

    // "JSON files (*.json)" → "*.json": the patterns the list shows.
    readonly property var _patterns: {
        const found = []
        for (const filter of nameFilters) {
            const inner = /\(([^)]*)\)/.exec(filter)
            for (const p of (inner ? inner[1] : filter).split(/\s+/))
                if (p !== "") found.push(p)
        }
        return found
    }

    // Shows the folder at `path` (cleaned); false, with the reason shown, when there is none.
    function _goTo(path) {
        const target = LocalFiles.pathOf(path)
        if (target === "" || !LocalFiles.isFolder(target)) {
            _message = "The folder \"" + path + "\" does not exist."
            return false
        }
        _message = ""
        currentFolder = LocalFiles.urlOf(target)
        _content.entries.currentIndex = -1
        return true
    }
    function _goUp() {
        if (_folderPath !== "/") _goTo(LocalFiles.folderOf(_folderPath))
    }
    function _finish(path) {
        selectedFile = LocalFiles.urlOf(path)
        currentFolder = LocalFiles.urlOf(LocalFiles.folderOf(path))
        _chose = true
        close()
        accepted()
    }
    // Makes an entry the current one; a file's name goes into the name field.
    function _select(index) {
        const entries = _content.folderModel
        if (index < 0 || index >= entries.count) return
        _content.entries.currentIndex = index
        _content.entries.positionViewAtIndex(index, ListView.Contain)
        if (!entries.isFolder(index)) _content.nameField.text = entries.name(index)
    }
    // An entry of the list chosen by Enter or a double click: a folder is entered, a file taken.
    function _activate(index) {
        const entries = _content.folderModel
        if (index < 0 || index >= entries.count) return
        if (entries.isFolder(index)) {
            _goTo(entries.path(index))
        } else {
            _content.nameField.text = entries.name(index)
            accept()
        }
    }
    // A letter typed into the list: the next entry that begins with it, or with the letters
    // typed just before and it. The same letter again goes on to the next entry it begins.
    function _jumpTo(letter) {
        const again = _content.typingPause.running
        _typed = again ? _typed + letter : letter
        _content.typingPause.restart()
        const current = _content.entries.currentIndex
        const sameLetter = _typed.split("").every(c => c.toLowerCase() === letter.toLowerCase())
        const found = sameLetter ? _content.folderModel.nextMatch(letter, current + 1)
                                 : _content.folderModel.nextMatch(_typed, Math.max(0, current))
        if (found >= 0) _select(found)
    }
    // Shows the platform's dialog with this one's settings; false when it cannot be made.
    function _openNative() {
        if (!_native) {
            const component = Qt.createComponent(nativeDialogSource)
            _native = component.createObject(dialog)
            if (!_native) {
                console.warn("TarnFileDialog: cannot make the platform's dialog, showing its own:", component.errorString())
                return false
            }
            _native.accepted.connect(dialog._nativeAccepted)
            _native.rejected.connect(() => dialog.rejected())
        }
        _native.title = title
        _native.fileMode = fileMode
        _native.options = options
        _native.nameFilters = nameFilters
        // The suffix is added here, not by the native dialog: that one checks the name as typed
        // for a file to replace and may add the suffix after its check, replacing unasked.
        _native.defaultSuffix = ""
        if (acceptLabel !== "") _native.acceptLabel = acceptLabel
        _native.currentFolder = currentFolder
        if (String(selectedFile) !== "") _native.selectedFile = selectedFile
        _native.open()
        return true
    }
    // The native dialog's answer. A save whose name the suffix changes asks before it replaces
    // that file, as this dialog does.
    function _nativeAccepted() {
        let path = LocalFiles.pathOf(String(_native.selectedFile))
        if (path === "") {  // nothing local was chosen
            rejected()
            return
        }
        currentFolder = LocalFiles.urlOf(LocalFiles.folderOf(path))
        if (fileMode === TarnFileDialog.SaveFile) {
            const suffixed = LocalFiles.withSuffix(path, defaultSuffix)
            if (suffixed !== path && LocalFiles.isFile(suffixed) && !(options & TarnFileDialog.DontConfirmOverwrite)) {
                replacePrompt.openFor(suffixed, true)
                return
            }
            path = suffixed
        }
        _finish(path)
    }
    onNativeDialogSourceChanged: {
        if (_native) _native.destroy()
        _native = null
    }

    width: Math.min(640, (parent ? parent.width : 640) - 32)
    implicitHeight: 520
    closePolicy: Popup.CloseOnEscape
    defaultButton: _content ? _content.acceptButton : null

    onOpened: {
        _content.nameField.forceActiveFocus()
        _content.nameField.selectAll()
    }
    onClosed: if (!_chose) rejected()

    // Asks before an existing file is replaced. Cancel goes back to the name: in this dialog's
    // field, or in the native dialog opened again.
    readonly property TarnConfirmDialog _replacePrompt: TarnConfirmDialog {
        id: replacePrompt
        objectName: "replaceFileDialog"
        property string path
        property bool fromNative: false
        property bool replacing: false
        function openFor(target, asked) {
            path = target
            fromNative = asked
            replacing = false
            open()
        }
        parent: dialog.parent
        title: "Replace \"" + LocalFiles.nameOf(path) + "\"?"
        message: "A file with this name already exists in \"" + LocalFiles.folderOf(path)
                 + "\". Replacing it overwrites what it holds."
        confirmText: "Replace"
        confirmObjectName: "replaceFileConfirm"
        cancelObjectName: "replaceFileCancel"
        onConfirmed: {
            replacing = true
            dialog._finish(path)
        }
        onClosed: {
            if (dialog.visible) {
                dialog._content.nameField.forceActiveFocus()
            } else if (fromNative && !replacing) {
                dialog.selectedFile = LocalFiles.urlOf(path)
                dialog._openNative()
            }
        }
    }

    // Made on the first opening: a dialog that is never opened costs next to nothing.
    contentItem: Loader {
        id: contentLoader
        active: dialog._made
        sourceComponent: ColumnLayout {
            readonly property alias nameField: nameField
            readonly property alias entries: entries
            readonly property alias folderModel: folderModel
            readonly property alias acceptButton: acceptButton
            readonly property alias typingPause: typingPause
            spacing: Theme.spacing.md

            Shortcut {
                sequences: ["Ctrl+L"]
                enabled: dialog.opened
                onActivated: {
                    folderField.forceActiveFocus()
                    folderField.selectAll()
                }
            }

            DialogTitle {
                objectName: "fileDialogTitle"
                Layout.fillWidth: true
                text: dialog.title
                elide: Text.ElideRight
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.sm
                TarnButton {
                    objectName: "fileDialogUpButton"
                    size: TarnButton.Small
                    variant: TarnButton.SecondaryGrey
                    text: "Up"
                    disabled: dialog._folderPath === "/"
                    onClicked: if (!disabled) dialog._goUp()
                }
                TarnTextField {
                    id: folderField
                    objectName: "folderPathField"
                    Layout.fillWidth: true
                    text: dialog._folderPath
                    placeholderText: "Folder"
                    onAccepted: {
                        if (dialog._goTo(text)) nameField.forceActiveFocus()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 32
                radius: Theme.border.radius.md
                color: Theme.colors.background.primary.default_alt
                border.width: entries.activeFocus ? Theme.border.sm : Theme.border.xs
                border.color: entries.activeFocus ? Theme.colors.border.brand._default : Theme.colors.border.primary._default

                FolderEntries {
                    id: folderModel
                    // Read only while shown: a dialog made but never opened lists nothing.
                    folder: dialog.visible ? dialog._folderPath : ""
                    nameFilters: dialog._patterns
                }
                Timer {
                    id: typingPause
                    interval: 1000
                }

                ListView {
                    id: entries
                    objectName: "fileDialogEntries"
                    anchors.fill: parent
                    anchors.margins: 2
                    clip: true
                    model: folderModel
                    currentIndex: -1
                    activeFocusOnTab: true
                    boundsBehavior: Flickable.StopAtBounds
                    keyNavigationEnabled: false
                    ScrollBar.vertical: ScrollBar {}
                    Keys.onUpPressed: dialog._select(Math.max(0, currentIndex - 1))
                    Keys.onDownPressed: dialog._select(Math.min(count - 1, currentIndex + 1))
                    Keys.onReturnPressed: dialog._activate(currentIndex)
                    Keys.onEnterPressed: dialog._activate(currentIndex)
                    // Rows a page moves: those in view but one.
                    readonly property int _pageRows: Math.max(1, Math.floor(height / 28) - 1)
                    Keys.onPressed: (event) => {
                        const last = count - 1
                        if (event.key === Qt.Key_Backspace) dialog._goUp()
                        else if (event.key === Qt.Key_Home) dialog._select(0)
                        else if (event.key === Qt.Key_End) dialog._select(last)
                        else if (event.key === Qt.Key_PageUp) dialog._select(Math.max(0, currentIndex - _pageRows))
                        else if (event.key === Qt.Key_PageDown) dialog._select(Math.min(last, currentIndex + _pageRows))
                        else if (event.text.length === 1 && event.text > " " && event.text !== "\u007f"
                                 && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
                            dialog._jumpTo(event.text)
                        else return
                        event.accepted = true
                    }

                    delegate: Rectangle {
                        id: entry
                        required property int index
                        required property string fileName
                        required property bool fileIsDir
                        objectName: "fileDialogEntry"
                        width: ListView.view.width
                        height: 28
                        radius: Theme.border.radius.md
                        color: ListView.isCurrentItem ? Theme.colors.background.primary.default_hover
                             : hover.hovered ? Theme.colors.background.primary.default_hover : "transparent"
                        IconImage {
                            id: entryIcon
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            source: entry.fileIsDir ? "qrc:/icons/folder.svg" : ""
                            color: Theme.colors.icon.secondary._default
                        }
                        Text {
                            x: 32
                            width: parent.width - x - 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.fileName
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            color: Theme.colors.text.primary._default
                            font.family: Theme.font.family
                            font.pixelSize: Theme.font.size.body_sm
                            font.weight: Theme.font.weight.body
                        }
                        HoverHandler { id: hover }
                        TapHandler {
                            onTapped: {
                                entries.forceActiveFocus()
                                dialog._select(entry.index)
                            }
                            onDoubleTapped: dialog._activate(entry.index)
                        }
                    }

                    Text {
                        objectName: "fileDialogEmptyText"
                        anchors.centerIn: parent
                        visible: text !== ""
                        text: folderModel.status === FolderEntries.Unreadable ? "This folder cannot be read."
                            : folderModel.status === FolderEntries.Ready && folderModel.count === 0 ? "No files here" : ""
                        textFormat: Text.PlainText
                        color: Theme.colors.text.secondary._default
                        font.family: Theme.font.family
                        font.pixelSize: Theme.font.size.body_sm
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.sm
                Text {
                    text: "File name"
                    textFormat: Text.PlainText
                    color: Theme.colors.text.primary._default
                    font.family: Theme.font.family
                    font.pixelSize: Theme.font.size.body_sm
                    font.weight: Theme.font.weight.body
                }
                TarnTextField {
                    id: nameField
                    objectName: "fileNameTextField"
                    Layout.fillWidth: true
                    onTextEdited: dialog._message = ""
                    onAccepted: dialog.accept()
                }
            }

            Text {
                objectName: "fileDialogMessage"
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog._message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.text.error._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_sm
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.spacing.lg
                TarnButton {
                    objectName: "fileDialogCancelButton"
                    text: "Cancel"
                    variant: TarnButton.LinkColored
                    onClicked: dialog.reject()
                }
                TarnButton {
                    id: acceptButton
                    objectName: "fileDialogAcceptButton"
                    text: dialog._acceptText
                    variant: TarnButton.Primary
                    disabled: nameField.text.trim() === ""
                    onClicked: if (!disabled) dialog.accept()
                }
            }
        }
    }
}
