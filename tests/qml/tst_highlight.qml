import QtQuick
import QtTest
import "qrc:///"
import "qrc:///EnvironmentVariableUtils.js" as EnvironmentVariableUtils

// Placeholder ranges: the rules of the script, and the inputs that rebuild and draw them.
Item {
    id: root
    width: 800
    height: 400

    // A variables table as the highlighting reads it: column 0 role 1 enabled, column 1 the
    // name, column 2 the value, both role 0.
    QtObject {
        id: variables
        property var rows: []
        signal dataChanged()
        signal modelReset()
        signal rowsInserted()
        signal rowsRemoved()
        function rowCount() { return rows.length }
        function index(row, column) { return { row: row, column: column } }
        function data(index, role) {
            const r = rows[index.row]
            if (index.column === 0) return role === 1 ? r.enabled : undefined
            if (role !== 0) return undefined
            return index.column === 1 ? r.name : r.value
        }
        function set(newRows) { rows = newRows; modelReset() }
    }

    TarnTextField { id: field; x: 10; y: 10; width: 300; environmentVariablesModel: variables }
    TarnTextArea { id: area; x: 10; y: 80; width: 500; height: 200; environmentVariablesModel: variables }
    FreshLayout { id: fresh }

    TestCase {
        name: "Highlighting"
        when: windowShown

        function init() {
            variables.set([{ enabled: true, name: "host", value: "example.com" }])
            field.text = ""
            field.echoMode = TextInput.Normal
            area.text = ""
        }

        function test_map_rules_data() {
            return [
                { tag: "enabled with value", rows: [{ enabled: true, name: " host ", value: "a" }], map: { host: "a" } },
                { tag: "disabled", rows: [{ enabled: false, name: "host", value: "a" }], map: {} },
                { tag: "empty name", rows: [{ enabled: true, name: "  ", value: "a" }], map: {} },
                { tag: "blank value", rows: [{ enabled: true, name: "host", value: "   " }], map: {} },
                { tag: "value kept as written", rows: [{ enabled: true, name: "host", value: " a " }], map: { host: " a " } },
                { tag: "later row wins", rows: [{ enabled: true, name: "host", value: "a" },
                                                { enabled: true, name: "host", value: "b" }], map: { host: "b" } },
                { tag: "missing fields", rows: [{ enabled: true }], map: {} }
            ]
        }

        function test_map_rules(data) {
            variables.set(data.rows)
            const map = EnvironmentVariableUtils.enabledVariableMap(variables)
            compare(JSON.stringify(map), JSON.stringify(data.map))
            verify(!("toString" in map), "no inherited keys")
        }

        function test_missing_models_give_empty_maps() {
            compare(Object.keys(EnvironmentVariableUtils.enabledVariableMap(null)).length, 0)
            compare(Object.keys(EnvironmentVariableUtils.enabledVariableMap({ rowCount: () => 1 })).length, 0)
        }

        function test_ranges_data() {
            return [
                { tag: "blanks around the name", text: "https://{{ host }}/x",
                  ranges: [{ start: 8, end: 18, hasValue: true, key: "host", value: "example.com" }] },
                { tag: "unknown name", text: "{{port}}",
                  ranges: [{ start: 0, end: 8, hasValue: false, key: "port", value: "" }] },
                { tag: "no gap between", text: "{{host}}{{port}}",
                  ranges: [{ start: 0, end: 8, hasValue: true, key: "host", value: "example.com" },
                           { start: 8, end: 16, hasValue: false, key: "port", value: "" }] },
                { tag: "empty braces", text: "{{}}", ranges: [] },
                { tag: "blanks only", text: "{{ }}{{\t}}{{ \t }}", ranges: [] },
                { tag: "blanks only, then a placeholder", text: "{{ }}{{port}}",
                  ranges: [{ start: 5, end: 13, hasValue: false, key: "port", value: "" }] },
                { tag: "inherited key names", text: "{{toString}}{{__proto__}}",
                  ranges: [{ start: 0, end: 12, hasValue: false, key: "toString", value: "" },
                           { start: 12, end: 25, hasValue: false, key: "__proto__", value: "" }] },
                { tag: "braces inside", text: "{{a{{b}}", ranges: [{ start: 0, end: 8, hasValue: false, key: "a{{b", value: "" }] },
                { tag: "three braces", text: "{{{host}}}", ranges: [{ start: 0, end: 9, hasValue: false, key: "{host", value: "" }] },
                { tag: "unclosed", text: "{{host", ranges: [] }
            ]
        }

        function test_ranges(data) {
            compare(JSON.stringify(EnvironmentVariableUtils.computeRanges(data.text, variables)),
                    JSON.stringify(data.ranges))
        }

        function test_blank_name_is_no_placeholder() {
            compare(EnvironmentVariableUtils.computeRangesFromMap("{{  }}", { "": "x" }).length, 0)
            compare(EnvironmentVariableUtils.computeRangesFromMap(undefined, {}).length, 0)
        }

        function test_field_rebuilds_on_text_and_model_changes() {
            field.text = "{{host}}/{{port}}"
            compare(field.variableRanges.length, 2)
            compare(field.variableRanges[1].hasValue, false)
            variables.rows = variables.rows.concat([{ enabled: true, name: "port", value: "80" }])
            variables.rowsInserted()
            compare(field.variableRanges[1].hasValue, true)
            compare(area.variableRanges.length, 0)
            area.text = "{{port}}"
            compare(area.variableRanges[0].hasValue, true)
            variables.rows = [{ enabled: false, name: "port", value: "80" }]
            variables.dataChanged()
            compare(field.variableRanges[1].hasValue, false)
            compare(area.variableRanges[0].hasValue, false)
            variables.set([])
            compare(field.variableRanges[0].hasValue, false)
            variables.rows = [{ enabled: true, name: "host", value: "h" }]
            variables.rowsRemoved()
            compare(field.variableRanges[0].hasValue, true)
            field.environmentVariablesModel = null
            compare(field.variableRanges.length, 0)
            field.environmentVariablesModel = variables
            compare(field.variableRanges.length, 2)
        }

        // The text area follows each edit, made by keys or paste, without reading its whole
        // text: its ranges stay those the script finds in the text now.
        function test_area_ranges_follow_every_edit() {
            const spans = (ranges) => JSON.stringify(ranges.map((r) => [r.start, r.end, r.key, r.hasValue]))
            const check = (what) => compare(spans(area.variableRanges),
                                            spans(EnvironmentVariableUtils.computeRanges(area.text, variables)), what)
            area.text = "a {{host}} b {{ port }} {{ }} c"
            check("set by code")
            mouseClick(area.textArea, 2, 2)
            const steps = [
                { at: 0, keys: "xy" },                       // before every placeholder
                { at: 6, keys: "s" },                        // inside the first name
                { at: 7, keys: [Qt.Key_Backspace] },         // and back
                { at: 28, keys: "q" },                       // blanks only become a name
                { at: 17, keys: [Qt.Key_Delete, Qt.Key_Delete] },  // the second one's "{{" gone
                { at: 17, keys: "{{" },                      // and typed again
                { at: -1, keys: " {{host}}" },               // a new one at the end
                { at: 3, keys: "}" },                        // a brace before the first
            ]
            for (const step of steps) {
                area.textArea.cursorPosition = step.at < 0 ? area.textArea.length : step.at
                for (const key of step.keys) {
                    keyClick(key)
                    check(JSON.stringify(area.text))
                }
            }
            // Pasted, and undone.
            area.textArea.select(0, 12)
            area.textArea.copy()
            area.textArea.cursorPosition = area.textArea.length
            area.textArea.paste()
            check("pasted")
            area.textArea.undo()
            check("undone")
            verify(area.variableRanges.length >= 3)
        }

        // A long text with a placeholder on every line has ranges and boxes for the lines in
        // view alone, and they follow the text as it scrolls; so has one long line of them for
        // the part of it in view.
        function test_area_boxes_for_the_lines_in_view_data() {
            return [
                { tag: "a line each", text: Array.from({ length: 3000 }, (_, i) => "line " + i + " {{host}}").join("\n") },
                { tag: "one line", text: Array.from({ length: 3000 }, (_, i) => "x {{host}}").join("") }
            ]
        }
        function test_area_boxes_for_the_lines_in_view(data) {
            area.text = data.text
            verify(area.variableRanges.length > 0 && area.variableRanges.length < 80, area.variableRanges.length + " ranges")
            compare(area.variableRanges[0].start, data.text.indexOf("{{"))
            const boxes = () => {
                const found = []
                const walk = (item) => {
                    for (let i = 0; i < item.children.length; ++i) {
                        const child = item.children[i]
                        if (String(child.objectName).startsWith("variableBox"))
                            found.push(child)
                        walk(child)
                    }
                }
                walk(area)
                return found
            }
            tryVerify(() => boxes().length > 0)
            verify(boxes().length < 80, boxes().length + " boxes")
            area.textArea.cursorPosition = area.textArea.length
            const last = area.textArea.positionToRectangle(area.text.length - 8)
            tryVerify(() => boxes().some((box) => box.y === last.y && box.x === last.x - 2), 1000, "no box on the last placeholder")
            verify(boxes().length < 80, boxes().length + " boxes at the end")
            compare(area.variableRanges[area.variableRanges.length - 1].end, area.text.length)
        }

        // A change before the placeholders moves their boxes with them.
        function test_area_boxes_follow_an_edit_before_them() {
            area.text = "a\t{{host}}\nb {{host}}\nc {{host}}"
            waitForRendering(area)
            area.textArea.cursorPosition = 1
            area.textArea.forceActiveFocus()
            keyClick("x")
            keyClick("y")
            waitForRendering(area)
            // Where a layout of the edited text made afresh puts each placeholder.
            const expected = fresh.rectangles(area.textArea, area.variableRanges.map((range) => range.start))
            for (let i = 0; i < 3; ++i) {
                const box = findChild(area, "variableBox" + i)
                compare([box.x, box.y], [expected[i].x - 2, expected[i].y], "box " + i)
            }
        }

        function test_password_field_never_has_ranges() {
            field.text = "{{host}}"
            compare(field.variableRanges.length, 1)
            field.echoMode = TextInput.Password
            compare(field.variableRanges.length, 0)
            field.text = "{{host}}{{host}}"
            compare(field.variableRanges.length, 0)
            verify(!findChild(field, "variableOverlay").visible)
            field.echoMode = TextInput.Normal
            compare(field.variableRanges.length, 2)
        }

        function test_boxes_sit_on_the_placeholders() {
            field.text = "https://{{host}}/path"
            waitForRendering(field)
            const overlay = findChild(field, "variableOverlay")
            verify(overlay.visible)
            const box = findChild(overlay, "variableBox0")
            verify(box)
            // Text positions are measured from the end of the left padding.
            const start = field.positionToRectangle(8).x
            compare(overlay.x, field.leftPadding)
            compare(box.x, start - 2)
            verify(box.width >= 12)
            compare(String(box.color), String(Theme.colors.background.brand._default))
            compare(box.opacity, 0.35)
            // Scrolled to its end, the box moves with the text.
            field.text = "https://" + "a".repeat(80) + "/{{nope}}"
            field.cursorPosition = field.text.length
            waitForRendering(field)
            const end = findChild(findChild(field, "variableOverlay"), "variableBox0")
            compare(end.x, field.positionToRectangle(field.text.length - 8).x - 2)
            verify(end.x > 0 && end.x + end.width < overlay.width + 4, "in view after scrolling")
            compare(String(end.color), String(Theme.colors.background.error._default))
            // The text area's boxes sit at the placeholder's line.
            area.text = "line one\n  {{host}}"
            waitForRendering(area)
            const areaBox = findChild(area, "variableBox0")
            verify(areaBox)
            const rect = area.textArea.positionToRectangle(11)
            compare(areaBox.x, rect.x - 2)
            compare(areaBox.y, rect.y)
            compare(areaBox.opacity, 0.3)
        }
    
        // The real selected-environment table: choosing "No Environment" turns every box to
        // the error colour at once.
        function test_selected_environment_switch() {
            const model = backend.selected_environment_variables_model
            field.environmentVariablesModel = model
            area.environmentVariablesModel = model
            field.text = "https://{{host}}/"
            area.text = "{{host}}"
            compare(field.variableRanges[0].hasValue, false)
            const environments = backend.environments.rowCount()
            backend.create_environment("Dev")
            const tab = backend.open_environment_tab(environments)
            backend.set_active_environment(tab)
            backend.add_env_variable()
            backend.update_env_variable_key(0, "host")
            backend.update_env_variable_value(0, "api.example.com")
            backend.set_current_environment_index(environments)
            compare(field.variableRanges[0].hasValue, true)
            compare(field.variableRanges[0].value, "api.example.com")
            compare(area.variableRanges[0].hasValue, true)
            backend.toggle_env_variable(0)
            compare(field.variableRanges[0].hasValue, false, "a disabled variable")
            backend.toggle_env_variable(0)
            compare(field.variableRanges[0].hasValue, true)
            backend.set_current_environment_index(-1)
            compare(field.variableRanges[0].hasValue, false)
            compare(area.variableRanges[0].hasValue, false)
            backend.close_request_tab(tab)
            backend.delete_environment(environments)
            field.environmentVariablesModel = variables
            area.environmentVariablesModel = variables
        }
    }
}