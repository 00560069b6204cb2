import QtQuick

// The side bar's frame; its pages come with the collections and environments views.
Rectangle {
    id: sideBar

    property var tabbar: null
    property Item dragLayer: null

    color: Theme.colors.background.primary._default
}
