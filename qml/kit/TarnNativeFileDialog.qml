import QtQuick
import QtQuick.Dialogs

// The platform's own file dialog, which TarnFileDialog shows where the platform has one. Kept
// in its own file so that its module loads only then.
FileDialog {}
