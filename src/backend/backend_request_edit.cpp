// Headers, body, form fields and authorization of a request tab, and the authorization of a
// collection tab (saved at once).
#include "backend/backend.h"
#include "backend/request_tabs.h"
#include "base/check.h"
#include "base/log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace tarnwick;

namespace {

using R = RequestListRoles;

// Gives the header at `header_index` once `checked_row` has required it to exist.
RequestHeader& header_row(Request& request, int header_index)
{
    return checked_row(request.headers, header_index, "the header row exists");
}

// Gives the field of `request.body.structured` at `field_index`; the same rows serve both form
// body kinds.
FormField& form_field(Request& request, int field_index)
{
    return checked_row(request.body.structured, field_index, "the form-field row exists");
}

// The last column of the form table: six columns for a multipart form, four otherwise.
int last_form_column(const Request& request) { return request.body.type == BodyType::Form ? 5 : 3; }

// The length of the well-formed UTF-8 sequence at `at`; 1 where the bytes there are none, as
// each byte of a broken sequence is shown as one replacement character.
std::size_t utf8_sequence_length(const std::string& text, std::size_t at)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // ASCII bytes below 0x80 are one unit each. Leads 0x80–0xC1 and 0xF5–0xFF fall into no branch
    // below, so each counts as one broken byte.
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the second byte's range, narrower after some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 1;
    }
    // The bytes must all be present and the second one must lie in [low, high]. For example, E0 80
    // 80 fails here, since 0x80 < 0xA0 would be an overlong form, and the result is 1.
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) return 1;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 1;
    return length;
}

// The byte offset in the UTF-8 `text`, from the byte offset `from`, that lies `units` UTF-16 code
// units further on (a character beyond U+FFFF counts two, a byte of a broken sequence one), or
// npos past the text's end.
// Characters of plain ASCII go eight at a time.
std::size_t utf8_offset(const std::string& text, std::size_t from, int units)
{
    // A negative count or an npos start gives npos. A failed first offset therefore makes the
    // second call fail too, so the caller checks only the final offset.
    if (units < 0 || from == std::string::npos) return std::string::npos;
    std::size_t at = from;
    auto left = static_cast<std::size_t>(units);
    while (left > 0) {
        // The fast path needs at least 8 units left and 8 bytes left. If no byte has its high bit
        // set, the 8 bytes are 8 ASCII characters, which are exactly 8 units.
        if (left >= 8 && text.size() - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                at += 8;
                left -= 8;
                continue;
            }
        }
        // Running out of text while units remain gives npos. With no units left, the loop has
        // already ended, so an offset equal to `text.size()` is still a valid result.
        if (at >= text.size()) return std::string::npos;
        const std::size_t length = utf8_sequence_length(text, at);
        at += length;
        // A four-byte sequence is a character beyond U+FFFF and counts two units. `min` keeps
        // `left` from wrapping when one unit is left. For example, in "a😀b" with units 2, 'a'
        // moves to byte 1, then 😀 moves to byte 5 and `left` becomes 0, so the offset lands after
        // the whole character.
        left -= std::min<std::size_t>(left, length == 4 ? 2 : 1);
    }
    return at;
}

// A file field of a multipart form, as the file slots need it.
FormField& file_field(Request& request, int field_index)
{
    // Both requirements hold for every file-path slot, so a path can only be added to or removed
    // from a file field of a multipart form.
    TW_REQUIRE_MSG(request.body.type == BodyType::Form, "the body type is Form");
    FormField& field = form_field(request, field_index);
    TW_REQUIRE_MSG(field.is_file, "the form field is a file field");
    return field;
}

void announce_form_cells(Request& request, int row, int first, int last, FormFieldRoles role)
{
    // Announces the given role on cells `first`..`last` of one row of the body-form model.
    models_of(request).body_form->announce_cells(row, first, last, {role_number(role)});
}

// Authorization edits: the record of a request tab or of a collection tab; an environment tab
// has none. `write` changes the record and returns whether it wrote. Roles that a send's
// authorization depends on (type, API key name and placement) are announced as effective
// authorization too, on the tab and on the request tabs that inherit from its collection.
template <class Write>
void edit_authorization(int row, const char* row_condition, RequestListRoles role, bool affects_effective, Write write)
{
    // The tab row is checked with the caller's `row_condition` as the message.
    TabItem& tab = checked_row(state.tabs, row, row_condition);
    Authorization* auth = nullptr;
    if (tab.kind == TabKind::Request && tab.request) auth = &tab.request->auth;
    if (tab.kind == TabKind::Collection && tab.collection) auth = &tab.collection->auth;
    // With no record (an environment tab, or a missing pointer), or when `write` reports no
    // change, nothing is announced or saved.
    if (!auth || !write(*auth)) return;

    // Only request tabs keep a modified flag: it is recomputed from the digest against the stored
    // hash.
    if (tab.kind == TabKind::Request) tab.request->is_modified = request_digest(*tab.request) != tab.request->modification_hash;
    if (affects_effective)
        announce_tab(row, {role, R::IsModified, R::EffectiveAuthType, R::EffectiveAuthApiKeyKey, R::EffectiveAuthApiKeyAddTo});
    else
        announce_tab(row, {role, R::IsModified});
    // A collection's change also reaches every open request tab that inherits from it or from a
    // collection below it.
    if (affects_effective && tab.kind == TabKind::Collection) announce_effective_auth_below(tab.collection);
    // `persist_collection_tab_changes` saves only for collection tabs. A collection's
    // authorization is therefore written at once, while a request tab is only marked modified.
    persist_collection_tab_changes(row);
}

template <std::size_t N>
void edit_auth_text(int row, const char* row_condition, RequestListRoles role, TextBuf<N> Authorization::*field,
                    const QString& value, bool affects_effective = false)
{
    const std::string text = value.toStdString();
    edit_authorization(row, row_condition, role, affects_effective, [&](Authorization& auth) {
        (auth.*field).set(text);
        return true;
    });
}

// The failure message shared by the authorization slots that take a request row.
constexpr const char* request_row = "the request row lies within the open tabs";

}  // namespace

// Headers

void backend::add_header(int request_index)
{
    Request& request = request_of_tab(request_index);
    // Header edits never touch the URL, so the header slots announce only `IsModified`.
    append_row(*models_of(request).headers, request.headers, RequestHeader{});
    run_modification_step(request_index, {R::IsModified});
}

void backend::remove_header(int request_index, int header_index)
{
    Request& request = request_of_tab(request_index);
    // The row is checked before `remove_row` is handed the index.
    header_row(request, header_index);
    remove_row(*models_of(request).headers, request.headers, header_index);
    run_modification_step(request_index, {R::IsModified});
}

void backend::toggle_header(int request_index, int header_index)
{
    Request& request = request_of_tab(request_index);
    RequestHeader& header = header_row(request, header_index);
    header.disabled = !header.disabled;
    // The header table is announced with the `QueryParamRoles` role numbers. Columns 0 to 3 cover
    // the whole row, as for a query row.
    models_of(request).headers->announce_cells(header_index, 0, 3, {role_number(QueryParamRoles::Disabled)});
    run_modification_step(request_index, {R::IsModified});
}

void backend::update_header_key(int request_index, int header_index, QString value)
{
    Request& request = request_of_tab(request_index);
    header_row(request, header_index).key.set(value.toStdString());
    models_of(request).headers->announce_cells(header_index, 1, 1, {role_number(QueryParamRoles::Key)});
    run_modification_step(request_index, {R::IsModified});
}

void backend::update_header_value(int request_index, int header_index, QString value)
{
    Request& request = request_of_tab(request_index);
    header_row(request, header_index).value.set(value.toStdString());
    models_of(request).headers->announce_cells(header_index, 2, 2, {role_number(QueryParamRoles::Value)});
    run_modification_step(request_index, {R::IsModified});
}

void backend::bulk_edit_headers(int request_index, QString url)
{
    Request& request = request_of_tab(request_index);
    auto* model = models_of(request).headers;
    model->begin_reset();
    // The old headers are cleared inside the reset. Each parsed row becomes a header that keeps
    // its id and disabled flag and takes over its key and value.
    request.headers.clear();
    for (auto& row : parse_bulk_edit_text(url.toStdString()))
        request.headers.push_back(RequestHeader{row.id, std::move(row.key), std::move(row.value), row.disabled});
    model->end_reset();
    run_modification_step(request_index, {R::IsModified});
}

// Body

void backend::set_request_body_type(int request_index, int body_type)
{
    Request& request = request_of_tab(request_index);
    // Out-of-range numbers fail the requirement; they are not cast into the enum.
    TW_REQUIRE_MSG(body_type >= 0 && body_type <= static_cast<int>(BodyType::File),
                   "the body type lies between 0 and File (7)");
    // An unchanged type returns early: no reset, no modification step and no announcement.
    if (static_cast<int>(request.body.type) == body_type) return;
    auto* model = models_of(request).body_form;
    model->begin_reset();  // the column count follows the type
    request.body.type = static_cast<BodyType>(body_type);
    model->end_reset();
    run_modification_step(request_index, {R::BodyType, R::IsModified});
}

void backend::set_request_body_text(int request_index, QString text)
{
    Request& request = request_of_tab(request_index);
    // The body text is cleared and refilled; after every change, by either route,
    // `forget_shown_body_text` is called.
    request.body.text.clear();
    request.body.text.append(text.toStdString());
    forget_shown_body_text(request);
    run_modification_step(request_index, {R::IsModified});
}

// `position` and `removed` count UTF-16 units and are turned into byte offsets of the UTF-8 body.
// For example, with body "héllo" (é is two bytes), position 2 and removed 1 give from = 3 and to =
// 4, so the byte of the first 'l' is replaced. On failure the text stays unchanged and false is
// returned.
bool backend::splice_request_body_text(int request_index, int position, int removed, QString added)
{
    Request& request = request_of_tab(request_index);
    std::string& text = request.body.text;
    const std::size_t from = utf8_offset(text, 0, position);
    const std::size_t to = utf8_offset(text, from, removed);
    if (to == std::string::npos) {
        LOG_ERROR("Body text edit at", position, "removing", removed, "lies outside the body text");
        return false;
    }
    text.replace(from, to - from, added.toStdString());
    forget_shown_body_text(request);
    run_modification_step(request_index, {R::IsModified});
    return true;
}

void backend::set_request_body_file(int request_index, QString path)
{
    Request& request = request_of_tab(request_index);
    request.body.binary_path = local_path_from_dialog(path);
    run_modification_step(request_index, {R::IsModified, R::BodyBinaryPath});
}

// Form fields

void backend::add_form_field(int request_index)
{
    Request& request = request_of_tab(request_index);
    FormField field;
    // Form fields get their id here, before they are appended.
    field.id = generate_id();
    append_row(*models_of(request).body_form, request.body.structured, std::move(field));
    run_modification_step(request_index, {R::IsModified});
}

void backend::remove_form_field(int request_index, int field_index)
{
    Request& request = request_of_tab(request_index);
    form_field(request, field_index);
    remove_row(*models_of(request).body_form, request.body.structured, field_index);
    run_modification_step(request_index, {R::IsModified});
}

void backend::toggle_form_field(int request_index, int field_index)
{
    Request& request = request_of_tab(request_index);
    FormField& field = form_field(request, field_index);
    field.disabled = !field.disabled;
    // The whole row, from column 0 to the last form column, is announced, since the disabled state
    // shows on every cell.
    announce_form_cells(request, field_index, 0, last_form_column(request), FormFieldRoles::Disabled);
    run_modification_step(request_index, {R::IsModified});
}

void backend::update_form_field_key(int request_index, int field_index, QString key)
{
    Request& request = request_of_tab(request_index);
    form_field(request, field_index).key.set(key.toStdString());
    announce_form_cells(request, field_index, 1, 1, FormFieldRoles::Key);
    run_modification_step(request_index, {R::IsModified});
}

void backend::update_form_field_value(int request_index, int field_index, QString value)
{
    Request& request = request_of_tab(request_index);
    form_field(request, field_index).value.set(value.toStdString());
    announce_form_cells(request, field_index, 2, 2, FormFieldRoles::Value);
    run_modification_step(request_index, {R::IsModified});
}

void backend::update_form_field_content_type(int request_index, int field_index, QString content_type)
{
    Request& request = request_of_tab(request_index);
    form_field(request, field_index).content_type.set(content_type.toStdString());
    announce_form_cells(request, field_index, 3, 3, FormFieldRoles::ContentType);
    run_modification_step(request_index, {R::IsModified});
}

void backend::update_form_field_is_file(int request_index, int field_index, bool is_file)
{
    Request& request = request_of_tab(request_index);
    form_field(request, field_index).is_file = is_file;  // value and file paths stay
    // The whole row is announced, because switching between file and text changes what its cells
    // show.
    announce_form_cells(request, field_index, 0, last_form_column(request), FormFieldRoles::IsFile);
    run_modification_step(request_index, {R::IsModified});
}

void backend::append_form_field_file(int request_index, int field_index, QString path)
{
    Request& request = request_of_tab(request_index);
    // The field must be a file field of a multipart form. The new path goes at the end of its
    // list.
    file_field(request, field_index).file_paths.push_back(local_path_from_dialog(path));
    run_modification_step(request_index, {R::IsModified});
    // File paths are announced on column 2, the same column the value uses.
    announce_form_cells(request, field_index, 2, 2, FormFieldRoles::FilePaths);
}

void backend::remove_form_field_file(int request_index, int field_index, int file_index)
{
    Request& request = request_of_tab(request_index);
    auto& paths = file_field(request, field_index).file_paths;
    // The file index is checked against the field's paths before the erase.
    checked_row(paths, file_index, "the file row exists");
    paths.erase(paths.begin() + file_index);
    run_modification_step(request_index, {R::IsModified});
    announce_form_cells(request, field_index, 2, 2, FormFieldRoles::FilePaths);
}

// Authorization

void backend::set_auth_type(int request_index, int auth_type)
{
    edit_authorization(request_index, request_row, R::AuthType, true, [&](Authorization& auth) {
        // Validation runs inside the write. An unknown type is logged and reported as no change,
        // so nothing is announced or saved.
        if (auth_type < 0 || auth_type > static_cast<int>(AuthType::ApiKey)) {
            LOG_WARN("Unknown authorization type:", auth_type);
            return false;
        }
        // Setting the same type again is no change either, so a repeated selection causes no
        // announcement and no save.
        if (static_cast<int>(auth.type) == auth_type) return false;
        auth.type = static_cast<AuthType>(auth_type);
        return true;
    });
}

void backend::set_auth_basic_username(int request_index, QString value)
{
    edit_auth_text(request_index, request_row, R::AuthBasicUsername, &Authorization::basic_username, value);
}

void backend::set_auth_basic_password(int request_index, QString value)
{
    edit_auth_text(request_index, request_row, R::AuthBasicPassword, &Authorization::basic_password, value);
}

void backend::set_auth_bearer_token(int request_index, QString value)
{
    edit_auth_text(request_index, request_row, R::AuthBearerToken, &Authorization::bearer_token, value);
}

void backend::set_auth_bearer_prefix(int tab_index, QString value)
{
    // Like every authorization setter, this goes through `edit_authorization`, which accepts
    // request and collection tabs; only the failure message names tab rows in general.
    edit_auth_text(tab_index, "the tab row lies within the open tabs", R::AuthBearerPrefix, &Authorization::bearer_prefix, value);
}

void backend::set_auth_api_key_key(int request_index, QString value)
{
    // The key name passes `affects_effective = true`, so inheriting request tabs are told their
    // effective API key changed.
    edit_auth_text(request_index, request_row, R::AuthApiKeyKey, &Authorization::api_key_key, value, true);
}

void backend::set_auth_api_key_value(int request_index, QString value)
{
    edit_auth_text(request_index, request_row, R::AuthApiKeyValue, &Authorization::api_key_value, value);
}

void backend::set_auth_api_key_add_to(int request_index, int add_to)
{
    edit_authorization(request_index, request_row, R::AuthApiKeyAddTo, true, [&](Authorization& auth) {
        // The same pattern as the type: an out-of-range placement is logged and ignored, and an
        // unchanged one is no change.
        if (add_to < 0 || add_to > static_cast<int>(ApiKeyAddTo::QueryParam)) {
            LOG_WARN("Unknown API key placement:", add_to);
            return false;
        }
        if (static_cast<int>(auth.api_key_add_to) == add_to) return false;
        auth.api_key_add_to = static_cast<ApiKeyAddTo>(add_to);
        return true;
    });
}
