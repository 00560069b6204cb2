import QtQuick

// A menu or dialog made the first time it is asked for, which keeps it out of start-up.
// `get()` gives it, making it first from `component` (or, for a type whose module should not
// load at start-up, from the file at `source`) as a child of `host`; `made` is then emitted once.
// A component that cannot be made is reported as a warning naming its file and the reason, which
// `error` keeps; `get()` then gives null.
QtObject {
    property Component component: null
    property url source
    property Item host: null
    // The pop-up once made; null before.
    property QtObject object: null
    // Why the pop-up could not be made; empty while nothing failed.
    property string error: ""

    signal made(QtObject popup)

    function get() {
        if (!object) {
            const from = component ? component : Qt.createComponent(source)
            const popup = from.status === Component.Ready ? from.createObject(host) : null
            if (!popup) {
                const reason = from.errorString().trim()
                error = String(from.url) + ": cannot make the pop-up" + (reason !== "" ? ": " + reason : "")
                console.warn(error)
                return null
            }
            error = ""
            object = popup
            made(object)
        }
        return object
    }
}
