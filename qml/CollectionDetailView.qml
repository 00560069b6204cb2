import QtQuick

// The content of a collection tab.
Item {
    id: view

    // The tab's row in the tabs model, and its roles by name (or null).
    property int tabIndex: -1
    property var modelData: null
}
