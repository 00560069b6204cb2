#include "transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <cstring>

#include "base/check.h"
#include "base/error_names.h"
#include "base/log.h"
#include "curl_codes.h"
#include "effective_auth.h"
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

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void strip_line_breaks(std::string& text) { std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; }); }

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
        out.append(percent_encode(substitute_variables(segment.param->value.view(), environment)));
        mark = segment.end;
    }
    out.append(url.substr(mark));
    return out;
}

#define TW_SETOPT(handle, option, value) TW_REQUIRE_MSG(curl_easy_setopt(handle, option, value) == CURLE_OK, "curl_easy_setopt(" #option ") failed")

void add_form_parts(Transfer& transfer, const RequestBody& body, const VariableIndex& environment)
{
    transfer.form = curl_mime_init(transfer.easy);
    TW_REQUIRE_MSG(transfer.form != nullptr, "curl_mime_init failed");
    for (const FormField& field : body.structured) {
        if (field.disabled) continue;
        const std::string name = substitute_variables(field.key.view(), environment);
        std::string type = substitute_variables(field.content_type.view(), environment);
        strip_line_breaks(type);  // the type is written into the part's headers as it is
        const auto add_part = [&] {
            curl_mimepart* part = curl_mime_addpart(transfer.form);
            TW_REQUIRE_MSG(part != nullptr, "curl_mime_addpart failed");
            TW_REQUIRE_MSG(curl_mime_name(part, name.c_str()) == CURLE_OK, "curl_mime_name failed");
            if (!type.empty()) TW_REQUIRE_MSG(curl_mime_type(part, type.c_str()) == CURLE_OK, "curl_mime_type failed");
            return part;
        };
        if (field.is_file) {
            for (const std::string& path : field.file_paths) {
                if (path.empty()) {
                    LOG_WARN("Empty file path in form field, skipping. This should never happen. Please report this "
                             "to the developers.");
                    continue;
                }
                curl_mimepart* part = add_part();
                const CURLcode result = curl_mime_filedata(part, path.c_str());
                if (result != CURLE_OK) LOG_ERROR("Failed to send file:", curl_code_name(result));
            }
        } else {
            curl_mimepart* part = add_part();
            const std::string value = substitute_variables(field.value.view(), environment);
            TW_REQUIRE_MSG(curl_mime_data(part, value.data(), value.size()) == CURLE_OK, "curl_mime_data failed");
        }
    }
    TW_SETOPT(transfer.easy, CURLOPT_MIMEPOST, transfer.form);
}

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
    if (transfer->body_file != nullptr)
        return fseeko(transfer->body_file, offset, origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_CANTSEEK;
    if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > transfer->upload_data.size())
        return CURL_SEEKFUNC_CANTSEEK;
    transfer->upload_offset = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// The body is read through the read callback (a File body, or any body of an upload); the
// seek callback lets a 307 or 308 redirect send it again from its start.
void set_body_reader(Transfer& transfer)
{
    TW_SETOPT(transfer.easy, CURLOPT_READDATA, &transfer);
    TW_SETOPT(transfer.easy, CURLOPT_READFUNCTION, &request_body_read_cb);
    TW_SETOPT(transfer.easy, CURLOPT_SEEKDATA, &transfer);
    TW_SETOPT(transfer.easy, CURLOPT_SEEKFUNCTION, &request_body_seek_cb);
}

// A PUT goes through libcurl's own upload option, so redirects treat it by the usual rules (a
// 303 turns it into a GET without a body); its body is read from memory or from the file.
void set_upload(Transfer& transfer, curl_off_t size)
{
    TW_SETOPT(transfer.easy, CURLOPT_UPLOAD, 1L);
    TW_SETOPT(transfer.easy, CURLOPT_INFILESIZE_LARGE, size);
    set_body_reader(transfer);
}

// The response text for a body file that cannot be opened (`error_number` from open()).
std::string open_failure_text(int error_number, const std::string& path)
{
    if (error_number == ENOENT) return "File \"" + path + "\" specified in the body doesn't exist";
    if (error_number == EACCES || error_number == EPERM) return "Tarnwick lacks the permissions to access \"" + path + "\"";
    LOGF_ERROR("Failed to open \"%s\": %s", path.c_str(), error_name(error_number).c_str());
    return "Unknown error";
}

// Opens the File body and sets the upload options. On failure returns false with the text for
// the response data (empty when there is none to show).
bool open_body_file(Transfer& transfer, const std::string& path, bool upload, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = open_failure_text(errno, path);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int stat_errno = errno;
        ::close(fd);
        LOGF_ERROR("Failed to stat file \"%s\": %s", path.c_str(), error_name(stat_errno).c_str());
        error.clear();
        return false;
    }
    if (S_ISDIR(info.st_mode)) {  // a folder opens, but cannot be read as a body
        ::close(fd);
        error = open_failure_text(EISDIR, path);
        return false;
    }
    transfer.body_file = ::fdopen(fd, "rb");
    TW_REQUIRE_MSG(transfer.body_file != nullptr, "fdopen of the body file failed");
    if (upload) {
        set_upload(transfer, static_cast<curl_off_t>(info.st_size));
        return true;
    }
    TW_SETOPT(transfer.easy, CURLOPT_POST, 1L);
    TW_SETOPT(transfer.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    set_body_reader(transfer);
    return true;
}

// One header line as libcurl delivers it, added to the list; returns the bytes taken.
std::size_t collect_response_header(std::string_view bytes, std::vector<ResponseHeader>& headers)
{
    const std::size_t taken = bytes.size();
    const std::string_view line = trim_unicode_white_space(bytes);
    if (line.empty()) return taken;
    // The status line of a new response (after a redirect or an interim 1xx): only the last
    // response's headers are kept.
    if (line.size() >= 5 && line.starts_with("HTTP/")) headers.clear();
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

}  // namespace

std::string percent_encode(std::string_view text)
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
        if (is_unreserved(c)) {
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

std::string build_final_url(const Request& request, const Authorization& auth, const VariableIndex& environment)
{
    std::string base = substitute_variables(trim_unicode_white_space(request.url.view()), environment);
    base.resize(std::min(base.find_first_of("?#"), base.size()));

    std::string url = request.path_params.empty() ? std::move(base) : replace_path_params(base, request.path_params, environment);

    const bool api_key_in_query =
        auth.type == AuthType::ApiKey && auth.api_key_add_to == ApiKeyAddTo::QueryParam && !auth.api_key_key.empty();
    if (!request.query_params.empty() || api_key_in_query) url.push_back('?');
    bool written = false;
    if (api_key_in_query) {
        url.append(percent_encode(auth.api_key_key.view()));
        if (!auth.api_key_value.empty()) {
            url.push_back('=');
            url.append(percent_encode(auth.api_key_value.view()));
        }
        written = true;
    }
    for (const QueryParam& row : request.query_params) {
        if (row.disabled) continue;
        const std::string key = substitute_variables(row.key.view(), environment);
        if (key.empty()) continue;
        if (api_key_in_query && key == auth.api_key_key.view()) continue;
        if (written) url.push_back('&');
        url.append(percent_encode(key));
        const std::string value = substitute_variables(row.value.view(), environment);
        if (!value.empty()) {
            url.push_back('=');
            url.append(percent_encode(value));
        }
        written = true;
    }
    return url;
}

std::vector<std::string> build_header_lines(const Request& request, const Authorization& auth,
                                            const VariableIndex& environment)
{
    std::vector<std::string> lines;
    const std::string api_key_lower = ascii_lower(auth.api_key_key.view());
    for (const RequestHeader& row : request.headers) {
        if (row.disabled) continue;
        std::string key = substitute_variables(row.key.view(), environment);
        std::string value = substitute_variables(row.value.view(), environment);
        strip_line_breaks(key);
        strip_line_breaks(value);
        const std::string lower = ascii_lower(key);
        if (lower == "content-type" && request.body.type != BodyType::None) continue;
        if (lower == "authorization" && (auth.type == AuthType::Basic || auth.type == AuthType::Token)) continue;
        if (auth.type == AuthType::ApiKey && auth.api_key_add_to == ApiKeyAddTo::Header && lower == api_key_lower)
            continue;
        lines.push_back(key + ": " + value);
    }

    std::string auth_line;
    switch (auth.type) {
    case AuthType::ApiKey:
        if (!auth.api_key_key.empty() && auth.api_key_add_to == ApiKeyAddTo::Header)
            auth_line = auth.api_key_key.str() + ": " + auth.api_key_value.str();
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

    const std::string_view content_type = content_type_line(request.body);
    if (!content_type.empty()) lines.emplace_back(content_type);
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
    case TransferStop::None: break;
    }
    return {};
}

TransferBuild build_transfer(const Request& request, const VariableIndex& environment, const TransferOptions& options)
{
    TransferBuild build;
    auto transfer = std::make_unique<Transfer>();
    transfer->body_cap = response_size_cap();
    transfer->easy = curl_easy_init();
    TW_REQUIRE_MSG(transfer->easy != nullptr, "curl_easy_init failed");
    CURL* easy = transfer->easy;

    const Authorization auth = authorization_for_send(request, environment);
    const RequestBody& body = request.body;
    const bool with_body = has_body(body);
    const HttpMethod method = request.method;
    // A PUT is an upload, except with a multipart body, which libcurl sends only as a POST (here
    // under the name PUT).
    const bool upload = method == HttpMethod::Put && body.type != BodyType::Form;

    std::vector<std::string> lines = build_header_lines(request, auth, environment);
    // An empty POST gets no Content-Type of libcurl's choosing.
    if (method == HttpMethod::Post && !with_body) {
        bool has_type = false;
        for (const std::string& line : lines) has_type = has_type || ascii_lower(line).starts_with("content-type:");
        if (!has_type) lines.emplace_back("Content-Type:");
    }
    for (const std::string& line : lines) {
        curl_slist* appended = curl_slist_append(transfer->header_list, line.c_str());
        TW_REQUIRE_MSG(appended != nullptr, "curl_slist_append failed");
        transfer->header_list = appended;
    }

    TW_SETOPT(easy, CURLOPT_URL, build_final_url(request, auth, environment).c_str());
    TW_SETOPT(easy, CURLOPT_HTTPHEADER, transfer->header_list);
    // Methods that libcurl knows are set through their own options, so redirects change them by
    // the usual rules (a 303 turns a POST or a PUT into a GET); the others are sent by name.
    switch (method) {
    case HttpMethod::Get:
        if (with_body)
            TW_SETOPT(easy, CURLOPT_CUSTOMREQUEST, "GET");
        else
            TW_SETOPT(easy, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Post: TW_SETOPT(easy, CURLOPT_POST, 1L); break;
    case HttpMethod::Head: break;  // CURLOPT_NOBODY, below, once the body options are set
    case HttpMethod::Put:
        if (!upload) TW_SETOPT(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        break;  // else CURLOPT_UPLOAD, with the body
    default: TW_SETOPT(easy, CURLOPT_CUSTOMREQUEST, std::string(http_method_name(method)).c_str()); break;
    }
    TW_SETOPT(easy, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
    TW_SETOPT(easy, CURLOPT_MAXREDIRS, 30L);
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

    const auto memory_body = [&](std::string bytes) {
        if (!upload) {
            set_memory_body(easy, bytes);
            return;
        }
        transfer->upload_data = std::move(bytes);
        set_upload(*transfer, static_cast<curl_off_t>(transfer->upload_data.size()));
    };
    switch (body.type) {
    case BodyType::None: break;
    case BodyType::Text:
    case BodyType::JSON:
    case BodyType::HTML:
    case BodyType::XML: memory_body(substitute_variables(body.text, environment)); break;
    case BodyType::Form: add_form_parts(*transfer, body, environment); break;
    case BodyType::X_WWW_Form_Urlencoded: memory_body(urlencoded_body(body, environment)); break;
    case BodyType::File:
        if (!body.binary_path.empty() && !open_body_file(*transfer, body.binary_path, upload, build.error))
            return build;
        break;
    }
    if (!with_body && (method == HttpMethod::Post || upload)) memory_body(std::string());
    if (method == HttpMethod::Head) TW_SETOPT(easy, CURLOPT_NOBODY, 1L);

    build.transfer = std::move(transfer);
    return build;
}

std::size_t response_body_write_cb(char* data, std::size_t, std::size_t nitems, void* transfer) noexcept
{
    Transfer& t = *static_cast<Transfer*>(transfer);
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
    return take;  // less than nitems ends the transfer
}

std::size_t response_header_cb(char* data, std::size_t size, std::size_t nitems, void* transfer) noexcept
{
    Transfer& t = *static_cast<Transfer*>(transfer);
    try {
        return collect_response_header(std::string_view(data, size * nitems), t.headers);
    } catch (const std::bad_alloc&) {
        t.stopped = TransferStop::OutOfMemory;
        return 0;
    }
}

std::size_t request_body_read_cb(char* buffer, std::size_t size, std::size_t nmemb, void* transfer)
{
    Transfer& t = *static_cast<Transfer*>(transfer);
    if (t.body_file != nullptr) return std::fread(buffer, 1, size * nmemb, t.body_file);
    const std::size_t n = std::min(size * nmemb, t.upload_data.size() - t.upload_offset);
    std::memcpy(buffer, t.upload_data.data() + t.upload_offset, n);
    t.upload_offset += n;
    return n;
}

}  // namespace tarnwick
