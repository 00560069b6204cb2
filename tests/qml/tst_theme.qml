import QtQuick
import QtTest
import "qrc:///"

// The design tokens by their paths, in both palettes, and what the switch leaves alone.
TestCase {
    name: "Theme"

    function resolve(path) {
        let value = Theme
        for (const part of path.split(".")) value = value[part]
        return value
    }

    // path, light, dark
    readonly property var colorTable: [
        ["colors.background.primary._default", "#ffffff", "#071327"],
        ["colors.background.primary.default_alt", "#ffffff", "#0b182d"],
        ["colors.background.primary.default_hover", "#f5f5f5", "#172135"],
        ["colors.background.primary.solid", "#050609", "#f5f5f5"],
        ["colors.background.primary.disabled", "#e9eaeb", "#172135"],
        ["colors.background.secondary._default", "#f5f5f5", "#172135"],
        ["colors.background.secondary.default_hover", "#f5f5f5", "#404a5f"],
        ["colors.background.secondary.solid", "#050609", "#050609"],
        ["colors.background.brand.soft", "#f2fcf8", "#0c3630"],
        ["colors.background.brand._default", "#cdf4e3", "#13534a"],
        ["colors.background.brand.default_hover", "#b0ede5", "#13534a"],
        ["colors.background.brand.solid", "#16baa4", "#16baa4"],
        ["colors.background.brand.solid_hover", "#1e8678", "#1a7569"],
        ["colors.background.success._default", "#dcfae6", "#053321"],
        ["colors.background.success.default_hover", "#a9efc5", "#a9efc5"],
        ["colors.background.success.solid", "#079455", "#079455"],
        ["colors.background.success.solid_hover", "#067647", "#067647"],
        ["colors.background.warning._default", "#fef0c7", "#4e1d09"],
        ["colors.background.warning.default_hover", "#fedf89", "#93370d"],
        ["colors.background.warning.solid", "#f79009", "#f79009"],
        ["colors.background.warning.solid_hover", "#dc6803", "#dc6803"],
        ["colors.background.error._default", "#fee4e2", "#501911"],
        ["colors.background.error.default_hover", "#fecdca", "#b42318"],
        ["colors.background.error.solid", "#f04438", "#f04438"],
        ["colors.background.error.solid_hover", "#d92d20", "#d92d20"],
        ["colors.background.info._default", "#d1e9ff", "#0b182d"],
        ["colors.background.info.default_hover", "#b2ddff", "#194185"],
        ["colors.background.info.solid", "#1570ef", "#1570ef"],
        ["colors.background.info.solid_hover", "#175cd3", "#175cd3"],
        ["colors.border.primary._default", "#d5d7da", "#404a5f"],
        ["colors.border.brand._default", "#16baa4", "#16baa4"],
        ["colors.border.warning._default", "#f79009", "#f79009"],
        ["colors.border.warning.subtle", "#fec84b", "#b54708"],
        ["colors.border.error._default", "#f04438", "#f04438"],
        ["colors.border.error.subtle", "#fda29b", "#fda29b"],
        ["colors.icon.primary._default", "#050609", "#f5f5f5"],
        ["colors.icon.primary.hover", "#172135", "#172135"],
        ["colors.icon.primary.inverse", "#ffffff", "#ffffff"],
        ["colors.icon.primary.disabled", "#a4a7ae", "#666e7f"],
        ["colors.icon.secondary._default", "#404a5f", "#a4a7ae"],
        ["colors.icon.secondary.hover", "#172135", "#d5d7da"],
        ["colors.icon.tertiary._default", "#666e7f", "#a4a7ae"],
        ["colors.icon.brand._default", "#1e8678", "#16baa4"],
        ["colors.icon.brand.hover", "#1a7569", "#5cdbca"],
        ["colors.icon.success._default", "#079455", "#079455"],
        ["colors.icon.success.hover", "#067647", "#067647"],
        ["colors.icon.warning._default", "#f79009", "#f79009"],
        ["colors.icon.warning.hover", "#dc6803", "#dc6803"],
        ["colors.icon.error._default", "#f04438", "#f97066"],
        ["colors.icon.error.hover", "#d92d20", "#fda29b"],
        ["colors.icon.info._default", "#1570ef", "#1570ef"],
        ["colors.icon.info.hover", "#175cd3", "#175cd3"],
        ["colors.text.primary._default", "#050609", "#ffffff"],
        ["colors.text.primary.hover", "#172135", "#e9eaeb"],
        ["colors.text.primary.inverse", "#ffffff", "#ffffff"],
        ["colors.text.primary.disabled", "#a4a7ae", "#666e7f"],
        ["colors.text.secondary._default", "#404a5f", "#a4a7ae"],
        ["colors.text.secondary.hover", "#172135", "#ffffff"],
        ["colors.text.secondary.inverse", "#ffffff", "#050609"],
        ["colors.text.secondary.disabled", "#d5d7da", "#d5d7da"],
        ["colors.text.tertiary._default", "#666e7f", "#a4a7ae"],
        ["colors.text.brand._default", "#1e8678", "#16baa4"],
        ["colors.text.brand.hover", "#1a7569", "#5cdbca"],
        ["colors.text.success._default", "#079455", "#067647"],
        ["colors.text.success.hover", "#067647", "#085d3a"],
        ["colors.text.warning._default", "#f79009", "#dc6803"],
        ["colors.text.warning.hover", "#dc6803", "#b54708"],
        ["colors.text.error._default", "#f04438", "#f97066"],
        ["colors.text.error.hover", "#d92d20", "#fda29b"],
        ["colors.text.info._default", "#175cd3", "#53b1fd"],
        ["colors.text.info.hover", "#1849a9", "#b2ddff"],
        ["colors.selection._default", "#b0ede5", "#1a7569"],
        ["colors.selection.text", "#050609", "#ffffff"]
    ]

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

    function test_colors_in_both_palettes() {
        compare(Theme.isDark, true, "dark by default")
        for (const pass of [[false, 1], [true, 2], [false, 1]]) {
            Theme.isDark = pass[0]
            for (const row of colorTable)
                compare(String(resolve(row[0])), row[pass[1]], row[0] + (pass[0] ? " dark" : " light"))
        }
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
