import QtQuick

// Asks before deleting the active workspace, named by `workspaceName` (set before it shows).
TarnConfirmDialog {
    property string workspaceName: ""

    width: 460
    title: "Delete \"" + workspaceName + "\"?"
    titleObjectName: "deleteTitle"
    message: "This will permanently remove the workspace and all of its collections. This action cannot be undone."
    cancelObjectName: "deleteCancelButton"
    confirmObjectName: "deleteConfirmButton"
    onConfirmed: backend.delete_workspace()
    onClosed: workspaceName = ""
}
