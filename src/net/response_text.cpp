#include "net/response_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/check.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tarnwick {

namespace {

// Length of the Unicode White_Space character that starts at `s[i]`, 0 when none does.
std::size_t white_space_at(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const std::size_t left = s.size() - i;
    const unsigned char c = b(0);
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return 1;
    if (c == 0xC2 && left >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (left < 3) return 0;
    if (c == 0xE1) return b(1) == 0x9A && b(2) == 0x80 ? 3 : 0;
    if (c == 0xE2 && b(1) == 0x80)
        return (b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF ? 3 : 0;
    if (c == 0xE2) return b(1) == 0x81 && b(2) == 0x9F ? 3 : 0;
    if (c == 0xE3) return b(1) == 0x80 && b(2) == 0x80 ? 3 : 0;
    return 0;
}

// Removes Unicode white space at both ends; bytes that are not valid UTF-8 stop the trim.
std::string_view trim_white_space(std::string_view s)
{
    while (!s.empty()) {
        const std::size_t w = white_space_at(s, 0);
        if (w == 0) break;
        s.remove_prefix(w);
    }
    while (!s.empty()) {
        // Every white space character starts with a lead byte, so the last one to three bytes
        // either are exactly one such character or are not white space at all.
        std::size_t w = 0;
        for (std::size_t len = 1; len <= 3 && len <= s.size() && w == 0; ++len)
            if (white_space_at(s, s.size() - len) == len) w = len;
        if (w == 0) break;
        s.remove_suffix(w);
    }
    return s;
}

bool ends_with(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// ----- escaped Unicode -----

constexpr std::array<std::int8_t, 256> hex_values = [] {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<std::int8_t>(c - 'A' + 10);
    return t;
}();

struct Escape {
    std::uint32_t value = 0;
    std::size_t length = 0;  // bytes covered, 0 for an invalid escape
    bool u4 = false;         // a "\u" escape of exactly four digits
};

// Reads the escape whose backslash is at `s[c]`, followed by 'u' or 'U'.
Escape read_escape(const unsigned char* s, std::size_t c, std::size_t n, bool json)
{
    const std::size_t left = n - c - 2;  // bytes after the letter
    const unsigned char* d = s + c + 2;
    std::uint32_t v = 0;
    if (s[c + 1] == 'U') {
        if (left < 8) return {};
        for (int k = 0; k < 8; ++k) {
            const int h = hex_values[d[k]];
            if (h < 0) return {};
            v = v << 4 | static_cast<std::uint32_t>(h);
        }
        if (v > 0x10FFFF) return {};
        return {v, 10, false};
    }
    if (left < 4) return {};
    for (int k = 0; k < 4; ++k) {
        const int h = hex_values[d[k]];
        if (h < 0) return {};
        v = v << 4 | static_cast<std::uint32_t>(h);
    }
    if (!json) {
        // Five or six digits when they spell a code point beyond the Basic Multilingual Plane.
        std::uint32_t wide = v;
        std::size_t digits = 4;
        while (digits < 6 && digits < left && hex_values[d[digits]] >= 0)
            wide = wide << 4 | static_cast<std::uint32_t>(hex_values[d[digits++]]);
        if (digits > 4 && wide >= 0x10000 && wide <= 0x10FFFF) return {wide, 2 + digits, false};
    }
    return {v, 6, true};
}

// Calls `visit(position, escape)` for every escape candidate: a backslash followed by 'u' or
// 'U' after an even run of backslashes. `visit` returns where the scan goes on.
template <class Visit>
void scan_escapes(const unsigned char* s, std::size_t n, bool json, Visit&& visit)
{
    std::size_t i = 0;
    while (i < n) {
        const void* hit = std::memchr(s + i, '\\', n - i);
        if (hit == nullptr) return;
        const std::size_t run = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - s);
        std::size_t q = run + 1;
        while (q < n && s[q] == '\\') ++q;
        // Only the run's last backslash can start a candidate, and only after an even count.
        if (q < n && (s[q] == 'u' || s[q] == 'U') && (q - 1 - run) % 2 == 0)
            i = visit(q - 1, read_escape(s, q - 1, n, json));
        else
            i = q;
    }
}

// Writes `v` as UTF-8 into `w` (room for 4 bytes); returns the byte count.
std::size_t put_utf8(char* w, std::uint32_t v)
{
    if (v < 0x80) {
        w[0] = static_cast<char>(v);
        return 1;
    }
    if (v < 0x800) {
        w[0] = static_cast<char>(0xC0 | v >> 6);
        w[1] = static_cast<char>(0x80 | (v & 0x3F));
        return 2;
    }
    if (v < 0x10000) {
        w[0] = static_cast<char>(0xE0 | v >> 12);
        w[1] = static_cast<char>(0x80 | (v >> 6 & 0x3F));
        w[2] = static_cast<char>(0x80 | (v & 0x3F));
        return 3;
    }
    w[0] = static_cast<char>(0xF0 | v >> 18);
    w[1] = static_cast<char>(0x80 | (v >> 12 & 0x3F));
    w[2] = static_cast<char>(0x80 | (v >> 6 & 0x3F));
    w[3] = static_cast<char>(0x80 | (v & 0x3F));
    return 4;
}

// Makes `out` an empty text with room for `capacity` bytes in a buffer of its own. Large
// buffers are asked to be backed by huge pages: on some machines touching fresh memory a 4 KiB
// page at a time costs more than all the work on the bytes in it.
void reserve_output(std::string& out, std::size_t capacity)
{
    std::string fresh;
    fresh.reserve(capacity);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    if (capacity >= 4 * huge) {
        const auto begin = reinterpret_cast<std::uintptr_t>(fresh.data());
        const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
        const std::uintptr_t last = (begin + capacity) & ~(huge - 1);
        if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
    out = std::move(fresh);
}

// Appends to a text through a small buffer that stays in the cache, so the text's own memory is
// written once, in large blocks, and never filled beforehand. The text is moved to a buffer twice
// as large when its room runs out. `over_cap` tells whether more than `cap` bytes were written.
class Appender {
public:
    explicit Appender(std::string& out, std::size_t cap = SIZE_MAX) : out_(out), cap_(cap) {}
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    void put(char c)
    {
        if (used_ == sizeof buffer_) flush();
        buffer_[used_++] = c;
    }
    void put(const char* p, std::size_t n)
    {
        if (n > sizeof buffer_ - used_) {
            flush();
            if (n >= sizeof buffer_ / 2) {
                append(p, n);
                return;
            }
        }
        std::memcpy(buffer_ + used_, p, n);
        used_ += n;
    }
    void spaces(std::size_t n)
    {
        while (n > 0) {
            if (used_ == sizeof buffer_) flush();
            const std::size_t k = std::min(n, sizeof buffer_ - used_);
            std::memset(buffer_ + used_, ' ', k);
            used_ += k;
            n -= k;
        }
    }
    void put_code_point(std::uint32_t v)
    {
        if (sizeof buffer_ - used_ < 4) flush();
        used_ += put_utf8(buffer_ + used_, v);
    }
    void flush()
    {
        append(buffer_, used_);
        used_ = 0;
    }
    bool over_cap() const { return out_.size() + used_ > cap_; }

private:
    void append(const char* p, std::size_t n)
    {
        if (n > out_.capacity() - out_.size()) {
            std::string larger;
            reserve_output(larger, std::max(2 * out_.capacity(), out_.size() + n));
            larger.append(out_);
            out_ = std::move(larger);
        }
        out_.append(p, n);
    }

    std::string& out_;
    const std::size_t cap_;
    std::size_t used_ = 0;
    char buffer_[32 * 1024];
};

bool is_surrogate(std::uint32_t v) { return v >= 0xD800 && v <= 0xDFFF; }

// ----- pretty-printing -----

constexpr std::size_t pretty_slack = std::size_t{1} << 20;

// Bytes outside strings that the printer acts on; everything else passes through in runs.
constexpr std::array<bool, 256> pretty_special = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view(" \t\n\r\",:{}[]")) t[c] = true;
    return t;
}();

// Position of the first '"' or '\\' at or after `j`, or `n`; eight bytes a step while none is near.
std::size_t find_quote_or_backslash(const char* s, std::size_t j, std::size_t n)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    while (j + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, s + j, 8);
        const std::uint64_t quote = w ^ (ones * '"'), backslash = w ^ (ones * '\\');
        // The lowest flagged byte is exact; flags above a match may be false.
        const std::uint64_t found = (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
        if (found != 0) {
            if constexpr (std::endian::native == std::endian::little) return j + std::countr_zero(found) / 8;
            break;
        }
        j += 8;
    }
    while (j < n && s[j] != '"' && s[j] != '\\') ++j;
    return j;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Line feed and two spaces a level.
inline bool write_json_indent(Appender& sink, std::size_t depth)
{
    sink.put('\n');
    sink.spaces(2 * depth);
    return !sink.over_cap();
}

// One pass over the trimmed text; false when it ends inside a string, with a bracket open, or
// grows past the sink's cap.
bool pretty_pass(std::string_view text, Appender& sink)
{
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t depth = 0;
    char last = 0;  // the last byte written that is not a blank
    std::size_t i = 0;
    while (i < n) {
        const char c = s[i];
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            ++i;
            break;
        case '"': {
            std::size_t j = i + 1;
            for (;;) {
                j = find_quote_or_backslash(s, j, n);
                if (j >= n) return false;
                if (s[j] == '"') break;
                j += 2;  // the escaped byte belongs to the string, whatever it is
            }
            ++j;
            sink.put(s + i, j - i);
            last = '"';
            i = j;
            break;
        }
        case ',':
            sink.put(',');
            if (!write_json_indent(sink, depth)) return false;
            last = c;
            ++i;
            break;
        case ':':
            sink.put(": ", 2);
            last = c;
            ++i;
            break;
        case '{':
        case '[': {
            sink.put(c);
            std::size_t k = i + 1;
            while (k < n && is_blank(s[k])) ++k;
            if (k >= n || s[k] != (c == '{' ? '}' : ']')) {
                ++depth;
                if (!write_json_indent(sink, depth)) return false;
            }
            last = c;
            ++i;
            break;
        }
        case '}':
        case ']':
            if (last != (c == '}' ? '{' : '[')) {
                if (depth > 0) --depth;
                if (!write_json_indent(sink, depth)) return false;
            }
            sink.put(c);
            last = c;
            ++i;
            break;
        default: {
            std::size_t j = i + 1;
            while (j < n && !pretty_special[static_cast<unsigned char>(s[j])]) ++j;
            sink.put(s + i, j - i);
            last = s[j - 1];
            i = j;
            break;
        }
        }
    }
    return depth == 0 && !sink.over_cap();
}

}  // namespace

ResponseMediaType get_response_media_type(const std::vector<ResponseHeader>& headers)
{
    for (const auto& header : headers) {
        if (header.key != "content-type") continue;
        std::string_view value = header.value;
        value = trim_white_space(value.substr(0, value.find(';')));
        ResponseMediaType media{std::string(value), true};
        for (char& c : media.type)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return media;
    }
    return {};
}

bool response_body_is_textual(const ResponseMediaType& media, std::string_view body)
{
    if (media.found) {
        const std::string_view t = media.type;
        if (t.starts_with("text/") || t == "application/json" || t == "text/json" || t == "text/xml" ||
            t == "application/xml" || t == "application/x-www-form-urlencoded" ||
            t == "application/javascript" || ends_with(t, "+json") || ends_with(t, "+xml"))
            return true;
    }
    const std::size_t n = std::min<std::size_t>(body.size(), 512);
    std::size_t control = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        if (c == 0) return false;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') ++control;
    }
    return 20 * control < n;
}

bool is_json_media_type(const ResponseMediaType& media)
{
    return media.found && (media.type == "application/json" || media.type == "text/json" ||
                           (media.type.size() >= 5 && ends_with(media.type, "+json")));
}

bool detect_response_pretty_format(const std::vector<ResponseHeader>& headers)
{
    return is_json_media_type(get_response_media_type(headers));
}

bool decode_escaped_unicode_text(std::string_view body, bool json, std::string& out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(body.data());
    const std::size_t n = body.size();

    // First pass: is the body one that writes non-ASCII text as escapes?
    std::size_t valid = 0, invalid = 0, non_ascii = 0;
    scan_escapes(s, n, json, [&](std::size_t c, const Escape& e) {
        if (e.length == 0) {
            ++invalid;
            return c + 1;
        }
        ++valid;
        if (e.value > 0x7F) ++non_ascii;
        return c + e.length;
    });
    if (non_ascii < 1 || valid < 2 || valid <= invalid) return false;

    // Second pass: copy the runs between escapes and write each decoded escape as UTF-8. Every
    // escape is at least as long as its UTF-8 form, so the body's size is enough room.
    std::string decoded;
    reserve_output(decoded, n);
    Appender write(decoded);
    std::size_t copied = 0;  // bytes of the body consumed so far
    bool any = false;
    scan_escapes(s, n, json, [&](std::size_t c, const Escape& e) {
        if (e.length == 0) return c + 1;
        std::uint32_t v = e.value;
        std::size_t length = e.length;
        if (v >= 0xD800 && v <= 0xDBFF && e.u4 && c + 12 <= n && s[c + 6] == '\\' && s[c + 7] == 'u') {
            const Escape low = read_escape(s, c + 6, n, json);
            if (low.length != 0 && low.u4 && low.value >= 0xDC00 && low.value <= 0xDFFF) {
                v = 0x10000 + ((v - 0xD800) << 10) + (low.value - 0xDC00);
                length = 12;
            }
        }
        if (json && (v < 0x20 || v == '"' || v == '\\'))
            return c + length;  // stays as written; copied with the next run
        if (is_surrogate(v)) v = 0xFFFD;
        write.put(body.data() + copied, c - copied);
        write.put_code_point(v);
        copied = c + length;
        any = true;
        return copied;
    });
    if (!any) return false;
    write.put(body.data() + copied, n - copied);
    write.flush();
    TW_REQUIRE(decoded.size() <= n);
    out = std::move(decoded);
    return true;
}

bool decode_escaped_unicode(Response& response, bool json)
{
    std::string decoded;
    if (!decode_escaped_unicode_text(response.data, json, decoded)) return false;
    response.raw_data = std::move(response.data);
    response.data = std::move(decoded);
    response.has_escaped_unicode = true;
    return true;
}

bool prettify_json(std::string_view text, bool json, std::string& out, std::size_t most)
{
    if (!json) return false;
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty()) return false;
    // Room for twice the text is seldom exceeded; memory that is never written costs nothing.
    const std::size_t cap = std::min(8 * text.size() + pretty_slack, most);
    reserve_output(out, std::min(cap, 2 * trimmed.size() + 4096));
    Appender write(out, cap);
    if (!pretty_pass(trimmed, write)) {
        std::string().swap(out);
        return false;
    }
    write.flush();
    return true;
}

ProcessedBody process_body(std::string_view body, const std::vector<ResponseHeader>& headers, std::size_t budget)
{
    ProcessedBody result;
    const ResponseMediaType media = get_response_media_type(headers);
    result.json = is_json_media_type(media);
    // Shown, the body takes two bytes a character, and its pretty form at least as much again.
    if (body.size() > budget / 4) {
        result.skipped = true;
        return result;
    }
    if (body.size() > 1 && response_body_is_textual(media, body))
        result.decoded = decode_escaped_unicode_text(body, result.json, result.text);
    const std::string_view text = result.decoded ? std::string_view(result.text) : body;
    prettify_json(text, result.json, result.pretty, (budget - 2 * text.size()) / 2);
    return result;
}

void process_response_body(Response& response)
{
    response.has_escaped_unicode = false;
    response.show_escaped_unicode = false;
    response.raw_data.clear();
    response.raw_pretty_data.clear();
    ProcessedBody processed = process_body(response.data, response.headers);
    if (processed.decoded) {
        response.has_escaped_unicode = true;
        response.raw_data = std::move(response.data);
        response.data = std::move(processed.text);
    }
    response.pretty_data = std::move(processed.pretty);
}

void ensure_raw_pretty_data(Response& response)
{
    if (response.has_escaped_unicode && response.raw_pretty_data.empty() && !response.raw_data.empty())
        prettify_json(response.raw_data, detect_response_pretty_format(response.headers),
                      response.raw_pretty_data);
}

}  // namespace tarnwick
