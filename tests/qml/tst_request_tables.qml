import QtQuick
import QtTest
import "qrc:/"
import Tarnwick.Models
import "Drawn.js" as Drawn

// The editor's tables across requests: a table scrolled in one request tab, then another tab
// shown, draws the rows of the request shown, each at its own row, and an edit typed into a
// cell goes into the row it shows.
WindowTestCase {
    id: test
    name: "RequestTables"

    function cleanup() {
        window.height = 800
    }

    function showPage(row, index) {
        const labels = ["Parameters", "Body", "Authorization", "Headers"]
        const button = findAll(child("optionsBar"), (o) => o.text === labels[index] && o.hasOwnProperty("clicked"))[0]
        click(button)
        compare(role(row, TabRole.ActiveOptionsTab), index)
    }

    // The text cells (key first) each row of `table` draws in its visible part, by the row their
    // place gives (a row is 39 px apart), left to right; a cell between rows counts as row -1.
    function drawnRows(table) {
        const port = Drawn.drawnRect(table)
        const cells = findAll(table.contentItem, (o) => o.hasOwnProperty("warning") && o.hasOwnProperty("field"))
        const rows = {}
        for (const cell of cells) {
            const drawn = Drawn.drawnRect(cell)
            if (drawn.height < 20 || drawn.y < port.y || drawn.y + drawn.height > port.y + port.height + 0.5)
                continue
            const place = cell.mapToItem(table.contentItem, 0, 0)
            const r = Math.abs(place.y - Math.round(place.y / 39) * 39) < 0.5 ? Math.round(place.y / 39) : -1
            rows[r] = rows[r] || []
            rows[r].push({ x: place.x, cell: cell })
        }
        for (const r in rows)
            rows[r] = rows[r].sort((a, b) => a.x - b.x).map((c) => c.cell)
        return rows
    }

    function test_scrolled_table_and_another_tab_data() {
        const keys = (prefix) => Array.from({ length: 20 }, (_, i) => prefix + i)
        const lines = (prefix) => keys(prefix).map((k, i) => k + ":" + prefix.toUpperCase() + i).join("\n")
        return [
            { tag: "query parameters", page: RequestOptionsTab.Parameters, owner: "queryParameters", table: "table",
              rows: (tab) => role(tab, TabRole.QueryParams), key: ParamRole.Key, value: ParamRole.Value,
              fill: (tab, prefix) => backend.bulk_edit_query_params(tab, lines(prefix)) },
            { tag: "headers", page: RequestOptionsTab.Headers, owner: "headers", table: "table",
              rows: (tab) => role(tab, TabRole.Headers), key: ParamRole.Key, value: ParamRole.Value,
              fill: (tab, prefix) => backend.bulk_edit_headers(tab, lines(prefix)) },
            { tag: "form fields", page: RequestOptionsTab.Body, owner: "body", table: "formTable",
              rows: (tab) => role(tab, TabRole.BodyForm), key: FormFieldRole.Key, value: FormFieldRole.Value,
              fill: (tab, prefix) => {
                  backend.set_request_body_type(tab, BodyType.X_WWW_Form_Urlencoded)
                  for (let i = 0; i < 20; ++i) {
                      backend.add_form_field(tab)
                      backend.update_form_field_key(tab, i, prefix + i)
                      backend.update_form_field_value(tab, i, prefix.toUpperCase() + i)
                  }
              } },
        ]
    }
    function test_scrolled_table_and_another_tab(data) {
        window.height = 720
        click(child("newTabButton"))
        click(child("newTabButton"))
        compare(bar.currentIndex, 1)
        data.fill(0, "qa")
        data.fill(1, "qb")
        for (const tabRow of [0, 1])
            backend.set_request_active_options_tab(tabRow, data.page)
        nextFrame()
        const table = child(data.table, child(data.owner))
        const scroll = child("pageScroll")
        const count = () => table.itemAtIndex ? table.count : table.rows
        tryCompare(table, table.itemAtIndex ? "count" : "rows", 20)

        // Each drawn row shows the key and value of the request shown, at its own row. (What stays
        // wrong stays so: the check waits out only a frame of a loaded machine.)
        const mismatch = (tabRow) => {
            const model = data.rows(tabRow)
            const rows = drawnRows(table)
            const shown = Object.keys(rows)
            if (shown.length < 5)
                return "only " + shown.length + " rows drawn"
            for (const r of shown) {
                const index = model.index(Number(r), 0)
                const drawn = [rows[r][0].text, rows[r][1].text]
                const stored = [model.data(index, data.key), model.data(index, data.value)]
                if (Number(r) < 0 || rows[r].length !== 2 || JSON.stringify(drawn) !== JSON.stringify(stored))
                    return "row " + r + " draws " + JSON.stringify(drawn) + " for " + JSON.stringify(stored)
            }
            return ""
        }
        const verifyRows = (tabRow, what) => {
            compare(data.rows(tabRow).rowCount(), 20)
            for (let waited = 0; waited < 3000 && mismatch(tabRow) !== ""; waited += 50)
                wait(50)
            compare(mismatch(tabRow), "", what)
            return drawnRows(table)
        }
        verifyRows(1, "the second request before scrolling")

        // The wheel over the table, the page scrolled first, until the table is at its end.
        const over = () => {
            const drawn = Drawn.drawnRect(table)
            return table.mapFromItem(null, drawn.x + drawn.width / 2, drawn.y + drawn.height / 2)
        }
        for (let turn = 0; turn < 60 && !table.atYEnd; ++turn) {
            const p = over()
            mouseWheel(table, p.x, p.y, 0, -120)
            nextFrame()
        }
        tryVerify(() => table.atYEnd && !table.moving && !scroll.moving, 5000, "the table did not reach its end")
        nextFrame()
        verify(table.contentY > 0, "the table did not scroll")
        verifyRows(1, "the second request scrolled to its end")

        // The first request: its own rows, from the table's top; again after a few frames.
        click(tab(0))
        compare(bar.currentIndex, 0)
        for (let frame = 0; frame < 3; ++frame)
            nextFrame()
        compare(table.contentY, table.originY, "another request's table is not shown from its top")
        const rows = verifyRows(0, "the first request shown after the second was scrolled")
        if (data.table !== "formTable")
            verify(0 in rows, "the first row is not drawn")

        // A key typed into a drawn row goes into that row of the first request alone.
        const edited = Number(Object.keys(rows).sort((a, b) => a - b)[2])
        const cell = rows[edited][0]
        mouseClick(cell, 20, cell.height / 2)
        tryVerify(() => cell.editing && cell.field.activeFocus, 1000, "the cell takes no edit")
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_Z)
        const first = data.rows(0), second = data.rows(1)
        compare(first.data(first.index(edited, 0), data.key), "qa" + edited + "z")
        for (let r = 0; r < 20; ++r)
            compare(second.data(second.index(r, 0), data.key), "qb" + r)
        keyClick(Qt.Key_Escape)

        // The second request again: its own rows, from the top.
        click(tab(1))
        for (let frame = 0; frame < 3; ++frame)
            nextFrame()
        compare(table.contentY, table.originY, "another request's table is not shown from its top")
        verifyRows(1, "the second request shown again")
        compare(count(), 20)
    }
}
