import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import QtCore
import Tarnwick.Models

// Asks where to write a file (`SaveFile`) or which file to read (`OpenFile`). Where the platform
// gives a native file dialog, that one is shown (it asks itself before replacing a file);
// elsewhere this window shows its own: the folder (a path field, Ctrl+L), its entries and a
// "File name" field.
//
// What is typed into the name field is taken as it stands: a path beginning with "/" is used as
// it is, anything else is a name inside the folder shown, with "%", "#", "?" and blanks kept.
// A save adds `defaultSuffix` to a name without one, and asks before it replaces a file.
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

    signal accepted()
    signal rejected()

    // Opens the platform's dialog where there is one, else this one with `selectedFile`
    // proposed (its folder shown, its name in the name field).
    function open() {
        if (LocalFiles.nativeFileDialogs && _openNative()) return
        _made = true
        const proposed = _pathOf(selectedFile)
        if (proposed !== "" && proposed.lastIndexOf("/") >= 0) {
            if (LocalFiles.isFolder(_folderOf(proposed))) currentFolder = _urlOf(_folderOf(proposed))
            _content.nameField.text = _nameOf(proposed)
        }
        _message = ""
        _chose = false
        visible = true
    }

    // Takes what the name field holds, as the accept button does.
    function accept() {
        const typed = _content.nameField.text
        if (typed.trim() === "") return
        let path = typed.startsWith("/") ? typed : _joined(_folderPath, typed)
        if (LocalFiles.isFolder(path)) {
            _goTo(path)
            _content.nameField.text = ""
            return
        }
        if (!LocalFiles.isFolder(_folderOf(path))) {
            _message = "The folder \"" + _folderOf(path) + "\" does not exist."
            return
        }
        if (fileMode === TarnFileDialog.SaveFile) {
            if (defaultSuffix !== "" && _nameOf(path).indexOf(".") < 0) path += "." + defaultSuffix
            if (LocalFiles.isFolder(path)) {
                _message = "\"" + path + "\" is a folder."
                return
            }
            if (LocalFiles.isFile(path) && !(options & TarnFileDialog.DontConfirmOverwrite)) {
                _content.replacePrompt.openFor(path)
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

    readonly property string _folderPath: _pathOf(currentFolder)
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

    function _pathOf(url) {
        const text = String(url)
        if (!text.startsWith("file://")) return text
        try {
            return decodeURIComponent(text.slice(7))
        } catch (e) {
            return text.slice(7)
        }
    }
    function _urlOf(path) {
        return "file://" + path.split("/").map(encodeURIComponent).join("/")
    }
    function _joined(folder, name) {
        return (folder.endsWith("/") ? folder : folder + "/") + name
    }
    function _goTo(path) {
        let target = path.length > 1 ? path.replace(/\/+$/, "") : path
        if (target === "") target = "/"
        if (!target.startsWith("/") || !LocalFiles.isFolder(target)) {
            _message = "The folder \"" + path + "\" does not exist."
            return false
        }
        _message = ""
        currentFolder = _urlOf(target)
        _content.entries.currentIndex = -1
        return true
    }
    function _goUp() {
        const folder = _folderPath
        if (folder === "/" || folder === "") return
        _goTo(_folderOf(folder))
    }
    // The folder that holds `path`, and the last part of it.
    function _folderOf(path) { return path.slice(0, path.lastIndexOf("/")) || "/" }
    function _nameOf(path) { return path.slice(path.lastIndexOf("/") + 1) }
    function _finish(path) {
        selectedFile = _urlOf(path)
        currentFolder = _urlOf(_folderOf(path))
        _chose = true
        close()
        accepted()
    }
    // Makes an entry the current one; a file's name goes into the name field.
    function _select(index) {
        if (index < 0 || index >= _content.folderModel.count) return
        _content.entries.currentIndex = index
        _content.entries.positionViewAtIndex(index, ListView.Contain)
        if (!_content.folderModel.get(index, "fileIsDir")) _content.nameField.text = _content.folderModel.get(index, "fileName")
    }
    // An entry of the list chosen by Enter or a double click: a folder is entered, a file taken.
    function _activate(index) {
        if (index < 0 || index >= _content.folderModel.count) return
        const path = _content.folderModel.get(index, "filePath")
        if (_content.folderModel.get(index, "fileIsDir")) {
            _goTo(path)
        } else {
            _content.nameField.text = _content.folderModel.get(index, "fileName")
            accept()
        }
    }
    // Shows the platform's dialog with this one's settings; false when it cannot be made.
    function _openNative() {
        if (!_native) {
            const component = Qt.createComponent("qrc:/TarnNativeFileDialog.qml")
            _native = component.createObject(dialog)
            if (!_native) {
                console.warn("TarnFileDialog: cannot make the platform's dialog, showing its own:", component.errorString())
                return false
            }
            _native.accepted.connect(() => {
                dialog.selectedFile = dialog._native.selectedFile
                dialog.currentFolder = dialog._native.currentFolder
                dialog.accepted()
            })
            _native.rejected.connect(() => dialog.rejected())
        }
        _native.title = title
        _native.fileMode = fileMode
        _native.options = options
        _native.nameFilters = nameFilters
        _native.defaultSuffix = defaultSuffix
        if (acceptLabel !== "") _native.acceptLabel = acceptLabel
        _native.currentFolder = currentFolder
        if (String(selectedFile) !== "") _native.selectedFile = selectedFile
        _native.open()
        return true
    }

    width: Math.min(640, (parent ? parent.width : 640) - 32)
    height: Math.min(520, (parent ? parent.height : 520) - 32)
    y: Math.max(16, Math.round(((parent ? parent.height : 0) - height) / 3))
    closePolicy: Popup.CloseOnEscape

    onOpened: {
        _content.nameField.forceActiveFocus()
        _content.nameField.selectAll()
    }
    onClosed: if (!_chose) rejected()

    // Made on the first opening: a dialog that is never opened costs next to nothing.
    contentItem: Loader {
        id: contentLoader
        active: dialog._made
        sourceComponent: ColumnLayout {
            readonly property alias nameField: nameField
            readonly property alias entries: entries
            readonly property alias folderModel: folderModel
            readonly property alias replacePrompt: replacePrompt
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
                Layout.minimumHeight: 60
                radius: Theme.border.radius.md
                color: Theme.colors.background.primary.default_alt
                border.width: entries.activeFocus ? Theme.border.sm : Theme.border.xs
                border.color: entries.activeFocus ? Theme.colors.border.brand._default : Theme.colors.border.primary._default

                FolderListModel {
                    id: folderModel
                    // Read only while shown: a dialog made but never opened lists nothing.
                    folder: dialog.visible ? dialog.currentFolder : ""
                    nameFilters: dialog._patterns
                    showDirsFirst: true
                    showDotAndDotDot: false
                    showHidden: false
                    sortCaseSensitive: false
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
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Backspace) {
                            dialog._goUp()
                            event.accepted = true
                        }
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
                        anchors.centerIn: parent
                        visible: folderModel.status === FolderListModel.Ready && folderModel.count === 0
                        text: "No files here"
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
                    objectName: "fileDialogAcceptButton"
                    text: dialog._acceptText
                    variant: TarnButton.Primary
                    disabled: nameField.text.trim() === ""
                    onClicked: if (!disabled) dialog.accept()
                }
            }

            TarnConfirmDialog {
                id: replacePrompt
                objectName: "replaceFileDialog"
                property string path
                function openFor(target) {
                    path = target
                    open()
                }
                title: "Replace \"" + dialog._nameOf(path) + "\"?"
                message: "A file with this name already exists in \"" + dialog._folderOf(path)
                         + "\". Replacing it overwrites what it holds."
                confirmText: "Replace"
                confirmObjectName: "replaceFileConfirm"
                cancelObjectName: "replaceFileCancel"
                onConfirmed: dialog._finish(path)
                onClosed: if (dialog.visible) nameField.forceActiveFocus()
            }
        }
    }
}
