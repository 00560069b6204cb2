import QtQuick

// Renames the active workspace. `text` is set before it shows; it opens with the field fully
// selected, and refuses a name that is empty once trimmed.
TarnNameDialog {
    title: "Rename Workspace"
    fieldObjectName: "renameField"
    placeholderText: "Workspace name"
    buttonObjectName: "renameSaveButton"
    trimmed: true
    onSubmitted: (name) => backend.rename_workspace(name)
}
