.pragma library

// A window test fails on every warning from the program's own QML: the files of its resource
// tree ("qrc:/Name.qml:12:5: ..."). Warnings named here are let through; each says why. None
// is at present.
const allowed = []

function pattern() {
    const except = allowed.length === 0 ? "" : "(?!.*(?:" + allowed.join("|") + "))"
    return new RegExp("^" + except + ".*qrc:/[^:]*\\.qml")
}
