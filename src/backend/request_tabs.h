// The life of the open tabs and of the request behind a request tab, and the helpers every
// editing slot shares: finding the tab's request, the modification step and the
// announcements to the tabs model. UI thread only.
#pragma once

#include "backend/app_state.h"
#include "backend/tabs_model.h"
#include "models/request_models.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QString;

namespace tarnwick {

// Appends a request tab with the default request ("Untitled", GET, the "User-Agent" and
// "Accept" headers, its own baseline) and creates its table models. The caller announces the
// inserted row (the last one).
void new_request_tab();

// Replaces the stored content of `dst` by a deep copy of `src`, together with its collection
// link, baseline and selected pages; `is_modified` becomes false. The id, status, response,
// transfer and table models of `dst` stay.
void copy_request_data(Request& dst, const Request& src);

// Releases what a request owns (its table models, texts and lists) before it is freed.
void destroy_request(Request& request);

// Saves the workspaces when the tab at `tab_index` is a collection tab.
void persist_collection_tab_changes(int tab_index);

// The row of the request tab that shows the stored request `stored` (matched by id), opened
// with a copy of it when there is none. A URL stored with a query keeps it: the query becomes
// rows, as typing the URL would make them.
int open_stored_request_tab(const Request& stored);
// The row of the collection tab that shows `node` (matched by identity), opened when needed.
int open_collection_node_tab(Collection* node);

// The request of the request tab at `row`. Stops the program when the row is outside the
// tabs or holds another kind of tab.
Request& request_of_tab(int row);
// The request's table models (a request tab always has them).
RequestModels& models_of(Request& request);

// The content hash of a request, from the shared hash state.
Hash128 request_digest(const Request& request);

// Modification step on the request tab at `row`: rehash, set `is_modified` against the
// baseline and announce `roles` (which include IsModified) on the row.
void run_modification_step(int row, std::initializer_list<RequestListRoles> roles);

// Appends `row` to a request's table rows, announced on the model that shows them.
template <class Model, class Row>
void append_row(Model& model, std::vector<Row>& rows, Row row)
{
    const int at = static_cast<int>(rows.size());
    model.begin_insert_rows(at, at);
    rows.push_back(std::move(row));
    model.end_insert_rows();
}

// Removes row `index` (an existing row) of a request's table rows, announced likewise.
template <class Model, class Row>
void remove_row(Model& model, std::vector<Row>& rows, int index)
{
    model.begin_remove_rows(index, index);
    rows.erase(rows.begin() + index);
    model.end_remove_rows();
}

// Announcements to the tabs model; nothing happens before the model exists.
void announce_tab(int row, std::initializer_list<RequestListRoles> roles);
void begin_insert_tabs(int first, int last);
void end_insert_tabs();
void begin_remove_tabs(int first, int last);
void end_remove_tabs();

// Announces the effective-authorization roles on every request tab whose authorization is
// inherited through `collection`.
void announce_effective_auth_below(const Collection* collection);

// The rows of a bulk-edit text: one per non-blank line ("\n" or "\r\n" ends a line), split at
// the first ":" into a trimmed key and the untrimmed value; "//" before a key of three or more
// bytes disables the row. Every row gets a fresh id.
std::vector<QueryParam> parse_bulk_edit_text(std::string_view text);

// A path handed over by a file dialog: "file://" URL text becomes the local path it names
// (percent-decoded); any other text is kept as it is.
std::string local_path_from_dialog(const QString& text);

}  // namespace tarnwick
