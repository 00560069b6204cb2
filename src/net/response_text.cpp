#include "net/response_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/ascii.h"
#include "base/check.h"
#include "net/byte_buffer.h"
#include "net/variables.h"

namespace tarnwick {

namespace {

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

// Makes `out` an empty text with room for `capacity` bytes in a buffer of its own, backed by
// huge pages when it is large.
void reserve_output(std::string& out, std::size_t capacity)
{
    std::string fresh;
    fresh.reserve(capacity);
    advise_huge_pages(fresh.data(), capacity);
    out = std::move(fresh);
}

// Where an Appender's blocks go: a UTF-8 text, grown to twice its room when that runs out.
class StringTarget {
public:
    using Char = char;
    explicit StringTarget(std::string& out) : out_(out) {}
    std::size_t size() const { return out_.size(); }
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

private:
    std::string& out_;
};

// The same for a UTF-16 text of the caller's.
class SinkTarget {
public:
    using Char = char16_t;
    explicit SinkTarget(Utf16Sink& out) : out_(out) {}
    std::size_t size() const { return out_.size(); }
    void append(const char16_t* p, std::size_t n) { out_.append(p, n); }

private:
    Utf16Sink& out_;
};

// The same for a byte buffer with room enough, filled from `cursor` on.
class BufferTarget {
public:
    using Char = char;
    explicit BufferTarget(char* cursor) : begin_(cursor), cursor_(cursor) {}
    std::size_t size() const { return static_cast<std::size_t>(cursor_ - begin_); }
    void append(const char* p, std::size_t n)
    {
        std::memcpy(cursor_, p, n);
        cursor_ += n;
    }

private:
    char* begin_;
    char* cursor_;
};

// Appends to a text through a small buffer that stays in the cache, so the text's own memory is
// written once, in large blocks, and never filled beforehand. `over_cap` tells whether more
// than `cap` characters were written.
template <class Target>
class Appender {
public:
    using Char = typename Target::Char;
    explicit Appender(Target target, std::size_t cap = SIZE_MAX) : out_(target), cap_(cap) {}
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    void put(Char c)
    {
        if (used_ == size) flush();
        buffer_[used_++] = c;
    }
    void put(const Char* p, std::size_t n)
    {
        if (n > size - used_) {
            flush();
            if (n >= size / 2) {
                out_.append(p, n);
                return;
            }
        }
        std::copy(p, p + n, buffer_ + used_);
        used_ += n;
    }
    // Bytes of the UTF-8 body, as they are: only a UTF-8 text takes them.
    void put_bytes(const char* p, std::size_t n)
    {
        static_assert(std::is_same_v<Char, char>);
        put(p, n);
    }
    void spaces(std::size_t n)
    {
        while (n > 0) {
            if (used_ == size) flush();
            const std::size_t k = std::min(n, size - used_);
            std::fill_n(buffer_ + used_, k, Char(' '));
            used_ += k;
            n -= k;
        }
    }
    void put_code_point(std::uint32_t v)
    {
        if (size - used_ < 4) flush();
        if constexpr (std::is_same_v<Char, char>) {
            used_ += put_utf8(buffer_ + used_, v);
        } else if (v < 0x10000) {
            buffer_[used_++] = static_cast<char16_t>(v);
        } else {
            buffer_[used_++] = static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
            buffer_[used_++] = static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        }
    }
    void flush()
    {
        out_.append(buffer_, used_);
        used_ = 0;
    }
    bool over_cap() const { return out_.size() + used_ > cap_; }
    const Target& target() const { return out_; }

private:
    static constexpr std::size_t size = 32 * 1024 / sizeof(Char);
    Target out_;
    const std::size_t cap_;
    std::size_t used_ = 0;
    Char buffer_[size];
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

std::size_t find_quote_or_backslash(const char16_t* s, std::size_t j, std::size_t n)
{
    constexpr std::uint64_t ones = 0x0001000100010001ull, highs = 0x8000800080008000ull;
    while (j + 4 <= n) {
        std::uint64_t w;
        std::memcpy(&w, s + j, 8);
        const std::uint64_t quote = w ^ (ones * u'"'), backslash = w ^ (ones * u'\\');
        // The lowest flagged unit is exact; flags above a match may be false.
        const std::uint64_t found = (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
        if (found != 0) {
            if constexpr (std::endian::native == std::endian::little) return j + std::countr_zero(found) / 16;
            break;
        }
        j += 4;
    }
    while (j < n && s[j] != u'"' && s[j] != u'\\') ++j;
    return j;
}

template <class Ch>
bool is_blank(Ch c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

template <class Ch>
bool is_pretty_special(Ch c)
{
    const auto u = static_cast<std::make_unsigned_t<Ch>>(c);
    return u < 256 && pretty_special[u];
}

// Line feed and two spaces a level.
template <class Sink>
inline bool write_json_indent(Sink& sink, std::size_t depth)
{
    sink.put('\n');
    sink.spaces(2 * depth);
    return !sink.over_cap();
}

// One pass over the trimmed text; false when it ends inside a string, with a bracket open, or
// grows past the sink's cap.
template <class Ch, class Sink>
bool pretty_pass(std::basic_string_view<Ch> text, Sink& sink)
{
    const Ch* s = text.data();
    const std::size_t n = text.size();
    std::size_t depth = 0;
    Ch last = 0;  // the last character written that is not a blank
    std::size_t i = 0;
    while (i < n) {
        const Ch c = s[i];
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
            last = Ch('"');
            i = j;
            break;
        }
        case ',':
            sink.put(Ch(','));
            if (!write_json_indent(sink, depth)) return false;
            last = c;
            ++i;
            break;
        case ':':
            sink.put(Ch(':'));
            sink.put(Ch(' '));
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
            while (j < n && !is_pretty_special(s[j])) ++j;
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
        value = trim_unicode_white_space(value.substr(0, value.find(';')));
        return {ascii_lower(value), true};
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

namespace {

struct EscapeCounts {
    std::size_t valid = 0, invalid = 0, non_ascii = 0;
    // Whether the body writes non-ASCII text as escapes.
    bool uses_escapes() const { return non_ascii >= 1 && valid >= 2 && valid > invalid; }
};

// First pass.
EscapeCounts count_escapes(std::string_view body, bool json)
{
    EscapeCounts counts;
    scan_escapes(reinterpret_cast<const unsigned char*>(body.data()), body.size(), json,
                 [&](std::size_t c, const Escape& e) {
                     if (e.length == 0) {
                         ++counts.invalid;
                         return c + 1;
                     }
                     ++counts.valid;
                     if (e.value > 0x7F) ++counts.non_ascii;
                     return c + e.length;
                 });
    return counts;
}

// Second pass: copies the runs between escapes and writes each decoded escape. Returns whether
// at least one escape was decoded.
template <class Target>
bool decode_pass(std::string_view body, bool json, Appender<Target>& write)
{
    const auto* s = reinterpret_cast<const unsigned char*>(body.data());
    const std::size_t n = body.size();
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
        write.put_bytes(body.data() + copied, c - copied);
        write.put_code_point(v);
        copied = c + length;
        any = true;
        return copied;
    });
    if (!any) return false;
    write.put_bytes(body.data() + copied, n - copied);
    write.flush();
    return true;
}

}  // namespace

bool decode_escaped_unicode_text(std::string_view body, bool json, std::string& out)
{
    if (!count_escapes(body, json).uses_escapes()) return false;
    // Every escape is at least as long as its UTF-8 form, so the body's size is enough room.
    std::string decoded;
    reserve_output(decoded, body.size());
    Appender write{StringTarget(decoded)};
    if (!decode_pass(body, json, write)) return false;
    TW_REQUIRE(decoded.size() <= body.size());
    out = std::move(decoded);
    return true;
}

namespace {

// Places to cut the body into `parts` pieces that decode independently: right after a byte
// that no escape holds (not a backslash, 'u', 'U' or hexadecimal digit), so no escape and no
// run of backslashes crosses a cut. Starts of the pieces, and the body's size last.
std::vector<std::size_t> decode_cuts(std::string_view body, unsigned parts)
{
    std::vector<std::size_t> cuts{0};
    const auto* s = reinterpret_cast<const unsigned char*>(body.data());
    for (unsigned k = 1; k < parts; ++k) {
        std::size_t p = std::max(cuts.back() + 1, body.size() / parts * k);
        while (p < body.size() && (s[p - 1] == '\\' || s[p - 1] == 'u' || s[p - 1] == 'U' || hex_values[s[p - 1]] >= 0)) ++p;
        if (p >= body.size()) break;
        cuts.push_back(p);
    }
    cuts.push_back(body.size());
    return cuts;
}

// Runs `work(k)` for every piece k, the first on this thread and the others on threads of their own.
template <class Work>
void for_each_piece(std::size_t pieces, Work&& work)
{
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < pieces; ++k) threads.emplace_back([&work, k] { work(k); });
    work(0);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

std::size_t decode_escaped_unicode_in_parts(std::string_view body, bool json, char* out, unsigned parts)
{
    const std::vector<std::size_t> cuts = decode_cuts(body, std::max(1u, parts));
    const std::size_t pieces = cuts.size() - 1;
    const auto piece = [&](std::size_t k) { return body.substr(cuts[k], cuts[k + 1] - cuts[k]); };

    // First pass, piece by piece: the counts add up to those of the whole body.
    std::vector<EscapeCounts> counts(pieces);
    for_each_piece(pieces, [&](std::size_t k) { counts[k] = count_escapes(piece(k), json); });
    EscapeCounts total;
    for (const EscapeCounts& c : counts) {
        total.valid += c.valid;
        total.invalid += c.invalid;
        total.non_ascii += c.non_ascii;
    }
    if (!total.uses_escapes()) return SIZE_MAX;

    // Second pass: each piece writes where its bytes start (never more units than bytes), and
    // the pieces are then moved together.
    std::vector<std::size_t> written(pieces, 0);
    std::vector<char> decoded(pieces, 0);
    for_each_piece(pieces, [&](std::size_t k) {
        Appender write{BufferTarget(out + cuts[k])};
        decoded[k] = decode_pass(piece(k), json, write) ? 1 : 0;
        if (!decoded[k]) {  // nothing to decode here: the piece as it is
            write.put_bytes(piece(k).data(), piece(k).size());
            write.flush();
        }
        written[k] = write.target().size();
    });
    if (std::find(decoded.begin(), decoded.end(), 1) == decoded.end()) return SIZE_MAX;
    std::size_t size = written[0];
    for (std::size_t k = 1; k < pieces; ++k) {
        std::memmove(out + size, out + cuts[k], written[k]);
        size += written[k];
    }
    // The room past the text was partly written by the pieces: given back.
    release_pages(out + size, body.size() - size);
    return size;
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
    const std::string_view trimmed = trim_unicode_white_space(text);
    if (trimmed.empty()) return false;
    // Room for twice the text is seldom exceeded; memory that is never written costs nothing.
    const std::size_t cap = std::min(8 * text.size() + pretty_slack, most);
    reserve_output(out, std::min(cap, 2 * trimmed.size() + 4096));
    Appender write(StringTarget(out), cap);
    if (!pretty_pass(trimmed, write)) {
        std::string().swap(out);
        return false;
    }
    write.flush();
    return true;
}

bool prettify_json_utf16(std::u16string_view text, bool json, Utf16Sink& out, std::size_t most)
{
    if (!json) return false;
    const std::u16string_view trimmed = trim_unicode_white_space(text);
    if (trimmed.empty()) return false;
    const std::size_t cap = std::min(8 * text.size() + pretty_slack, most);
    out.clear();
    out.reserve(std::min(cap, 2 * trimmed.size() + 4096));
    Appender write(SinkTarget(out), cap);
    if (!pretty_pass(trimmed, write)) {
        out.clear();
        return false;
    }
    write.flush();
    return true;
}

void process_response_body(Response& response)
{
    response.has_escaped_unicode = false;
    response.show_escaped_unicode = false;
    response.pretty_data.clear();
    response.raw_data.clear();
    response.raw_pretty_data.clear();

    const ResponseMediaType media = get_response_media_type(response.headers);
    const bool json = is_json_media_type(media);
    if (response.data.size() > 1 && response_body_is_textual(media, response.data))
        decode_escaped_unicode(response, json);
    prettify_json(response.data, json, response.pretty_data);
}

void ensure_raw_pretty_data(Response& response)
{
    if (response.has_escaped_unicode && response.raw_pretty_data.empty() && !response.raw_data.empty())
        prettify_json(response.raw_data, detect_response_pretty_format(response.headers),
                      response.raw_pretty_data);
}

}  // namespace tarnwick
