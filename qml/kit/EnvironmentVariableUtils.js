.pragma library
.import Tarnwick.Models 1.0 as Models

// Finds "{{name}}" placeholders in a text and tells whether the selected environment gives
// each one a value. Stateless: one instance serves every importer.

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

// Ranges {start, end (exclusive), hasValue, key, value} of the placeholders, in text order.
// Braces around blanks only name nothing and are not placeholders.
function computeRangesFromMap(text, variableMap) {
    const source = text === undefined || text === null ? "" : String(text)
    const map = variableMap || Object.create(null)
    const ranges = []
    const pattern = /\{\{\s*([^{}]+?)\s*\}\}/g
    let match
    while ((match = pattern.exec(source)) !== null) {
        const key = match[1].trim()
        if (key === "")
            continue  // blanks only: no name, so no placeholder (the substitution leaves it)
        const hasValue = Object.prototype.hasOwnProperty.call(map, key)
        ranges.push({
            start: match.index,
            end: match.index + match[0].length,
            hasValue: hasValue,
            key: key,
            value: hasValue ? map[key] : ""
        })
    }
    return ranges
}
