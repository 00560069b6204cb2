.pragma library
.import Tarnwick.Models 1.0 as Models

// Tells whether the selected environment gives each "{{name}}" placeholder of a text a value;
// the placeholders themselves are found in C++ by the send's own rule. Stateless: one instance
// serves every importer.

// Name -> value of the usable variables of a variables table model: enabled (`enabled` of
// column 0), with a non-blank name (`display` of column 1, trimmed) and a non-blank value
// (`display` of column 2, kept as written). A later row with the same name wins.
function enabledVariableMap(model) {
    const map = Object.create(null)
    if (!model || typeof model.rowCount !== "function" || typeof model.index !== "function"
            || typeof model.data !== "function")
        return map
    const rows = model.rowCount()
    for (let r = 0; r < rows; ++r) {
        const enabled = Boolean(model.data(model.index(r, 0), Models.VariableRole.Enabled))
        const rawName = model.data(model.index(r, 1), Models.VariableRole.Display)
        const rawValue = model.data(model.index(r, 2), Models.VariableRole.Display)
        const name = rawName === undefined || rawName === null ? "" : String(rawName).trim()
        const value = rawValue === undefined || rawValue === null ? "" : String(rawValue)
        if (!enabled || name === "" || value.trim() === "")
            continue
        map[name] = value
    }
    return map
}

function computeRanges(text, model) {
    return computeRangesFromMap(text, enabledVariableMap(model))
}

// Ranges {start, end (exclusive), hasValue, key, value} of the placeholders, in text order,
// found as a send finds them. Braces around blanks only name nothing and are not placeholders.
function computeRangesFromMap(text, variableMap) {
    const source = text === undefined || text === null ? "" : String(text)
    const map = variableMap || Object.create(null)
    return Models.Placeholders.find(source).map((span) => {
        const hasValue = Object.prototype.hasOwnProperty.call(map, span.key)
        return { start: span.start, end: span.end, hasValue: hasValue, key: span.key,
                 value: hasValue ? map[span.key] : "" }
    })
}
