/*
 * Tests the JSON reader, the document accessors and the writer. json::parse fills a Value and a
 * ParseError. The reparse helper writes the parsed value back in compact form through
 * json::Writer, so one string comparison checks both what was accepted and how it is written, or
 * it renders the error's line, column and message. String escaping is tested alone through
 * append_string. A last test builds output with the writer's chained calls and parses it back to
 * show nothing is lost.
 */
#include "store/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnwick;

namespace {

// The compact form of a parsed text, or "ERROR <line>:<column> <message>".
std::string reparse(std::string_view text)
{
    // json::parse reports success by its return value; on failure the error carries the line, the
    // column and a fixed message, and an empty text fails at 1:1.
    json::Value value;
    json::ParseError error;
    if (!json::parse(text, value, error))
        return "ERROR " + std::to_string(error.line) + ":" + std::to_string(error.column) + " " + error.message;
    std::string out;
    // The Writer appends to out, and value() writes the whole tree with no spaces between tokens,
    // as every expected string below shows.
    json::Writer(out).value(value);
    return out;
}

// Runs only the writer's string escaping, so escape cases need no parse; the result includes the
// surrounding quotes.
std::string escaped(std::string_view text)
{
    std::string out;
    json::append_string(out, text);
    return out;
}

}  // namespace

TEST(JsonReader, AcceptsTheLenientSyntax)
{
    struct Case {
        std::string text;
        std::string compact;
    };
    // Each case pairs an accepted input with its compact rewrite. Comments, trailing commas,
    // missing commas between items, unquoted identifier keys, single quotes, signed numbers and
    // hexadecimal numbers all parse, and the writer turns them back into plain JSON.
    const Case cases[] = {
        {R"({"a":1,"b":[true,false,null],"c":"x"})", R"({"a":1,"b":[true,false,null],"c":"x"})"},
        {"{a:1, _b2:'x', \"c\":[1 2 3,],}", R"({"a":1,"_b2":"x","c":[1,2,3]})"},
        {"{\"a\":1 \"b\":2}", R"({"a":1,"b":2})"},
        {"// lead\n{/* inner */\"a\" // key\n : 1 /* end */}\n// tail", R"({"a":1})"},
        {"/**/[/* * / */1]", "[1]"},
        {"\xEF\xBB\xBF{\"a\":1}", R"({"a":1})"},
        {"[1,\xE2\x80\xA8 2\xE2\x80\xA9,\xEF\xBB\xBF 3]", "[1,2,3]"},
        {"[0x1F, 0xfF, -0x10, +7, +0x2]", "[31.0,255.0,-16.0,7,2.0]"},  // hexadecimal: numbers, not integers
        {"[.5, -.25, +1.5e2, 1E-2, 2.0, -.0, 1e20]", "[0.5,-0.25,150.0,0.01,2.0,-0.0,1e+20]"},
        {"[9223372036854775807,-9223372036854775808]", "[9223372036854775807,-9223372036854775808]"},
        {R"(['it"s', "it's", 'it\'s'])", R"(["it\"s","it's","it's"])"},
        {R"(["\"\\\/\b\f\n\r\t\u00e9\u20AC\ud83d\ude00"])", R"(["\"\\/\b\f\n\r\té\u20ac\ud83d\ude00"])"},
        {R"(["\ud83d", "\ude00x"])", R"(["\ufffd","\ufffdx"])"},  // lone surrogates
        {"[\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"]", R"(["café \u20ac \ud83d\ude00"])"},
        {"[]", "[]"},
        {"{}", "{}"},
        {"  7  ", "7"},
        {"[Infinity, -Infinity, NaN, -NaN]", "[null,null,null,null]"},  // not finite: written as null
    };
    // The input is streamed into the failure message so a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(reparse(c.text), c.compact) << c.text;
}

TEST(JsonReader, KeepsIntegersApartFromOtherNumbers)
{
    struct Case {
        std::string text;
        json::Kind kind;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Only decimal text with no fraction or exponent that fits in 64 bits becomes an Integer, even
    // with a sign, as "-0" and "+7" show. One past INT64_MAX, any fraction or exponent, a
    // hexadecimal prefix and the infinities all become Double.
    const Case cases[] = {
        {"9223372036854775807", json::Kind::Integer, 9223372036854775807.0},
        {"-9223372036854775808", json::Kind::Integer, -9223372036854775808.0},
        {"-0", json::Kind::Integer, 0},
        {"+7", json::Kind::Integer, 7},
        {"9223372036854775808", json::Kind::Double, 9223372036854775808.0},  // past 64 bits
        {"2.0", json::Kind::Double, 2},
        {"1e2", json::Kind::Double, 100},
        {".5", json::Kind::Double, 0.5},
        {"0x10", json::Kind::Double, 16},  // a hexadecimal prefix makes no integer
        {"-0x7FFFFFFFFFFFFFFF", json::Kind::Double, -9223372036854775807.0},
        {"0xFFFFFFFFFFFFFFFFFF", json::Kind::Double, 4722366482869645213695.0},
        {"Infinity", json::Kind::Double, inf},
        {"-Infinity", json::Kind::Double, -inf},
        {"1e400", json::Kind::Double, inf},
    };
    for (const auto& c : cases) {
        json::Value value;
        json::ParseError error;
        ASSERT_TRUE(json::parse(c.text, value, error)) << c.text;
        EXPECT_EQ(value.kind(), c.kind) << c.text;
        // as_number gives a double for both kinds, and EXPECT_EQ compares doubles exactly. The
        // first Integer case compares 9223372036854775807.0, which already rounds to 2^63 as a
        // double, so exactness is checked separately through as_integer below.
        EXPECT_EQ(value.as_number(), c.value) << c.text;
    }
    json::Value value;
    json::ParseError error;
    // NaN never equals itself, so NaN cases cannot sit in the table above and are checked with
    // std::isnan; both signs of NaN parse.
    ASSERT_TRUE(json::parse("[9223372036854775807, -9223372036854775808, NaN, -NaN]", value, error));
    EXPECT_EQ(value[0].as_integer(), INT64_MAX);  // exact, not through a double
    EXPECT_EQ(value[1].as_integer(), INT64_MIN);
    EXPECT_TRUE(std::isnan(value[2].as_number()));
    EXPECT_TRUE(std::isnan(value[3].as_number()));
}

TEST(JsonReader, RefusesWhatTheSyntaxDoesNotList)
{
    struct Case {
        std::string text;
        std::string error;  // "line:column message"
    };
    // Each error names where the parser stopped. A duplicate key points at the second key's
    // opening quote: 1:8 is the quote before the second "a" in {"a":1,"a":2}. Keys are compared
    // after escapes are decoded, so an escaped spelling clashes with a plain one. Number errors
    // point at the number's first character, as 1:2 in "[1.]" shows. End-of-text errors point one
    // past the last character: 19 characters give 1:20.
    const Case cases[] = {
        {R"({"a":1,"a":2})", "1:8 duplicate key"},
        {"{a:1,\n 'a':2}", "2:2 duplicate key"},
        {R"({"\u0061":1,"a":2})", "1:13 duplicate key"},
        {"[1,,2]", "1:4 unexpected character, expected a value"},
        {"[,]", "1:2 unexpected character, expected a value"},
        {"{,}", "1:2 expected a key"},
        {R"(["\0"])", "1:3 invalid escape in a string"},
        {R"(["\x41"])", "1:3 invalid escape in a string"},
        {R"(["\u12G4"])", "1:3 invalid \\u escape"},
        {"[\"a\tb\"]", "1:4 control character in a string"},
        {"[\"a\nb\"]", "1:4 control character in a string"},
        {"[\"\xFF\"]", "1:3 invalid UTF-8 in a string"},
        {"[\"\xED\xA0\x80\"]", "1:3 invalid UTF-8 in a string"},  // an encoded surrogate
        {"[\"\xC3\"]", "1:3 invalid UTF-8 in a string"},
        {"[\"abc", "1:6 unterminated string"},
        {"[1 /* open", "1:4 unterminated comment"},
        {"{\"a\":1", "1:7 unterminated object"},
        {"[1, 2", "1:6 unterminated array"},
        {"", "1:1 unexpected end of text, expected a value"},
        {"  // only a comment", "1:20 unexpected end of text, expected a value"},
        {"01", "1:1 invalid number"},
        {"[1.]", "1:2 invalid number"},
        {"[0x]", "1:2 invalid number"},
        {"[0X1F]", "1:2 invalid number"},  // the prefix is "0x"
        {"[0x1.5]", "1:2 invalid number"},
        {"[1e]", "1:2 invalid number"},
        {"[-]", "1:2 invalid number"},
        {"[12abc]", "1:2 invalid number"},
        {"[+Inf]", "1:2 invalid number"},
        {"[tru]", "1:2 unexpected character, expected a value"},
        {"[truefalse]", "1:2 unexpected character, expected a value"},
        {"[undefined]", "1:2 unexpected character, expected a value"},
        {"{a-b:1}", "1:3 expected ':'"},
        {"{1a:2}", "1:2 expected a key"},
        {"{$a:2}", "1:2 expected a key"},
        {"{\"a\" 1}", "1:6 expected ':'"},
        {"{} {}", "1:4 unexpected text after the value"},
        {"[1] x", "1:5 unexpected text after the value"},
        {"/* a /* b */ */ 1", "1:14 unexpected character, expected a value"},
        {"{\n  \"a\": tru\n}", "2:8 unexpected character, expected a value"},
        {"[\"\xC3\xA9\xC3\xA9\", x]", "1:8 unexpected character, expected a value"},  // columns count characters
        {"[\x0B 1]", "1:2 unexpected character, expected a value"},
        {"[\xC2\xA0 1]", "1:2 unexpected character, expected a value"},  // U+00A0 is no white space here
        {std::string(json::max_depth + 1, '['), "1:513 nesting too deep"},
    };
    // Every case must fail, and the expected text is built the same way reparse builds its error
    // string.
    for (const auto& c : cases) EXPECT_EQ(reparse(c.text), "ERROR " + c.error) << c.text;
}

TEST(JsonReader, ErrorsNeverQuoteTheText)
{
    const std::string texts[] = {
        R"({"password":"hunter2" "token" 5x})",
        R"({"hunter2":1,"hunter2":2})",
        "{\"hunter2\":\"hunter2\xFF\"}",
        R"({hunter2:hunter2})",
    };
    // Each text fails in a different way, around keys, around values or inside a string. The error
    // text must hold neither the secret nor the key near it, so messages carry only positions and
    // fixed wording. The Value is still null after each failure.
    for (const auto& text : texts) {
        json::Value value;
        json::ParseError error;
        ASSERT_FALSE(json::parse(text, value, error)) << text;
        EXPECT_EQ(error.text().find("hunter2"), std::string::npos) << error.text();
        EXPECT_EQ(error.text().find("password"), std::string::npos) << error.text();
        EXPECT_TRUE(value.is_null());
    }
}

TEST(JsonReader, ManyKeysStillFindDuplicates)
{
    std::string text = "{";
    // Each key is followed by a comma, so the loop leaves a trailing comma. The reader accepts
    // that comma, so appending "}" closes a valid object.
    for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    EXPECT_EQ(reparse(text + "}").substr(0, 8), "{\"k0\":0,");
    // The repeated "k3" opens with its quote at 0-based index text.size(), which is column
    // text.size() + 1; a duplicate is still found after forty keys.
    EXPECT_EQ(reparse(text + "\"k3\":1}"), "ERROR 1:" + std::to_string(text.size() + 1) + " duplicate key");
    // Escaped keys are remembered across deep nesting.
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "{\"\\u006b" + std::to_string(i) + "\":";
    deep += "1";
    // Closes levels 39 down to 1, each after an extra "s" key. This leaves only the outermost
    // object open, so the next key lands beside "k0" at the top level.
    for (int i = 39; i >= 1; --i) deep += ",\"s" + std::to_string(i) + "\":2}";
    // A top-level "k0" must clash with the escaped key written before the 39 nested levels, while
    // a plain "k" does not clash.
    EXPECT_EQ(reparse(deep + ",\"k0\":2}").substr(0, 6), "ERROR ");
    EXPECT_EQ(reparse(deep + ",\"k\":2}").substr(0, 6), "{\"k0\":");
    // The same key in sibling or nested objects is no duplicate.
    EXPECT_EQ(reparse(R"([{"a":1},{"a":2,"b":{"a":3}}])"), R"([{"a":1},{"a":2,"b":{"a":3}}])");
}

TEST(JsonDom, AccessorsGiveDefaultsForOtherKinds)
{
    json::Value value;
    json::ParseError error;
    ASSERT_TRUE(json::parse(R"({"s":"x","i":5,"d":1.5,"b":true,"l":[1,2],"o":{"k":null}})", value, error));
    EXPECT_EQ(value["s"].as_string(), "x");
    EXPECT_EQ(value["i"].as_integer(), 5);
    EXPECT_EQ(value["i"].as_number(), 5.0);
    EXPECT_EQ(value["d"].as_integer(), 0);
    EXPECT_TRUE(value["b"].as_bool());
    EXPECT_EQ(value["l"][1].as_integer(), 2);
    // Indexing past an array's end, or asking a value of another kind, gives null, 0, false or an
    // empty string rather than failing; find instead returns nullptr for an absent key.
    EXPECT_TRUE(value["l"][9].is_null());
    EXPECT_TRUE(value["o"]["k"].is_null());
    EXPECT_EQ(value["o"].find("k")->kind(), json::Kind::Null);
    EXPECT_EQ(value.find("missing"), nullptr);
    EXPECT_EQ(value["s"].as_string(), "x");
    EXPECT_EQ(value["i"].as_string(), "");
    EXPECT_EQ(value["s"].size(), 0u);
    ASSERT_EQ(value.members().size(), 6u);
    EXPECT_EQ(value.members()[5].key, "o");  // members keep the text's order
}

TEST(JsonWriter, EscapesStrings)
{
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"a\tb\nc\x07", R"("a\tb\nc\u0007")"},
        {"\"\\/\b\f\r\x1f", R"("\"\\/\b\f\r\u001f")"},
        {"\xC3\xAF \xE2\x80\x94 \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80", "\"\xC3\xAF \\u2014 \\u4f60\\u597d \\ud83d\\ude00\""},
        {"\x7F\xC2\x80\xC2\xA0\xC2\xA1\xC2\xAD\xC3\xBF\xC4\x80\xEF\xBF\xBF", "\"\\u007f\\u0080\\u00a0\xC2\xA1\\u00ad\xC3\xBF\\u0100\\uffff\""},
        {"\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},
        // Bytes that are not UTF-8: one U+FFFD per bad sequence.
        {"a\xFF" "b", R"("a\ufffdb")"},
        {"\xE2\x82", R"("\ufffd")"},            // a character cut short
        {"\xE2\x82x", R"("\ufffdx")"},
        {"\xC3", R"("\ufffd")"},
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate
        {"\xC0\xAF", R"("\ufffd\ufffd")"},      // an overlong form
        {"\xF5\x80", R"("\ufffd\ufffd")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
    };
    for (const auto& c : cases) EXPECT_EQ(escaped(c.text), c.written) << c.text;
}

TEST(JsonWriter, WritesWhatTheReaderReadsBack)
{
    std::string text;
    // Code points at each UTF-8 length boundary, encoded by hand so the test does not depend on
    // the writer's own encoder. For example, 0xE9 is below 0x800, so it gives 0xC0|(0xE9>>6) =
    // 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
    for (char32_t cp : {0x1u, 0x41u, 0x7Fu, 0xA0u, 0xE9u, 0x7FFu, 0x800u, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
        if (cp < 0x80) {
            text.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            text.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    std::string out;
    json::Writer writer(out);
    // Every call returns the writer, so calls chain. The writer inserts commas and colons itself,
    // as the expected text shows, and each begin must be matched by its end before the output is
    // complete.
    writer.begin_object().key("k").string(text).key("l").begin_array().integer(-1).boolean(false).null().begin_object().end_object();
    writer.begin_array().end_array().number(0.25).end_array().end_object();
    // The check starts at "l" because the escaped form of the "k" string is covered by the test
    // above; here the round trip only has to give the same bytes back.
    EXPECT_EQ(out.substr(out.find("\"l\"")), R"("l":[-1,false,null,{},[],0.25]})");
    json::Value value;
    json::ParseError error;
    ASSERT_TRUE(json::parse(out, value, error)) << error.text();
    EXPECT_EQ(value["k"].as_string(), text);
}
