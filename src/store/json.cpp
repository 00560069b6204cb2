/*
 * Reads and writes JSON text. Input may use a relaxed form with comments, single-quoted strings,
 * bare keys, a trailing comma, hexadecimal numbers, Infinity and NaN, while output is standard
 * JSON. Reader is a pull parser: callers peek at the next kind, then call begin_object with
 * next_key or begin_array with next_element, and the read_ methods; the first failure is kept with
 * its line and column. read_value drives a Reader to build a Value tree, and parse adds finish so
 * that no text may follow. Writer turns single calls or a whole Value back into text; reading,
 * writing and destroying a Value use no recursion, so nesting is bounded only by the reader's
 * depth limit.
 */
#include "store/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
#endif

namespace tarnwick::json {
namespace {

// A JSON number's text as a double. Standard libraries without `from_chars` for floating
// point (older libc++) read it with `strtod_l` in the "C" locale; both report a value too
// large or too small for a double as out of range.
std::from_chars_result parse_double(const char* first, const char* last, double& value)
{
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    // The "C" locale is created once and kept, so a decimal point is read as '.' whatever the
    // process locale is.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l needs a terminated string, so the range is copied; stop maps its end pointer back
    // into the caller's text.
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod_l(text.c_str(), &end, c_locale);
    const char* stop = first + (end - text.c_str());
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    // Only an overflow to infinity or an underflow to zero counts as out of range; a result that
    // is merely subnormal is kept.
    if (errno == ERANGE && (parsed == 0.0 || std::isinf(parsed))) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc{}};
#endif
}

constexpr std::size_t many_keys = 16;  // past this many keys, duplicates are found by hashing

// Bytes that a string holds as they are while reading (no quote, no backslash, no control
// character, ASCII).
constexpr std::array<bool, 256> make_plain_in()
{
    std::array<bool, 256> table{};
    // Both quote characters leave the fast scan because either may close a string; the one that
    // does not is kept by the loop in parse_string. Bytes from 0x80 up go to UTF-8 checking, and
    // 0x7F is plain here though not on output.
    for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\'' && c != '\\';
    return table;
}
constexpr auto plain_in = make_plain_in();

// Bytes written as they are.
constexpr std::array<bool, 256> make_plain_out()
{
    std::array<bool, 256> table{};
    // 0x7F and every byte from 0x80 up leave the plain run, so append_string escapes them or
    // checks them as UTF-8.
    for (int c = 0x20; c < 0x7F; ++c) table[c] = c != '"' && c != '\\';
    return table;
}
constexpr auto plain_out = make_plain_out();

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Only valid after is_hex: c | 0x20 lowercases a letter, so 'B' gives 11.
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }
// A byte that may not directly follow a number or a literal.
bool is_word_char(char c) { return is_ident_char(c) || c == '$' || c == '.'; }

// Decodes one character; `bad` is set for a byte sequence that is not UTF-8, and the result
// is then the length of its maximal valid prefix (at least 1).
std::size_t decode_utf8(const unsigned char* p, std::size_t avail, char32_t& cp, bool& bad)
{
    const unsigned char c = p[0];
    bad = false;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // Continuation bytes, the lead bytes 0xC0 and 0xC1 (which could only start overlong forms),
    // and leads above 0xF4 (past U+10FFFF) are refused as one bad byte.
    if (c < 0xC2 || c > 0xF4) {
        bad = true;
        return 1;
    }
    const int need = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    unsigned char lo = 0x80, hi = 0xBF;
    // The second byte's range is narrowed for four leads: after 0xE0 and 0xF0 to refuse overlong
    // forms, after 0xED to refuse surrogates, and after 0xF4 to stay at or below U+10FFFF.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
    cp = c & (need == 1 ? 0x1F : need == 2 ? 0x0F : 0x07);
    std::size_t i = 1;
    for (int k = 0; k < need; ++k, ++i) {
        // On a short or bad continuation, the count of bytes checked so far is returned: E2 82
        // followed by 'A' gives 2, so those two bytes form one bad sequence.
        if (i >= avail || p[i] < lo || p[i] > hi) {
            bad = true;
            return i;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    return i;
}

void append_utf8(std::string& out, char32_t cp)
{
    // Expects a code point up to U+10FFFF, which callers meet by passing decoded UTF-8, a combined
    // surrogate pair or U+FFFD; U+FFFD comes out as EF BF BD.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void append_u_escape(std::string& out, unsigned unit)
{
    static constexpr char digits[] = "0123456789abcdef";
    const char escape[6] = {'\\', 'u', digits[(unit >> 12) & 0xF], digits[(unit >> 8) & 0xF], digits[(unit >> 4) & 0xF],
                            digits[unit & 0xF]};
    out.append(escape, 6);
}

}  // namespace

std::string ParseError::text() const
{
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

// ---- Reader ----------------------------------------------------------------------------

Reader::Reader(std::string_view text, std::size_t start, int depth_limit)
    : text_(text), pos_(start), depth_limit_(depth_limit)
{
}

bool Reader::fail_at(std::size_t offset, std::string message)
{
    // Only the first failure is recorded; later ones return false without replacing it.
    if (!ok()) return false;
    if (message.empty()) message = "invalid text";
    offset = std::min(offset, text_.size());
    int line = 1;
    int column = 1;
    // Line and column are counted from the start of the text on each failure. Bytes of the form
    // 10xxxxxx are not counted, so a multibyte UTF-8 character takes one column.
    for (std::size_t i = 0; i < offset; ++i) {
        const unsigned char c = static_cast<unsigned char>(text_[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    error_ = ParseError{offset, line, column, std::move(message)};
    return false;
}

bool Reader::skip_space()
{
    if (!ok()) return false;
    const std::size_t n = text_.size();
    while (pos_ < n) {
        const char c = text_[pos_];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++pos_;
        } else if (c == '/' && pos_ + 1 < n && text_[pos_ + 1] == '/') {
            pos_ += 2;
            while (pos_ < n && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
        } else if (c == '/' && pos_ + 1 < n && text_[pos_ + 1] == '*') {
            const std::size_t close = text_.find("*/", pos_ + 2);
            if (close == std::string_view::npos) return fail("unterminated comment");
            pos_ = close + 2;
        } else if (c == '\xEF' && text_.substr(pos_, 3) == "\xEF\xBB\xBF") {  // U+FEFF
            pos_ += 3;
        } else if (c == '\xE2' && (text_.substr(pos_, 3) == "\xE2\x80\xA8" || text_.substr(pos_, 3) == "\xE2\x80\xA9")) {
            pos_ += 3;  // U+2028, U+2029
        } else {
            break;
        }
    }
    return true;
}

bool Reader::peek(Kind& kind)
{
    if (!skip_space()) return false;
    if (pos_ >= text_.size()) return fail("unexpected end of text, expected a value");
    switch (text_[pos_]) {
    case '{': kind = Kind::Object; return true;
    case '[': kind = Kind::Array; return true;
    case '"':
    case '\'': kind = Kind::String; return true;
    case 't':
    case 'f': kind = Kind::Bool; return true;
    case 'n': kind = Kind::Null; return true;
    default: break;
    }
    // Any other first character is classified by a trial parse of the number, which tells Integer
    // from Double; the position is put back so that the read_ method parses it again.
    std::int64_t integer;
    double number;
    const std::size_t start = pos_;
    if (!parse_number(kind, integer, number)) return false;
    pos_ = start;
    return true;
}

bool Reader::expect_word(std::string_view word)
{
    if (text_.substr(pos_, word.size()) != word) return fail("unexpected character, expected a value");
    // The word must end here, so "nullable" or "true1" fails instead of reading null or true.
    if (pos_ + word.size() < text_.size() && is_word_char(text_[pos_ + word.size()]))
        return fail("unexpected character, expected a value");
    pos_ += word.size();
    return true;
}

bool Reader::read_null()
{
    Kind kind;
    if (!peek(kind)) return false;
    if (kind != Kind::Null) return fail("expected null");
    return expect_word("null");
}

bool Reader::read_bool(bool& value)
{
    Kind kind;
    if (!peek(kind)) return false;
    if (kind != Kind::Bool) return fail("expected true or false");
    value = text_[pos_] == 't';
    return expect_word(value ? "true" : "false");
}

bool Reader::parse_number(Kind& kind, std::int64_t& integer, double& number)
{
    const std::size_t n = text_.size();
    const std::size_t start = pos_;
    std::size_t p = pos_;
    bool negative = false;
    // A leading '+' is accepted as well as '-'. negative is used only for Infinity, NaN and
    // hexadecimal; the other forms keep their sign in the text that from_chars reads.
    if (p < n && (text_[p] == '+' || text_[p] == '-')) {
        negative = text_[p] == '-';
        ++p;
    }
    const auto word_ends_at = [&](std::size_t end) { return end >= n || !is_word_char(text_[end]); };
    const auto bad = [&] {
        pos_ = start;
        // pos_ goes back to the number's start. The message is "unexpected character" only when
        // not even a sign was consumed, as with "@", and "invalid number" for "-x" or "012".
        return fail(p == start ? "unexpected character, expected a value" : "invalid number");
    };
    if (text_.substr(p, 8) == "Infinity" && word_ends_at(p + 8)) {
        kind = Kind::Double;
        number = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        pos_ = p + 8;
        return true;
    }
    if (text_.substr(p, 3) == "NaN" && word_ends_at(p + 3)) {
        kind = Kind::Double;
        number = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        pos_ = p + 3;
        return true;
    }
    // "0x" and hexadecimal digits: a number, but not an integer (only plain decimal
    // numbers are integers, so a record field that wants one refuses it).
    if (p + 1 < n && text_[p] == '0' && text_[p + 1] == 'x') {
        p += 2;
        const std::size_t digits = p;
        double value = 0;
        while (p < n && is_hex(text_[p])) value = value * 16 + hex_value(text_[p++]);
        if (p == digits || !word_ends_at(p)) return bad();
        kind = Kind::Double;
        number = negative ? -value : value;
        pos_ = p;
        return true;
    }
    bool is_integer = true;
    if (p < n && is_digit(text_[p])) {
        // A leading zero may not be followed by another digit, so "0" and "0.5" pass and "012"
        // fails.
        if (text_[p] == '0') {
            ++p;
            if (p < n && is_digit(text_[p])) return bad();
        } else {
            while (p < n && is_digit(text_[p])) ++p;
        }
        if (p < n && text_[p] == '.') {
            ++p;
            if (p >= n || !is_digit(text_[p])) return bad();
            while (p < n && is_digit(text_[p])) ++p;
            is_integer = false;
        }
    } else if (p < n && text_[p] == '.') {
        ++p;
        if (p >= n || !is_digit(text_[p])) return bad();
        while (p < n && is_digit(text_[p])) ++p;
        is_integer = false;
    } else {
        return bad();
    }
    if (p < n && (text_[p] == 'e' || text_[p] == 'E')) {
        ++p;
        if (p < n && (text_[p] == '+' || text_[p] == '-')) ++p;
        if (p >= n || !is_digit(text_[p])) return bad();
        while (p < n && is_digit(text_[p])) ++p;
        is_integer = false;
    }
    // The number must end at a non-word byte, so "12px" and "1.2.3" fail as a whole.
    if (!word_ends_at(p)) return bad();
    // from_chars takes '-' but not '+', so a leading '+' is stepped over.
    const char* first = text_.data() + start + (text_[start] == '+' ? 1 : 0);
    const char* last = text_.data() + p;
    if (is_integer) {
        const auto result = std::from_chars(first, last, integer);
        // A decimal integer that does not fit int64 falls through to the double parse:
        // "9223372036854775808" becomes a Double.
        if (result.ec == std::errc{}) {
            kind = Kind::Integer;
            pos_ = p;
            return true;
        }
    }
    const auto result = parse_double(first, last, number);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the nearest infinity or zero.
        const bool neg = *first == '-';
        bool tiny = false;
        for (const char* q = first; q < last; ++q)
            if (*q == 'e' || *q == 'E') tiny = q[1] == '-';
        number = tiny ? (neg ? -0.0 : 0.0) : (neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    } else if (result.ec != std::errc{}) {
        return bad();
    }
    kind = Kind::Double;
    pos_ = p;
    return true;
}

bool Reader::read_integer(std::int64_t& value)
{
    if (!skip_space()) return false;
    Kind kind;
    double number;
    const std::size_t start = pos_;
    if (pos_ >= text_.size()) return fail("unexpected end of text, expected a value");
    if (!parse_number(kind, value, number)) return false;
    // Reported at the number's start, since parse_number has already moved past it. Hexadecimal,
    // fractions, exponents, Infinity, NaN and integers beyond int64 all fail here.
    if (kind != Kind::Integer) return fail_at(start, "expected an integer");
    return true;
}

bool Reader::read_number(double& value)
{
    if (!skip_space()) return false;
    if (pos_ >= text_.size()) return fail("unexpected end of text, expected a value");
    Kind kind;
    std::int64_t integer;
    if (!parse_number(kind, integer, value)) return false;
    if (kind == Kind::Integer) value = static_cast<double>(integer);
    return true;
}

bool Reader::parse_string(std::string_view& out)
{
    // The opening character, ' or ", is the only one that closes the string; the other quote is
    // kept as an ordinary character.
    const char quote = text_[pos_];
    const std::size_t n = text_.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t start = ++pos_;
    std::size_t p = start;
    // Fast path: no escape, the string is a piece of the text.
    for (;;) {
        while (p < n && plain_in[bytes[p]]) ++p;
        if (p >= n) {
            pos_ = p;
            return fail("unterminated string");
        }
        const unsigned char c = bytes[p];
        if (c == static_cast<unsigned char>(quote)) {
            // The fast path's result is a view into the text itself, valid for as long as the text
            // is.
            out = text_.substr(start, p - start);
            pos_ = p + 1;
            return true;
        }
        if (c == '\\') break;
        if (c == '"' || c == '\'') {
            ++p;
            continue;
        }
        if (c < 0x20) {
            pos_ = p;
            return fail("control character in a string");
        }
        char32_t cp;
        bool bad;
        const std::size_t length = decode_utf8(bytes + p, n - p, cp, bad);
        if (bad) {
            pos_ = p;
            return fail("invalid UTF-8 in a string");
        }
        p += length;
    }
    // Slow path: decode into the scratch buffer.
    scratch_.assign(text_.data() + start, p - start);
    for (;;) {
        const std::size_t run = p;
        while (p < n && plain_in[bytes[p]]) ++p;
        scratch_.append(text_.data() + run, p - run);
        if (p >= n) {
            pos_ = p;
            return fail("unterminated string");
        }
        const unsigned char c = bytes[p];
        if (c == static_cast<unsigned char>(quote)) {
            // This view points into scratch_ and is overwritten by the next string that needs
            // decoding, which is why next_key and read_string into a std::string copy it.
            out = scratch_;
            pos_ = p + 1;
            return true;
        }
        if (c == '"' || c == '\'') {
            scratch_.push_back(static_cast<char>(c));
            ++p;
        } else if (c == '\\') {
            if (p + 1 >= n) {
                pos_ = n;
                return fail("unterminated string");
            }
            const char e = text_[p + 1];
            p += 2;
            switch (e) {
            case '"':
            case '\'':
            case '\\':
            case '/': scratch_.push_back(e); break;
            case 'b': scratch_.push_back('\b'); break;
            case 'f': scratch_.push_back('\f'); break;
            case 'n': scratch_.push_back('\n'); break;
            case 'r': scratch_.push_back('\r'); break;
            case 't': scratch_.push_back('\t'); break;
            case 'u': {
                const auto unit_at = [&](std::size_t at, unsigned& unit) {
                    if (at + 4 > n) return false;
                    unit = 0;
                    for (std::size_t k = at; k < at + 4; ++k) {
                        if (!is_hex(text_[k])) return false;
                        unit = unit * 16 + static_cast<unsigned>(hex_value(text_[k]));
                    }
                    return true;
                };
                unsigned unit;
                if (!unit_at(p, unit)) {
                    // pos_ is set back to the backslash, so the reported column is that of the
                    // escape.
                    pos_ = p - 2;
                    return fail("invalid \\u escape");
                }
                p += 4;
                char32_t cp = unit;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    unsigned low;
                    if (p + 1 < n && text_[p] == '\\' && text_[p + 1] == 'u' && unit_at(p + 2, low) && low >= 0xDC00 &&
                        low <= 0xDFFF) {
                        cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        p += 6;
                    } else {
                        // When no low surrogate follows, only the high one is replaced, and the
                        // text after it is read normally.
                        cp = 0xFFFD;  // a lone surrogate stands for no character
                    }
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    cp = 0xFFFD;
                }
                append_utf8(scratch_, cp);
                break;
            }
            default: pos_ = p - 2; return fail("invalid escape in a string");
            }
        } else if (c < 0x20) {
            pos_ = p;
            return fail("control character in a string");
        } else {
            char32_t cp;
            bool bad;
            const std::size_t length = decode_utf8(bytes + p, n - p, cp, bad);
            if (bad) {
                pos_ = p;
                return fail("invalid UTF-8 in a string");
            }
            scratch_.append(text_.data() + p, length);
            p += length;
        }
    }
}

bool Reader::read_string(std::string_view& value)
{
    Kind kind;
    if (!peek(kind)) return false;
    if (kind != Kind::String) return fail("expected a string");
    return parse_string(value);
}

bool Reader::read_string(std::string& value)
{
    std::string_view view;
    if (!read_string(view)) return false;
    // Copied because the view may point into scratch_, which the next decoded string overwrites.
    value.assign(view.data(), view.size());
    return true;
}

bool Reader::push(bool object)
{
    // Frames are reused across depths and the vector only grows, so entering a depth again reuses
    // that frame's storage; only objects clear their key records.
    if (depth_ >= depth_limit_) return fail("nesting too deep");
    // Steps over the '{' or '[' that peek has just seen.
    ++pos_;
    if (frames_.size() <= static_cast<std::size_t>(depth_)) frames_.emplace_back();
    Frame& frame = frames_[static_cast<std::size_t>(depth_++)];
    frame.object = object;
    frame.first = true;
    if (object) {
        frame.keys.clear();
        if (!frame.key_set.empty()) frame.key_set.clear();
        frame.owned.clear();
    }
    return true;
}

bool Reader::begin_object()
{
    Kind kind;
    if (!peek(kind)) return false;
    if (kind != Kind::Object) return fail("expected an object");
    return push(true);
}

bool Reader::begin_array()
{
    Kind kind;
    if (!peek(kind)) return false;
    if (kind != Kind::Array) return fail("expected an array");
    return push(false);
}

// Moves to the next element or member of the innermost container; false at its end.
bool Reader::element_start(char close)
{
    if (!skip_space()) return false;
    Frame& frame = frames_[static_cast<std::size_t>(depth_ - 1)];
    // A comma is consumed only after an element, so a comma right before the closing bracket is
    // accepted, as in "[1,]".
    if (!frame.first && pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        if (!skip_space()) return false;
    }
    if (pos_ >= text_.size()) return fail(close == '}' ? "unterminated object" : "unterminated array");
    if (text_[pos_] == close) {
        ++pos_;
        --depth_;
        // Both the end of a container and an error return false; callers tell them apart with
        // ok().
        return false;
    }
    frame.first = false;
    return true;
}

bool Reader::next_element()
{
    if (!ok() || depth_ == 0 || frames_[static_cast<std::size_t>(depth_ - 1)].object) return fail("not in an array");
    return element_start(']');
}

bool Reader::remember_key(std::string_view key, std::size_t at)
{
    Frame& frame = frames_[static_cast<std::size_t>(depth_ - 1)];
    // Up to 16 keys are compared one by one. At the 17th, the hash set is filled once from the
    // list and used from then on.
    if (frame.keys.size() < many_keys) {
        for (const auto& seen : frame.keys)
            if (seen == key) return fail_at(at, "duplicate key");
    } else {
        if (frame.key_set.empty()) frame.key_set.insert(frame.keys.begin(), frame.keys.end());
        if (!frame.key_set.insert(key).second) return fail_at(at, "duplicate key");
    }
    // Keys are kept as views, into the text or into the frame's own copies, so they stay valid
    // while the object is read.
    frame.keys.push_back(key);
    return true;
}

bool Reader::next_key(std::string_view& key)
{
    if (!ok() || depth_ == 0 || !frames_[static_cast<std::size_t>(depth_ - 1)].object) return fail("not in an object");
    if (!element_start('}')) return false;
    const std::size_t at = pos_;
    const char c = text_[pos_];
    if (c == '"' || c == '\'') {
        if (!parse_string(key)) return false;
        // A key decoded into scratch_ would be overwritten by the next string, so a copy owned by
        // the frame takes its place.
        if (key.data() == scratch_.data()) {
            Frame& frame = frames_[static_cast<std::size_t>(depth_ - 1)];
            key = frame.owned.emplace_front(scratch_);
        }
    } else if (is_ident_start(c)) {
        std::size_t end = pos_ + 1;
        while (end < text_.size() && is_ident_char(text_[end])) ++end;
        key = text_.substr(pos_, end - pos_);
        pos_ = end;
    } else {
        return fail("expected a key");
    }
    if (!remember_key(key, at)) return false;
    if (!skip_space()) return false;
    if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected ':'");
    ++pos_;
    return true;
}

// Without recursion: containers are entered and left through the frames, down to the depth
// the value started at.
bool Reader::skip_value()
{
    // floor is the depth at which the value starts. For [1,{"a":2}], push goes one level down and
    // the inner loop moves to 1 and reads it. It then moves to the object, and push goes one level
    // deeper, where next_key stops before 2. After 2 is read, next_key and element_start close
    // both containers, and the depth is back at floor.
    const int floor = depth_;
    do {
        Kind kind;
        if (!peek(kind)) return false;
        bool read = false;
        switch (kind) {
        case Kind::Null: read = read_null(); break;
        case Kind::Bool: {
            bool b;
            read = read_bool(b);
            break;
        }
        case Kind::Integer:
        case Kind::Double: {
            double d;
            read = read_number(d);
            break;
        }
        case Kind::String: {
            std::string_view s;
            read = parse_string(s);
            break;
        }
        case Kind::Array: read = push(false); break;
        case Kind::Object: read = push(true); break;
        }
        if (!read) return false;
        // On to the next value inside, leaving every container that ends here.
        while (depth_ > floor) {
            std::string_view key;
            // A true result means the reader stands at the next value inside the innermost
            // container; false means that container closed or an error occurred, which is checked
            // next.
            if (frames_[static_cast<std::size_t>(depth_ - 1)].object ? next_key(key) : element_start(']')) break;
            if (!ok()) return false;
        }
    } while (depth_ > floor);
    return true;
}

bool Reader::finish()
{
    if (!skip_space()) return false;
    // After trailing space and comments, the text must end, with every container closed.
    if (depth_ != 0) return fail("unterminated value");
    if (pos_ < text_.size()) return fail("unexpected text after the value");
    return true;
}

// ---- Value -----------------------------------------------------------------------------

namespace {
// Returned by the const accessors for a value of another kind, so reading the wrong kind gives an
// empty result instead of throwing.
const std::string empty_string;
const Value::Array empty_array;
const Value::Object empty_object;
const Value null_value;
}  // namespace

bool Value::as_bool() const { return is_bool() && std::get<bool>(data_); }
std::int64_t Value::as_integer() const { return is_integer() ? std::get<std::int64_t>(data_) : 0; }
double Value::as_number() const
{
    if (is_integer()) return static_cast<double>(std::get<std::int64_t>(data_));
    return kind() == Kind::Double ? std::get<double>(data_) : 0.0;
}
const std::string& Value::as_string() const { return is_string() ? std::get<std::string>(data_) : empty_string; }
const Value::Array& Value::items() const { return is_array() ? std::get<Array>(data_) : empty_array; }
const Value::Object& Value::members() const { return is_object() ? std::get<Object>(data_) : empty_object; }
// The mutable accessors use std::get directly, which throws std::bad_variant_access when the value
// is not of that kind.
Value::Array& Value::items() { return std::get<Array>(data_); }
Value::Object& Value::members() { return std::get<Object>(data_); }

const Value* Value::find(std::string_view key) const
{
    // Returns the first member with the key; parse refuses duplicates, so a parsed object has at
    // most one.
    for (const auto& member : members())
        if (member.key == key) return &member.value;
    return nullptr;
}

Value* Value::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

// The string is moved out, and the value stays of kind String.
std::string Value::take_string() { return is_string() ? std::move(std::get<std::string>(data_)) : std::string(); }

const Value& Value::operator[](std::string_view key) const
{
    const Value* found = find(key);
    return found ? *found : null_value;
}

const Value& Value::operator[](std::size_t index) const
{
    const auto& list = items();
    return index < list.size() ? list[index] : null_value;
}

std::size_t Value::size() const
{
    if (is_array()) return std::get<Array>(data_).size();
    if (is_object()) return std::get<Object>(data_).size();
    return 0;
}

namespace {

// A value that is not a container, at the reader's position.
bool read_scalar(Reader& reader, Kind kind, Value& out)
{
    switch (kind) {
    case Kind::Null: out = Value(); return reader.read_null();
    case Kind::Bool: {
        bool b = false;
        if (!reader.read_bool(b)) return false;
        out = Value(b);
        return true;
    }
    case Kind::Integer: {
        std::int64_t i = 0;
        if (!reader.read_integer(i)) return false;
        out = Value(i);
        return true;
    }
    case Kind::Double: {
        double d = 0;
        if (!reader.read_number(d)) return false;
        out = Value(d);
        return true;
    }
    case Kind::String: {
        std::string s;
        if (!reader.read_string(s)) return false;
        out = Value(std::move(s));
        return true;
    }
    case Kind::Array:
    case Kind::Object: break;
    }
    // Containers are not scalars; read_value handles them before calling here.
    return false;
}

}  // namespace

// Without recursion: `open` holds the containers being filled, innermost last, so a value
// nests as deep as the reader allows whatever the stack.
bool read_value(Reader& reader, Value& out)
{
    // Builds into a local value and moves it to out only on success, so out keeps its old contents
    // when reading fails.
    Value value;
    std::vector<Value*> open;
    Value* target = &value;
    for (;;) {
        Kind kind;
        if (!reader.peek(kind)) return false;
        if (kind == Kind::Array) {
            if (!reader.begin_array()) return false;
            *target = Value(Value::Array{});
            // The slot lives in its parent's list, which only grows while the parent is innermost,
            // that is, after this container has been popped; so the pointer stays valid while it
            // is in open.
            open.push_back(target);
        } else if (kind == Kind::Object) {
            if (!reader.begin_object()) return false;
            *target = Value(Value::Object{});
            open.push_back(target);
        } else if (!read_scalar(reader, kind, *target)) {
            return false;
        }
        // The slot of the next value: in the innermost container that has one more.
        target = nullptr;
        // For [1,[2]], the end of the inner array pops it. The outer array then has no more
        // elements and is popped too, leaving target null.
        while (!target && !open.empty()) {
            Value& container = *open.back();
            std::string_view key;
            if (container.is_array() && reader.next_element()) {
                target = &container.items().emplace_back();
            } else if (container.is_object() && reader.next_key(key)) {
                target = &container.members().emplace_back(Member{std::string(key), Value()}).value;
            } else {
                if (!reader.ok()) return false;
                open.pop_back();
            }
        }
        // A scalar at top level, or the close of the outermost container, leaves no slot, and the
        // whole value has been read.
        if (!target) break;
    }
    out = std::move(value);
    return true;
}

bool parse(std::string_view text, Value& out, ParseError& error, int depth_limit)
{
    Reader reader(text, 0, depth_limit);
    Value value;
    // finish rejects text after the value, such as "{} x".
    if (read_value(reader, value) && reader.finish()) {
        out = std::move(value);
        return true;
    }
    error = reader.error();
    // On failure out is reset to null, and error receives the first failure the reader recorded.
    out = Value();
    return false;
}

// Containers held by a container are moved out to a list and released from there one by one,
// so releasing a deep value needs no deep stack.
Value::~Value()
{
    const auto holds_containers = [](const Value& value) {
        if (value.is_array())
            return std::any_of(value.items().begin(), value.items().end(),
                               [](const Value& item) { return item.is_array() || item.is_object(); });
        if (value.is_object())
            return std::any_of(value.members().begin(), value.members().end(),
                               [](const Member& member) { return member.value.is_array() || member.value.is_object(); });
        return false;
    };
    // A value that is not a container, or that holds only scalars, is released the ordinary way.
    if (!holds_containers(*this)) return;
    std::vector<Value> pending;
    const auto take_containers = [&](Value& value) {
        const auto take = [&](Value& item) {
            if (item.is_array() || item.is_object()) pending.push_back(std::move(item));
        };
        if (value.is_array())
            for (Value& item : value.items()) take(item);
        else if (value.is_object())
            for (Member& member : value.members()) take(member.value);
    };
    take_containers(*this);
    while (!pending.empty()) {
        // Moved out of the list before its children are taken, so it is destroyed at the end of
        // the iteration with its nested containers already moved to the list.
        Value next = std::move(pending.back());
        pending.pop_back();
        take_containers(next);
    }
}

// ---- Writing ---------------------------------------------------------------------------

void append_string(std::string& out, std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    out.push_back('"');
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = i;
        while (i < n && plain_out[bytes[i]]) ++i;
        out.append(text.data() + run, i - run);
        if (i >= n) break;
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            default: append_u_escape(out, c); break;
            }
            ++i;
            continue;
        }
        char32_t cp;
        bool bad;
        const std::size_t length = decode_utf8(bytes + i, n - i, cp, bad);
        if (bad) {
            append_u_escape(out, 0xFFFD);
        } else if (cp >= 0xA1 && cp <= 0xFF && cp != 0xAD) {
            out.append(text.data() + i, length);
        } else if (cp < 0x10000) {
            append_u_escape(out, static_cast<unsigned>(cp));
        } else {
            const char32_t v = cp - 0x10000;
            append_u_escape(out, static_cast<unsigned>(0xD800 + (v >> 10)));
            append_u_escape(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        }
        i += length;
    }
    out.push_back('"');
}

Writer& Writer::key(std::string_view name)
{
    separate();
    append_string(out_, name);
    out_.push_back(':');
    // Cleared so that the value following the key gets no separator before it.
    comma_ = false;
    return *this;
}

Writer& Writer::integer(std::int64_t value)
{
    separate();
    // 24 bytes hold any int64; the longest, -9223372036854775808, has 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    comma_ = true;
    return *this;
}

Writer& Writer::number(double value)
{
    // JSON has no infinity or NaN, so they are written as null, although the reader accepts them.
    if (!std::isfinite(value)) return null();
    separate();
    char buffer[32];
    // to_chars without a format writes the shortest text that reads back as the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    // Keep it a number that is read back as a double, not as an integer.
    if (std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)).find_first_of(".e") == std::string_view::npos)
        out_.append(".0");
    comma_ = true;
    return *this;
}

// Without recursion, like the reading: `open` holds each container being written and how far.
Writer& Writer::value(const Value& value)
{
    // Each entry holds a container being written and the index of its next element or member.
    struct Open {
        const Value* container;
        std::size_t next = 0;
    };
    std::vector<Open> open;
    const Value* at = &value;
    for (;;) {
        switch (at->kind()) {
        case Kind::Null: null(); break;
        case Kind::Bool: boolean(at->as_bool()); break;
        case Kind::Integer: integer(at->as_integer()); break;
        case Kind::Double: number(at->as_number()); break;
        case Kind::String: string(at->as_string()); break;
        case Kind::Array:
            begin_array();
            open.push_back({at});
            break;
        case Kind::Object:
            begin_object();
            open.push_back({at});
            break;
        }
        at = nullptr;
        while (!at && !open.empty()) {
            Open& top = open.back();
            if (top.container->is_array() && top.next < top.container->size()) {
                at = &top.container->items()[top.next++];
            } else if (top.container->is_object() && top.next < top.container->size()) {
                // The member's key is written here, and its value on the next turn of the loop.
                const Member& member = top.container->members()[top.next++];
                key(member.key);
                at = &member.value;
            } else {
                // A container whose elements are all written is closed and popped; a scalar at top
                // level, or the close of the outermost container, ends the writing.
                if (top.container->is_array())
                    end_array();
                else
                    end_object();
                open.pop_back();
            }
        }
        if (!at) return *this;
    }
}

}  // namespace tarnwick::json
