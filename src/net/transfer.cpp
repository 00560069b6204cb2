#include "transfer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/ascii.h"
#include "base/check.h"
#include "base/error_names.h"
#include "base/log.h"
#include "effective_auth.h"
#include "store/file_io.h"
#include "store/url_params.h"
#include "variables.h"

namespace tarnwick {
namespace {

unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

bool is_continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// How the character at `i` is encoded: its byte count, and whether it stands for U+FFFD. A
// byte that does not start a well-formed sequence is one U+FFFD by itself; a well-formed
// sequence that spells a surrogate or a value above U+10FFFF is one U+FFFD as a whole.
struct Utf8Char {
    std::size_t length = 1;
    bool replaced = false;
};

Utf8Char utf8_char_at(std::string_view s, std::size_t i)
{
    const unsigned char b0 = byte_at(s, i);
    const std::size_t left = s.size() - i;
    const auto continued = [&](std::size_t n) {
        if (left < n) return false;
        for (std::size_t k = 1; k < n; ++k)
            if (!is_continuation(byte_at(s, i + k))) return false;
        return true;
    };
    if (b0 < 0x80) return {1, false};
    if (b0 >= 0xC2 && b0 <= 0xDF && continued(2)) return {2, false};
    if (b0 >= 0xE0 && b0 <= 0xEF && continued(3)) {
        if (b0 == 0xE0 && byte_at(s, i + 1) < 0xA0) return {1, true};  // overlong
        return {3, b0 == 0xED && byte_at(s, i + 1) >= 0xA0};             // surrogates
    }
    if (b0 >= 0xF0 && b0 <= 0xF7 && continued(4)) {
        if (b0 == 0xF0 && byte_at(s, i + 1) < 0x90) return {1, true};  // overlong
        return {4, b0 > 0xF4 || (b0 == 0xF4 && byte_at(s, i + 1) >= 0x90)};  // above U+10FFFF
    }
    return {1, true};
}

bool is_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// What a URL path holds as it is: the unreserved characters, the sub-delimiters, ":", "@" and "/".
bool is_path_character(unsigned char c)
{
    return is_unreserved(c) || (c != 0 && std::string_view("!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos);
}

bool is_hex_digit(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Percent-encoding of every character outside `as_is` (see percent_encode). With `keep_escapes`,
// a "%" followed by two hexadecimal digits is an escape already and is kept as it is.
std::string encode(std::string_view text, bool (*as_is)(unsigned char), bool keep_escapes)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto write_byte = [&](unsigned char b) {
        out.push_back('%');
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 0x0F]);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = byte_at(text, i);
        const bool escape = keep_escapes && c == '%' && i + 2 < text.size() && is_hex_digit(byte_at(text, i + 1)) &&
                            is_hex_digit(byte_at(text, i + 2));
        if (as_is(c) || escape) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        const Utf8Char ch = utf8_char_at(text, i);
        if (ch.replaced) {
            write_byte(0xEF);
            write_byte(0xBF);
            write_byte(0xBD);
        } else {
            for (std::size_t k = 0; k < ch.length; ++k) write_byte(byte_at(text, i + k));
        }
        i += ch.length;
    }
    return out;
}

// A value written into the URL (a path parameter, a query key or value, the API-key pair).
std::string encode_url_value(std::string_view text) { return encode(text, is_unreserved, true); }

// The URL with its path encoded; the scheme and the authority (up to the first "/") stay as typed.
std::string encode_url_path(std::string_view url)
{
    const std::size_t scheme_end = url.find("://");
    const std::size_t authority = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    const std::size_t path = std::min(url.find('/', authority), url.size());
    return std::string(url.substr(0, path)) + encode(url.substr(path), is_path_character, true);
}

void strip_line_breaks(std::string& text) { std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; }); }

// The name of a header line, lower-cased (of "Name: value", and of "Name;" sent empty).
std::string header_name(std::string_view line)
{
    std::size_t end = line.find(':');
    if (end == std::string_view::npos && line.ends_with(';')) end = line.size() - 1;
    return ascii_lower(line.substr(0, end));
}

// A header line that libcurl sends as it is: one with a name and a blank value is written
// "Name;", as libcurl would leave out a header written "Name:" with nothing after the colon.
std::string header_line(std::string_view name, std::string_view value)
{
    if (!name.empty() && value.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::string(name) + ";";
    return std::string(name) + ": " + std::string(value);
}

// A blank line of that name (lower case) keeps libcurl from adding the header itself, unless a
// line of the request already names it.
void keep_out_header(std::vector<std::string>& lines, std::string_view name)
{
    for (const std::string& line : lines)
        if (header_name(line) == name) return;
    lines.push_back(std::string(name) + ":");
}

// Whether the request carries a body at all (a File body with no path sends none).
bool has_body(const RequestBody& body)
{
    if (body.type == BodyType::None) return false;
    if (body.type == BodyType::File) return !body.binary_path.empty();
    return true;
}

std::string_view content_type_line(const RequestBody& body)
{
    switch (body.type) {
    case BodyType::None: return {};
    case BodyType::Text: return "Content-Type: text/plain";
    case BodyType::JSON: return "Content-Type: application/json";
    case BodyType::HTML: return "Content-Type: text/html";
    case BodyType::XML: return "Content-Type: text/xml";
    case BodyType::Form: return "Content-Type: multipart/form-data";
    case BodyType::X_WWW_Form_Urlencoded: return "Content-Type: application/x-www-form-urlencoded";
    case BodyType::File: return body.binary_path.empty() ? std::string_view{} : "Content-Type: application/octet-stream";
    }
    return {};
}

// Puts the value of each path parameter in place of its ":name" segments, as the path scan
// finds them: only whole names, so ":id" never rewrites ":idx".
std::string replace_path_params(std::string_view url, const PathParamMap& params, const VariableIndex& environment)
{
    struct Segment {
        std::size_t start, end;
        const PathParam* param;
    };
    std::vector<Segment> segments;
    for (const PathParamOccurrences& found : scan_path_params(url)) {
        const auto it = params.find(found.name);
        if (it == params.end() || it->second.value.empty()) continue;
        for (const PathParamIndex& index : found.indices)
            segments.push_back({static_cast<std::size_t>(index.start), static_cast<std::size_t>(index.end), &it->second});
    }
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.start < b.start; });
    std::string out;
    out.reserve(url.size());
    std::size_t mark = 0;
    for (const Segment& segment : segments) {
        out.append(url.substr(mark, segment.start - mark));
        out.append(encode_url_value(substitute_variables(segment.param->value.view(), environment)));
        mark = segment.end;
    }
    out.append(url.substr(mark));
    return out;
}

#define TW_SETOPT(handle, option, value) TW_REQUIRE_MSG(curl_easy_setopt(handle, option, value) == CURLE_OK, "curl_easy_setopt(" #option ") failed")

std::string urlencoded_body(const RequestBody& body, const VariableIndex& environment)
{
    std::string out;
    for (std::size_t i = 0; i < body.structured.size(); ++i) {
        const FormField& field = body.structured[i];
        if (field.disabled) continue;
        // Joined by position, so a body whose first field is disabled starts with "&".
        if (i != 0) out.push_back('&');
        out.append(percent_encode(substitute_variables(field.key.view(), environment)));
        out.push_back('=');
        out.append(percent_encode(substitute_variables(field.value.view(), environment)));
    }
    return out;
}

void set_memory_body(CURL* easy, const std::string& bytes)
{
    TW_SETOPT(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    TW_SETOPT(easy, CURLOPT_COPYPOSTFIELDS, bytes.c_str());
}

int request_body_seek_cb(void* userp, curl_off_t offset, int origin)
{
    auto* transfer = static_cast<Transfer*>(userp);
    if (transfer->body_file == nullptr) return CURL_SEEKFUNC_CANTSEEK;
    return fseeko(transfer->body_file, offset, origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_CANTSEEK;
}

// Whether `file` (open_regular_file of `path`, for reading) can be sent as a body; when not,
// `error` gets the text for the response data.
bool body_file_usable(const RegularFile& file, const std::string& path, std::string& error)
{
    if (file.examine_error != 0) {
        LOGF_ERROR("Failed to stat file \"%s\": %s", path.c_str(), error_name(file.examine_error).c_str());
        error = "File \"" + path + "\" specified in the body cannot be read: " + std::strerror(file.examine_error);
        return false;
    }
    if (!file) {  // a folder, a named pipe or a device opens, but is no body
        error = body_file_failure_text(file.open_error ? file.open_error : file.folder ? EISDIR : 0, path);
        return false;
    }
    return true;
}

// Opens the File body and sets the options that send it: a body of the file's size, read through
// the read callback (the seek callback lets libcurl send it again from its start). On failure
// returns false with the text for the response data.
bool open_body_file(Transfer& transfer, const std::string& path, std::string& error)
{
    // The open does not wait: a named pipe must not hold the UI thread until a writer comes.
    const RegularFile file = open_regular_file(path, O_RDONLY);
    if (!body_file_usable(file, path, error)) return false;
    transfer.body_file = ::fdopen(file.fd, "rb");
    TW_REQUIRE_MSG(transfer.body_file != nullptr, "fdopen of the body file failed");
    TW_SETOPT(transfer.easy, CURLOPT_POST, 1L);
    TW_SETOPT(transfer.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(file.info.st_size));
    TW_SETOPT(transfer.easy, CURLOPT_READDATA, &transfer);
    TW_SETOPT(transfer.easy, CURLOPT_READFUNCTION, &request_body_read_cb);
    TW_SETOPT(transfer.easy, CURLOPT_SEEKDATA, &transfer);
    TW_SETOPT(transfer.easy, CURLOPT_SEEKFUNCTION, &request_body_seek_cb);
    return true;
}

// The type libcurl gives a part read from a file by itself when the field names none: by the
// file name's extension, in any letter case, else application/octet-stream.
std::string_view form_file_type(std::string_view path)
{
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {".gif", "image/gif"},  {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},     {".png", "image/png"},
        {".svg", "image/svg+xml"}, {".txt", "text/plain"}, {".htm", "text/html"},    {".html", "text/html"},
        {".pdf", "application/pdf"}, {".xml", "application/xml"},
    };
    for (const auto& [extension, type] : types)
        if (path.size() >= extension.size() && ascii_lower(path.substr(path.size() - extension.size())) == extension)
            return type;
    return "application/octet-stream";
}

// libcurl reads a form's file through the descriptor opened when the form was built, never by
// its path again: a path replaced meanwhile (by a named pipe, whose open waits for a writer)
// cannot hold the worker. The part owns the descriptor and closes it when it is freed.
int form_file_descriptor(void* arg) { return static_cast<int>(reinterpret_cast<std::intptr_t>(arg)); }

std::size_t form_file_read_cb(char* buffer, std::size_t size, std::size_t nitems, void* arg)
{
    for (;;) {
        const ssize_t read = ::read(form_file_descriptor(arg), buffer, size * nitems);
        if (read >= 0) return static_cast<std::size_t>(read);
        if (errno != EINTR) return CURL_READFUNC_ABORT;
    }
}

int form_file_seek_cb(void* arg, curl_off_t offset, int origin)
{
    return ::lseek(form_file_descriptor(arg), offset, origin) >= 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

void form_file_free_cb(void* arg) { ::close(form_file_descriptor(arg)); }

// Sets the options that send the Form body. Its files are opened here, each once, without
// waiting and only as regular files, and read through those descriptors while the form is sent:
// one that cannot be read would cut the request off after its first parts, so the build fails
// at the first that cannot be opened (false, with the text for the response data), as it does
// for the File body.
bool add_form_parts(Transfer& transfer, const RequestBody& body, const VariableIndex& environment, std::string& error)
{
    transfer.form = curl_mime_init(transfer.easy);
    TW_REQUIRE_MSG(transfer.form != nullptr, "curl_mime_init failed");
    for (const FormField& field : body.structured) {
        if (field.disabled) continue;
        const std::string name = substitute_variables(field.key.view(), environment);
        std::string type = substitute_variables(field.content_type.view(), environment);
        strip_line_breaks(type);  // the type is written into the part's headers as it is
        const auto add_part = [&](std::string_view part_type) {
            curl_mimepart* part = curl_mime_addpart(transfer.form);
            TW_REQUIRE_MSG(part != nullptr, "curl_mime_addpart failed");
            TW_REQUIRE_MSG(curl_mime_name(part, name.c_str()) == CURLE_OK, "curl_mime_name failed");
            if (!part_type.empty())
                TW_REQUIRE_MSG(curl_mime_type(part, std::string(part_type).c_str()) == CURLE_OK, "curl_mime_type failed");
            return part;
        };
        if (field.is_file) {
            for (const std::string& path : field.file_paths) {
                if (path.empty()) {
                    LOG_WARN("Empty file path in form field, skipping. This should never happen. Please report this "
                             "to the developers.");
                    continue;
                }
                const RegularFile file = open_regular_file(path, O_RDONLY);
                if (!body_file_usable(file, path, error)) return false;
                curl_mimepart* part = add_part(type.empty() ? form_file_type(path) : type);
                TW_REQUIRE_MSG(curl_mime_data_cb(part, static_cast<curl_off_t>(file.info.st_size), &form_file_read_cb,
                                                 &form_file_seek_cb, &form_file_free_cb,
                                                 reinterpret_cast<void*>(static_cast<std::intptr_t>(file.fd))) == CURLE_OK,
                               "curl_mime_data_cb failed");
                const std::string file_name = path.substr(path.rfind('/') + 1);
                TW_REQUIRE_MSG(curl_mime_filename(part, file_name.c_str()) == CURLE_OK, "curl_mime_filename failed");
            }
        } else {
            curl_mimepart* part = add_part(type);
            const std::string value = substitute_variables(field.value.view(), environment);
            TW_REQUIRE_MSG(curl_mime_data(part, value.data(), value.size()) == CURLE_OK, "curl_mime_data failed");
        }
    }
    TW_SETOPT(transfer.easy, CURLOPT_MIMEPOST, transfer.form);
    return true;
}

// One header line as libcurl delivers it, added to the list; returns the bytes taken. The empty
// line ends a header block.
std::size_t collect_response_header(std::string_view bytes, Transfer& transfer)
{
    std::vector<ResponseHeader>& headers = transfer.headers;
    const std::size_t taken = bytes.size();
    const std::string_view line = trim_unicode_white_space(bytes);
    if (line.empty()) {
        transfer.headers_ended = true;
        return taken;
    }
    // The status line of a new response (after a redirect or an interim 1xx): only the last
    // response's headers are kept.
    if (line.size() >= 5 && line.starts_with("HTTP/")) {
        headers.clear();
        transfer.headers_ended = false;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return taken;
    const std::size_t split = line.find(": ");
    if (split == std::string_view::npos) return taken;
    std::string key = ascii_lower(line.substr(0, split));
    const std::string_view value = line.substr(split + 2);
    if (key != "set-cookie" && key != "www-authenticate") {
        for (ResponseHeader& header : headers) {
            if (header.key == key) {
                header.value.append(", ").append(value);
                return taken;
            }
        }
    }
    headers.push_back({std::move(key), std::string(value)});
    return taken;
}

// Makes `lines` the header list the transfer sends.
void set_header_list(Transfer& transfer, const std::vector<std::string>& lines)
{
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
        curl_slist* appended = curl_slist_append(list, line.c_str());
        TW_REQUIRE_MSG(appended != nullptr, "curl_slist_append failed");
        list = appended;
    }
    TW_SETOPT(transfer.easy, CURLOPT_HTTPHEADER, list);
    if (transfer.header_list != nullptr) curl_slist_free_all(transfer.header_list);
    transfer.header_list = list;
}

std::string_view effective_url(const Transfer& transfer)
{
    char* url = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
    return url != nullptr ? url : "";
}

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// libcurl's reading of `url`, or null when it reads none.
UrlHandle parsed_url(std::string_view url)
{
    UrlHandle parsed(curl_url(), &curl_url_cleanup);
    TW_REQUIRE_MSG(parsed != nullptr, "curl_url failed");
    if (curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME) !=
        CURLUE_OK)
        parsed.reset();
    return parsed;
}

// A part of a parsed URL, empty when it has none.
std::string url_part(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

// "scheme://host:port" of a URL in lower case, the default port filled in; empty when the URL
// cannot be read.
std::string url_origin(std::string_view url)
{
    const UrlHandle parsed = parsed_url(url);
    if (!parsed) return {};
    return ascii_lower(url_part(parsed.get(), CURLUPART_SCHEME) + "://" + url_part(parsed.get(), CURLUPART_HOST) + ":" +
                       url_part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT));
}

// The absolute URL the response's Location names, read against the URL it answered as libcurl
// would follow it; empty when there is none.
std::string redirect_target(const Transfer& transfer)
{
    const auto location = std::find_if(transfer.headers.begin(), transfer.headers.end(),
                                       [](const ResponseHeader& header) { return header.key == "location"; });
    if (location == transfer.headers.end() || location->value.empty()) return {};
    const UrlHandle parsed = parsed_url(effective_url(transfer));
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, location->value.c_str(),
                                CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK)
        return {};
    return url_part(parsed.get(), CURLUPART_URL);
}

}  // namespace

std::string body_file_failure_text(int error_number, const std::string& path)
{
    if (error_number == ENOENT) return "File \"" + path + "\" specified in the body doesn't exist";
    if (error_number == EACCES || error_number == EPERM) return "Tarnwick lacks the permissions to access \"" + path + "\"";
    const std::string name = error_number ? error_name(error_number) : "not a regular file";
    LOGF_ERROR("Failed to open \"%s\": %s", path.c_str(), name.c_str());
    const std::string file = "\"" + path + "\" specified in the body";
    switch (error_number) {
    case 0: return file + " is not a regular file";
    case EISDIR: return file + " is a folder, not a file";
    case EMFILE: {
        // A form holds every file of its own open while it is sent.
        std::string most;
        if (rlimit limit{}; ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            most = " (the limit is " + std::to_string(limit.rlim_cur) + ")";
        return "File " + file + " cannot be opened: too many files are open at once" + most +
               ". A form keeps each of its files open while it is sent: send fewer files at a time.";
    }
    default: return "File " + file + " cannot be opened: " + std::strerror(error_number);
    }
}

std::string percent_encode(std::string_view text) { return encode(text, is_unreserved, false); }

std::string base64_encode(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = byte_at(bytes, i) << 16 | byte_at(bytes, i + 1) << 8 | byte_at(bytes, i + 2);
        out.push_back(alphabet[v >> 18 & 63]);
        out.push_back(alphabet[v >> 12 & 63]);
        out.push_back(alphabet[v >> 6 & 63]);
        out.push_back(alphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = byte_at(bytes, i) << 16;
        if (rest == 2) v |= byte_at(bytes, i + 1) << 8;
        out.push_back(alphabet[v >> 18 & 63]);
        out.push_back(alphabet[v >> 12 & 63]);
        out.push_back(rest == 2 ? alphabet[v >> 6 & 63] : '=');
        out.push_back('=');
    }
    return out;
}

bool authorization_replaces_header(const Authorization& auth, std::string_view key)
{
    const std::string lower = ascii_lower(key);
    switch (auth.type) {
    case AuthType::Basic:
    case AuthType::Token: return lower == "authorization";
    case AuthType::ApiKey: return auth.api_key_add_to == ApiKeyAddTo::Header && lower == ascii_lower(auth.api_key_key.view());
    case AuthType::InheritFromParent: break;
    }
    return false;
}

bool authorization_replaces_query_param(const Authorization& auth, std::string_view key)
{
    return auth.type == AuthType::ApiKey && auth.api_key_add_to == ApiKeyAddTo::QueryParam && !auth.api_key_key.empty() &&
           key == auth.api_key_key.view();
}

std::string build_final_url(const Request& request, const Authorization& auth, const VariableIndex& environment)
{
    std::string base = substitute_variables(trim_unicode_white_space(request.url.view()), environment);
    base.resize(std::min(base.find_first_of("?#"), base.size()));

    std::string url = encode_url_path(request.path_params.empty() ? base : replace_path_params(base, request.path_params, environment));

    const bool api_key_in_query =
        auth.type == AuthType::ApiKey && auth.api_key_add_to == ApiKeyAddTo::QueryParam && !auth.api_key_key.empty();
    if (!request.query_params.empty() || api_key_in_query) url.push_back('?');
    bool written = false;
    if (api_key_in_query) {
        url.append(encode_url_value(auth.api_key_key.view()));
        if (!auth.api_key_value.empty()) {
            url.push_back('=');
            url.append(encode_url_value(auth.api_key_value.view()));
        }
        written = true;
    }
    for (const QueryParam& row : request.query_params) {
        if (row.disabled) continue;
        const std::string key = substitute_variables(row.key.view(), environment);
        if (key.empty()) continue;
        if (authorization_replaces_query_param(auth, key)) continue;
        if (written) url.push_back('&');
        url.append(encode_url_value(key));
        const std::string value = substitute_variables(row.value.view(), environment);
        if (!value.empty()) {
            url.push_back('=');
            url.append(encode_url_value(value));
        }
        written = true;
    }
    return url;
}

std::vector<std::string> build_header_lines(const Request& request, const Authorization& auth,
                                            const VariableIndex& environment)
{
    // The user's own Content-Type row, sent in place of the body kind's line.
    const std::string_view kind_content_type = content_type_line(request.body);
    std::string own_content_type;
    std::vector<std::string> lines;
    for (const RequestHeader& row : request.headers) {
        if (row.disabled) continue;
        std::string key = substitute_variables(row.key.view(), environment);
        std::string value = substitute_variables(row.value.view(), environment);
        strip_line_breaks(key);
        strip_line_breaks(value);
        if (!kind_content_type.empty() && ascii_lower(key) == "content-type") {
            if (request.body.type != BodyType::Form && own_content_type.empty()) own_content_type = header_line(key, value);
            continue;
        }
        if (authorization_replaces_header(auth, key)) continue;
        lines.push_back(header_line(key, value));
    }

    std::string auth_line;
    switch (auth.type) {
    case AuthType::ApiKey:
        if (!auth.api_key_key.empty() && auth.api_key_add_to == ApiKeyAddTo::Header)
            auth_line = header_line(auth.api_key_key.view(), auth.api_key_value.view());
        break;
    case AuthType::Token:
        if (!auth.bearer_token.empty())
            auth_line = "Authorization: " + (auth.bearer_prefix.empty() ? std::string("Bearer") : auth.bearer_prefix.str()) +
                        " " + auth.bearer_token.str();
        break;
    case AuthType::Basic:
        if (!auth.basic_username.empty() || !auth.basic_password.empty())
            auth_line = "Authorization: Basic " + base64_encode(auth.basic_username.str() + ":" + auth.basic_password.str());
        break;
    case AuthType::InheritFromParent: break;
    }
    strip_line_breaks(auth_line);
    if (!auth_line.empty()) lines.push_back(std::move(auth_line));

    if (!own_content_type.empty())
        lines.push_back(std::move(own_content_type));
    else if (!kind_content_type.empty())
        lines.emplace_back(kind_content_type);
    return lines;
}

Transfer::~Transfer()
{
    // The handle goes first: it points to the others.
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (header_list != nullptr) curl_slist_free_all(header_list);
    if (form != nullptr) curl_mime_free(form);
    if (body_file != nullptr) std::fclose(body_file);
}

std::size_t response_size_cap()
{
    constexpr std::size_t most = std::size_t{2} << 30;
    if (const char* limit = std::getenv("TARNWICK_RESPONSE_LIMIT"); limit != nullptr && *limit != 0) {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(limit, &end, 10);
        if (end != limit && *end == 0 && value > 0) return static_cast<std::size_t>(std::min<unsigned long long>(value, most));
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return most;
    return std::min(most, static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(page));
}

std::string transfer_stop_text(TransferStop stop, std::size_t received)
{
    const std::string size = received >= (std::size_t{1} << 20) ? std::to_string(received >> 20) + " MiB"
                             : received >= 1024                   ? std::to_string(received >> 10) + " KiB"
                                                                  : std::to_string(received) + " bytes";
    switch (stop) {
    case TransferStop::TooLarge: return "Response too large: stopped after " + size;
    case TransferStop::OutOfMemory: return "Out of memory: stopped after " + size;
    case TransferStop::HeadersCutOff: return "Response cut off inside its headers";
    case TransferStop::None: break;
    }
    return {};
}

TransferBuild build_transfer(const Request& request, const VariableIndex& environment, const TransferOptions& options)
{
    TransferBuild build;
    auto transfer = std::make_unique<Transfer>();
    transfer->body_cap = response_size_cap();
    transfer->body.expect_at_most(transfer->body_cap);
    transfer->easy = curl_easy_init();
    TW_REQUIRE_MSG(transfer->easy != nullptr, "curl_easy_init failed");
    CURL* easy = transfer->easy;

    const Authorization auth = authorization_for_send(request, environment);
    const RequestBody& body = request.body;
    const bool with_body = has_body(body);
    const HttpMethod method = request.method;
    transfer->method = method;
    transfer->follow_redirects = options.follow_redirects;
    if (auth.type == AuthType::ApiKey && auth.api_key_add_to == ApiKeyAddTo::Header && !auth.api_key_key.empty())
        transfer->api_key_header = header_name(auth.api_key_key.view());
    // A POST or a PUT without a body still sends an empty one.
    const bool empty_body = !with_body && (method == HttpMethod::Post || method == HttpMethod::Put);

    std::vector<std::string> lines = build_header_lines(request, auth, environment);
    // No Content-Type of libcurl's choosing for an empty body, and no "Expect: 100-continue"
    // before a body: a server that never answers it would hold the body back for a second.
    if (empty_body) keep_out_header(lines, "content-type");
    if (with_body) keep_out_header(lines, "expect");
    set_header_list(*transfer, lines);
    transfer->header_lines = std::move(lines);

    TW_SETOPT(easy, CURLOPT_URL, build_final_url(request, auth, environment).c_str());
    TW_SETOPT(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    TW_SETOPT(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Methods that libcurl knows are set through their own options where they carry no body of
    // another method's; the others are sent by name, with their body as post fields.
    switch (method) {
    case HttpMethod::Get:
        if (with_body)
            TW_SETOPT(easy, CURLOPT_CUSTOMREQUEST, "GET");
        else
            TW_SETOPT(easy, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Post: TW_SETOPT(easy, CURLOPT_POST, 1L); break;
    case HttpMethod::Head: break;  // CURLOPT_NOBODY, below, once the body options are set
    default: TW_SETOPT(easy, CURLOPT_CUSTOMREQUEST, std::string(http_method_name(method)).c_str()); break;
    }
    TW_SETOPT(easy, CURLOPT_WRITEFUNCTION, &response_body_write_cb);
    TW_SETOPT(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &response_header_cb);
    std::int64_t timeout_ms = options.timeout_ms;
    if (timeout_ms < 0) {
        LOG_WARN("Negative request timeout read as no timeout:", timeout_ms);
        timeout_ms = 0;
    }
    TW_SETOPT(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms));
    TW_SETOPT(easy, CURLOPT_NOSIGNAL, 1L);
    // Large reads: a server that writes a body in one piece fills the socket faster than 16 KiB
    // reads (libcurl's default) drain it. 512 KiB is the most every libcurl since 7.53 takes.
    TW_SETOPT(easy, CURLOPT_BUFFERSIZE, 512L * 1024);
    TW_SETOPT(easy, CURLOPT_ERRORBUFFER, transfer->error_buffer);

    switch (body.type) {
    case BodyType::None: break;
    case BodyType::Text:
    case BodyType::JSON:
    case BodyType::HTML:
    case BodyType::XML: set_memory_body(easy, substitute_variables(body.text, environment)); break;
    case BodyType::Form:
        if (!add_form_parts(*transfer, body, environment, build.error)) return build;
        break;
    case BodyType::X_WWW_Form_Urlencoded: set_memory_body(easy, urlencoded_body(body, environment)); break;
    case BodyType::File:
        if (!body.binary_path.empty() && !open_body_file(*transfer, body.binary_path, build.error)) return build;
        break;
    }
    if (empty_body) set_memory_body(easy, std::string());
    if (method == HttpMethod::Head) TW_SETOPT(easy, CURLOPT_NOBODY, 1L);

    build.transfer = std::move(transfer);
    return build;
}

ResponseEnd end_response(Transfer& transfer, CURLcode& result)
{
    if (result != CURLE_OK) return ResponseEnd::Final;
    if (!transfer.headers_ended) {
        transfer.stopped = TransferStop::HeadersCutOff;
        result = CURLE_PARTIAL_FILE;
        return ResponseEnd::Final;
    }
    if (!transfer.follow_redirects) return ResponseEnd::Final;
    long code = 0;
    TW_REQUIRE(curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK);
    if (code < 300 || code > 399) return ResponseEnd::Final;
    const std::string target = redirect_target(transfer);
    if (target.empty()) return ResponseEnd::Final;
    if (transfer.redirects_left == 0) {
        result = CURLE_TOO_MANY_REDIRECTS;
        return ResponseEnd::Final;
    }
    if (transfer.redirects_left == Transfer::most_redirects) transfer.origin = url_origin(effective_url(transfer));
    --transfer.redirects_left;
    curl_off_t time_us = 0;
    TW_REQUIRE(curl_easy_getinfo(transfer.easy, CURLINFO_TOTAL_TIME_T, &time_us) == CURLE_OK);
    transfer.redirected_time_us += time_us;

    if (!transfer.body_dropped && ((code == 303 && transfer.method != HttpMethod::Head) ||
                                   ((code == 301 || code == 302) && transfer.method == HttpMethod::Post))) {
        TW_SETOPT(transfer.easy, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
        TW_SETOPT(transfer.easy, CURLOPT_HTTPGET, 1L);
        transfer.body_dropped = true;
    }
    if (!transfer.body_dropped && transfer.body_file != nullptr &&
        request_body_seek_cb(&transfer, 0, SEEK_SET) != CURL_SEEKFUNC_OK) {
        result = CURLE_SEND_FAIL_REWIND;
        return ResponseEnd::Final;
    }
    const std::string target_origin = url_origin(target);
    const bool same_origin = !target_origin.empty() && target_origin == transfer.origin;
    std::vector<std::string> lines;
    for (const std::string& line : transfer.header_lines) {
        const std::string name = header_name(line);
        const bool credential = name == "authorization" || name == "cookie" ||
                                (!transfer.api_key_header.empty() && name == transfer.api_key_header);
        if ((credential && !same_origin) || (transfer.body_dropped && name == "content-type")) continue;
        lines.push_back(line);
    }
    set_header_list(transfer, lines);
    TW_SETOPT(transfer.easy, CURLOPT_URL, target.c_str());

    transfer.body.clear();
    transfer.headers.clear();
    transfer.headers_ended = false;
    return ResponseEnd::Redirected;
}

std::string unsupported_protocol_text(const Transfer& transfer)
{
    const std::string_view url = effective_url(transfer);
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == 0 || scheme_end == std::string_view::npos) return "Unsupported protocol";
    const std::string scheme(url.substr(0, scheme_end));
    // An http or https URL is refused only for what came back: a reply without a status line
    // (another kind of service on that port, or HTTP/0.9), or of an HTTP version not spoken here.
    const std::string lower = ascii_lower(scheme);
    if (lower == "http" || lower == "https") return "The server's reply is not HTTP";
    return "Unsupported protocol: " + scheme;
}

CURLcode start_next_pass(Transfer& transfer)
{
    transfer.pass_taken = 0;
    if (!transfer.paused) return CURLE_OK;
    transfer.paused = false;
    return curl_easy_pause(transfer.easy, CURLPAUSE_CONT);
}

std::size_t response_body_write_cb(char* data, std::size_t, std::size_t nitems, void* transfer) noexcept
{
    Transfer& t = *static_cast<Transfer*>(transfer);
    if (t.pass_taken >= t.pass_share) {
        t.paused = true;
        return CURL_WRITEFUNC_PAUSE;  // libcurl keeps these bytes and reads no more until resumed
    }
    // The body grows as bytes arrive, whatever length the server announced.
    std::size_t take = nitems;
    const std::size_t room = t.body_cap - std::min(t.body.size(), t.body_cap);
    if (take > room) {
        take = room;
        t.stopped = TransferStop::TooLarge;
    }
    if (!t.body.append(data, take)) {
        t.stopped = TransferStop::OutOfMemory;
        return 0;
    }
    t.pass_taken += take;
    return take;  // less than nitems ends the transfer
}

std::size_t response_header_cb(char* data, std::size_t size, std::size_t nitems, void* transfer) noexcept
{
    Transfer& t = *static_cast<Transfer*>(transfer);
    try {
        return collect_response_header(std::string_view(data, size * nitems), t);
    } catch (const std::bad_alloc&) {
        t.stopped = TransferStop::OutOfMemory;
        return 0;
    }
}

std::size_t request_body_read_cb(char* buffer, std::size_t size, std::size_t nmemb, void* transfer)
{
    Transfer& t = *static_cast<Transfer*>(transfer);
    return t.body_file != nullptr ? std::fread(buffer, 1, size * nmemb, t.body_file) : 0;
}

}  // namespace tarnwick
