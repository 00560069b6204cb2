import QtQuick

// The main area's frame; the tab strip and the editors come with the request editor.
Rectangle {
    id: mainArea

    property var tabbar: null

    color: Theme.colors.background.primary._default
}
