import QtQuick

// A menu or dialog made the first time it is asked for, which keeps it out of start-up.
// `get()` gives it, making it first from `component` (or, for a type whose module should not
// load at start-up, from the file at `source`) as a child of `host`; `made` is then emitted once.
QtObject {
    property Component component: null
    property url source
    property Item host: null
    // The pop-up once made; null before.
    property QtObject object: null

    signal made(QtObject popup)

    function get() {
        if (!object) {
            const from = component ? component : Qt.createComponent(source)
            object = from.createObject(host)
            made(object)
        }
        return object
    }
}
