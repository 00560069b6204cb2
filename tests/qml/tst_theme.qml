import QtQuick
import QtTest
import Qt.labs.folderlistmodel
import "qrc:///"

// Every design token the window names resolves in both palettes, and the switch recolours
// what is already bound.
TestCase {
    id: test
    name: "Theme"

    function resolve(path, tokens) {
        let value = tokens || Theme
        for (const part of path.split(".")) value = value === undefined || value === null ? undefined : value[part]
        return value
    }

    readonly property var numberTable: [
        ["font.weight.heading", 700], ["font.weight.body", 500], ["font.weight.label", 400],
        ["font.size.heading_lg", 38], ["font.size.heading_md", 32], ["font.size.heading_sm", 24],
        ["font.size.body_lg", 20], ["font.size.body_md", 16], ["font.size.body_sm", 14], ["font.size.label", 12],
        ["font.line_height.heading_lg", 60], ["font.line_height.heading_md", 44],
        ["font.line_height.heading_sm", 38], ["font.line_height.body_lg", 28],
        ["font.line_height.body_md", 24], ["font.line_height.body_sm", 20], ["font.line_height.label", 18],
        ["spacing.none", 0], ["spacing._2xs", 2], ["spacing.xs", 4], ["spacing.sm", 8],
        ["spacing.md", 16], ["spacing.lg", 24], ["spacing.xl", 32], ["spacing._2xl", 40],
        ["border.radius.none", 0], ["border.radius.sm", 4], ["border.radius.md", 8], ["border.radius.lg", 12],
        ["border.none", 0], ["border.xs", 1], ["border.sm", 2],
        ["icon.sm", 16], ["icon.md", 20], ["icon.lg", 24]
    ]

    function cleanup() { Theme.isDark = true }

    // Every token path the window's QML and JavaScript name (`Theme.colors.text.primary._default`,
    // `Theme.spacing.md`, …), read from the files the program carries.
    FolderListModel {
        id: shippedFiles
        folder: "qrc:/"
        nameFilters: ["*.qml", "*.js"]
        showDirs: false
    }

    function readText(url) {
        const xhr = new XMLHttpRequest()
        xhr.open("GET", url, false)
        xhr.send()
        return xhr.responseText
    }

    function usedTokenPaths() {
        tryCompare(shippedFiles, "status", FolderListModel.Ready)
        verify(shippedFiles.count > 20, "the program's QML files: " + shippedFiles.count)
        const paths = {}
        for (let i = 0; i < shippedFiles.count; ++i) {
            const file = String(shippedFiles.get(i, "fileUrl"))
            const text = readText(file)
            verify(text.length > 0, file)
            const token = /\bTheme((?:\.[A-Za-z_]\w*)+)/g
            for (let match = token.exec(text); match; match = token.exec(text)) {
                const path = match[1].slice(1)
                if (path !== "qml")  // the file's name in a comment
                    paths[path] = (paths[path] || []).concat(shippedFiles.get(i, "fileName"))
            }
        }
        return paths
    }

    // The design tokens made afresh in one palette from Theme.qml's own text, so that every value
    // is evaluated in that palette first: a value missing from it leaves an invalid colour there
    // (after a switch, the singleton would keep showing the other palette's colour).
    function palette(dark) {
        const declaration = "property bool isDark: true"
        const text = readText("qrc:/Theme.qml")
        verify(text.indexOf(declaration) >= 0, "Theme.qml declares " + declaration)
        return Qt.createQmlObject(text.replace("pragma Singleton", "").replace(declaration, "property bool isDark: " + dark),
                                  test, "Theme.qml")
    }

    function test_every_used_token_resolves_in_both_palettes() {
        compare(Theme.isDark, true, "dark by default")
        const paths = usedTokenPaths()
        verify(Object.keys(paths).some(p => p.startsWith("colors.")), "colour tokens found")
        const missing = []
        for (const dark of [false, true]) {
            const tokens = palette(dark)
            compare(tokens.isDark, dark)
            for (const path in paths) {
                const value = resolve(path, tokens)
                if (value === undefined || value === null || value.valid === false)
                    missing.push(path + (dark ? " (dark)" : " (light)") + " in " + paths[path].join(", "))
            }
            tokens.destroy()
        }
        compare(missing, [])
    }

    function test_fonts_sizes_and_method_colours() {
        compare(Theme.font.family, "Red Hat Display")
        compare(Theme.font.monospaceFamily, "Red Hat Mono")
        for (const row of numberTable) compare(resolve(row[0]), row[1], row[0])
        const methods = { GET: "#00C853", POST: "#FFAB00", DELETE: "#FF5252", PUT: "#2979FF",
                          HEAD: "#AA00FF", PATCH: "#00BFA5" }
        compare(Object.keys(Theme.methodColors).sort(), Object.keys(methods).sort())
        for (const m in methods) compare(Theme.methodColors[m], methods[m], m)
        compare(Theme.methodColors["OPTIONS"], undefined)
    }

    // A binding made once follows the switch without being re-created.
    Rectangle { id: probe; color: Theme.colors.background.primary._default; property color textColor: Theme.colors.text.primary._default }

    function test_switch_recolours_live_bindings() {
        Theme.isDark = true
        compare(String(probe.color), "#071327")
        compare(String(probe.textColor), "#ffffff")
        Theme.isDark = false
        compare(String(probe.color), "#ffffff")
        compare(String(probe.textColor), "#050609")
    }
}
