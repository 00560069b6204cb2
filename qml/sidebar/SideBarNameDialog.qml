import QtQuick

// A dialog that asks for one name: a title, a field and "Save". `submitted` carries the name
// as typed; an empty field (or a caller's `ready` false) refuses both Enter and "Save".
TarnNameDialog {
    // The row it was opened for (-1 once closed): the item renamed, or the parent of a new one.
    property int row: -1

    // Opens for `forRow` with the field filled with `name` and fully selected.
    function openFor(forRow, name) {
        row = forRow
        text = name
        open()
    }

    titlePixelSize: Theme.font.size.body_md
    titleObjectName: "nameDialogTitle"
    fieldObjectName: "nameDialogField"
    buttonObjectName: "nameDialogSave"
    onClosed: row = -1
}
