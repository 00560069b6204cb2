// The JSON reader and writer used for every JSON text the system reads or writes.
//
// Reading is lenient: standard JSON plus comments ("//" and "/* */"), bare identifier keys,
// single-quoted strings, missing and trailing commas, hexadecimal numbers ("0x"), numbers
// starting with "+" or ".", Infinity and NaN, a byte-order mark and U+2028/U+2029/U+FEFF as
// white space. A number without a fraction, an exponent or the hexadecimal prefix is an
// integer, read as a 64-bit integer; a key given twice in one object is an error.
// Error messages name the line and column and never quote the text (it may hold secrets).
//
// Writing is compact with the system's string escapes (see append_string).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <forward_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace tarnwick::json {

struct ParseError {
    std::size_t offset = 0;  // byte offset of the fault
    int line = 0;            // 1-based
    int column = 0;          // 1-based, in characters
    std::string message;     // what was wrong, without any of the text's content

    // "line L, column C: message"
    std::string text() const;
};

enum class Kind : std::uint8_t { Null, Bool, Integer, Double, String, Array, Object };

// Deepest nesting of arrays and objects accepted by default.
inline constexpr int max_depth = 512;

// A pull reader over one text. Every call returns false once an error is set; error() then
// tells what and where. Strings and keys are handed out as views that stay valid until the
// next call of the reader (they point into the text when the string holds no escape).
class Reader {
public:
    // `depth_limit`: the deepest nesting of arrays and objects accepted ("nesting too deep"
    // beyond). The reader itself never recurses, whatever the limit.
    explicit Reader(std::string_view text, std::size_t start = 0, int depth_limit = max_depth);

    // The kind of the next value, without consuming it.
    bool peek(Kind& kind);
    bool read_null();
    bool read_bool(bool& value);
    bool read_integer(std::int64_t& value);   // fails on any non-integer
    bool read_number(double& value);          // an integer or another number
    bool read_string(std::string_view& value);
    bool read_string(std::string& value);
    bool skip_value();

    // Objects: begin_object(), then next_key() until it returns false (the closing brace was
    // consumed, or an error is set: see ok()). Each key's value must be read or skipped.
    bool begin_object();
    bool next_key(std::string_view& key);
    // Arrays: begin_array(), then next_element() until it returns false.
    bool begin_array();
    bool next_element();

    // After the root value: only white space and comments may follow.
    bool finish();

    bool ok() const { return error_.message.empty(); }
    const ParseError& error() const { return error_; }
    // Sets an error at a byte offset of the text (for the record readers); returns false.
    bool fail_at(std::size_t offset, std::string message);
    std::size_t position() const { return pos_; }
    std::string_view text() const { return text_; }
    int depth_limit() const { return depth_limit_; }

private:
    struct Frame {
        bool object = false;
        bool first = true;
        std::vector<std::string_view> keys;
        std::unordered_set<std::string_view> key_set;  // used once an object has many keys
        std::forward_list<std::string> owned;          // unescaped keys
    };

    bool fail(std::string message) { return fail_at(pos_, std::move(message)); }
    bool skip_space();
    bool parse_string(std::string_view& out);
    bool parse_number(Kind& kind, std::int64_t& integer, double& number);
    bool expect_word(std::string_view word);
    bool push(bool object);
    bool remember_key(std::string_view key, std::size_t at);
    bool element_start(char close);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string scratch_;
    std::deque<Frame> frames_;  // a deque: frames never move, so keys may point into them
    int depth_ = 0;
    int depth_limit_ = max_depth;
    ParseError error_;
};

struct Member;

// A parsed value with its object members in the order of the text.
class Value {
public:
    using Array = std::vector<Value>;
    using Object = std::vector<Member>;

    // (Defined below, where Member is complete.)
    Value();
    Value(std::nullptr_t);
    explicit Value(bool b);
    explicit Value(std::int64_t i);
    explicit Value(double d);
    explicit Value(std::string s);
    explicit Value(Array a);
    explicit Value(Object o);

    // Releasing a value needs no deeper stack for deeper values.
    ~Value();
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_integer() const { return kind() == Kind::Integer; }
    bool is_number() const { return kind() == Kind::Integer || kind() == Kind::Double; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    // Each accessor gives the value, or false / 0 / empty when the value is of another kind.
    bool as_bool() const;
    std::int64_t as_integer() const;
    double as_number() const;  // integers converted
    const std::string& as_string() const;
    const Array& items() const;
    const Object& members() const;
    Array& items();     // the value must be an array
    Object& members();  // the value must be an object

    // The member of an object by key, or nullptr (also when this is not an object).
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // Moves the text out of a string value, which stays a string (now empty); empty for other
    // kinds. For readers that are done with the value, so the text is not held twice.
    std::string take_string();
    // The member by key or element by index; a null value when there is none.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;
    std::size_t size() const;  // elements or members; 0 for other kinds

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> data_;
};

struct Member {
    std::string key;
    Value value;
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(std::int64_t i) : data_(i) {}
inline Value::Value(double d) : data_(d) {}
inline Value::Value(std::string s) : data_(std::move(s)) {}
inline Value::Value(Array a) : data_(std::move(a)) {}
inline Value::Value(Object o) : data_(std::move(o)) {}

// Parses a whole text into `out`, nested no deeper than `depth_limit`. On failure `out` is
// null and `error` says what and where.
bool parse(std::string_view text, Value& out, ParseError& error, int depth_limit = max_depth);
// Reads one value at the reader's position into `out` (without recursion: as deep as the
// reader's limit allows).
bool read_value(Reader& reader, Value& out);

// Appends `text` as a quoted string: `"` and `\` escaped with a backslash; \b \t \n \f \r;
// other characters below U+0020 as \u00xx; U+0020-U+007E and U+00A1-U+00FF (but U+00AD) as
// they are; U+007F-U+00A0, U+00AD and U+0100-U+FFFF as \uxxxx; higher characters as two
// surrogate escapes; hexadecimal digits in lower case. Each byte sequence that is not UTF-8
// is written as \ufffd, so the output is always valid JSON.
void append_string(std::string& out, std::string_view text);

// Compact writer: no white space, commas placed by itself.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    Writer& begin_object() { separate(); out_.push_back('{'); comma_ = false; return *this; }
    Writer& end_object() { out_.push_back('}'); comma_ = true; return *this; }
    Writer& begin_array() { separate(); out_.push_back('['); comma_ = false; return *this; }
    Writer& end_array() { out_.push_back(']'); comma_ = true; return *this; }
    Writer& key(std::string_view name);
    Writer& string(std::string_view text) { separate(); append_string(out_, text); comma_ = true; return *this; }
    Writer& integer(std::int64_t value);
    Writer& number(double value);  // shortest form that reads back as a double (1.0 stays 1.0); not finite: null
    Writer& boolean(bool value) { separate(); out_.append(value ? "true" : "false"); comma_ = true; return *this; }
    Writer& null() { separate(); out_.append("null"); comma_ = true; return *this; }
    Writer& value(const Value& value);  // a parsed value, members in their order
    // A value this writer wrote before, appended as it is.
    Writer& written(std::string_view json) { separate(); out_.append(json); comma_ = true; return *this; }

    std::string& out() { return out_; }

private:
    void separate() { if (comma_) out_.push_back(','); }
    std::string& out_;
    bool comma_ = false;
};

}  // namespace tarnwick::json
