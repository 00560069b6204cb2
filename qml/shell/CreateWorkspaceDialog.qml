import QtQuick

// Creates a workspace under the name typed, trimmed; a name of blanks only is refused.
TarnNameDialog {
    readonly property TarnTextField nameField: field
    readonly property TarnButton createButton: button

    title: "Create Workspace"
    placeholderText: "Workspace name"
    maximumLength: 128
    buttonText: "Create"
    trimmed: true
    onSubmitted: (name) => backend.create_workspace(name)
}
