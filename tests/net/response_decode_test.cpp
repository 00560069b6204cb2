// Decoding of escaped Unicode in response bodies, for JSON and for other text.
#include "net/response_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>

using namespace tarnwick;

namespace {

// Expected outputs are built from these named byte sequences, so each case reads as plain text
// joined with named characters.
const std::string e_acute = "\xC3\xA9";
const std::string grinning = "\xF0\x9F\x98\x80";  // U+1F600
const std::string replacement = "\xEF\xBF\xBD";   // U+FFFD
const std::string ordinal = "\xE7\xAC\xAC";       // U+7B2C

// The output starts filled with a marker. When decoding is refused, the marker must survive, which
// checks that a refused body leaves the caller's string alone. nullopt then stands for "not
// decoded".
std::optional<std::string> decode(std::string_view body, bool json)
{
    std::string out = "untouched";
    if (!decode_escaped_unicode_text(body, json, out)) {
        EXPECT_EQ(out, "untouched");
        return std::nullopt;
    }
    return out;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s)
{
    // The lead byte fixes the sequence length. The lead bytes 0xC0, 0xC1 and anything above 0xF4
    // are rejected at once, because they can only begin overlong or out-of-range forms.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t v = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Each comma expression sets both the length and the payload bits that the lead byte
        // contributes.
        if (c >= 0xC2 && c <= 0xDF) len = 2, v = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, v = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, v = c & 0x07;
        else return false;
        // A sequence cut short by the end of the string is invalid.
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            // Every byte after the lead must have the bit pattern 10xxxxxx.
            if ((d & 0xC0) != 0x80) return false;
            v = v << 6 | (d & 0x3F);
        }
        // Two-byte overlongs are already excluded by the 0xC2 lower bound, so only three- and
        // four-byte overlongs are tested here. For example, E0 80 80 gives v = 0, which is below
        // 0x800 and fails.
        if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> decoded;  // nullopt: the body is left as it is
};

// Besides equality, every decoded result must be strict UTF-8, so decoding must never emit
// surrogates or broken sequences, even where no exact output is listed.
void check(const std::vector<Case>& cases, bool json)
{
    for (const auto& c : cases) {
        const auto got = decode(c.body, json);
        EXPECT_EQ(got, c.decoded) << c.name;
        if (got) {
            EXPECT_TRUE(valid_utf8(*got)) << c.name;
        }
    }
}

}  // namespace

// A body is decoded only if it has at least two escapes and at least one of them is non-ASCII.
// Invalid escapes must also be fewer than valid ones: two invalid against two valid refuses, one
// against two decodes. A backslash that follows an odd run of backslashes is literal. Escapes that
// cannot decode are copied as written.
TEST(DecodeEscapedUnicode, WhenABodyQualifies)
{
    // In the even-run case, the four backslashes pair off and stay as written, so the fifth
    // backslash starts a real escape.
    check({
              {"two non-ASCII escapes", R"(\u00e9 and \u00E9)", e_acute + " and " + e_acute},
              {"one escape is not enough", R"(only \u00e9 here)", std::nullopt},
              {"one non-ASCII among ASCII escapes is enough", R"(\u00e9 and \u0041)", e_acute + " and A"},
              {"ASCII escapes only", R"(\u0041\u0042)", std::nullopt},
              {"no escapes", "plain", std::nullopt},
              {"an odd run before the backslash escapes it", R"(\\u00e9 \\u00e9)", std::nullopt},
              {"an even run does not", R"(\\\\\u00e9 \\\\\u00e9)", R"(\\\\)" + e_acute + R"( \\\\)" + e_acute},
              {"invalid ones must be fewer than valid ones", R"(\uZZ \uXYZW \u00e9 \u00e9)", std::nullopt},
              {"invalid escapes stay", R"(\uZZ \u00e9 \u00e9)", R"(\uZZ )" + e_acute + " " + e_acute},
              {"escape cut at the end stays", R"(\u00e9\u00e9\u12)", e_acute + e_acute + R"(\u12)"},
              {"bare escape at the end stays", R"(\u00e9\u00e9\u)", e_acute + e_acute + R"(\u)"},
              {"text around is kept byte for byte", "\xE6\x97\xA5 " R"(\u00e9\u00e9)" " \xF0\x9F\x8E\x89",
               "\xE6\x97\xA5 " + e_acute + e_acute + " \xF0\x9F\x8E\x89"},
              {"surrogate pair", R"(\ud83d\ude00\uD83D\uDE00)", grinning + grinning},
          },
          false);
    // JSON mode applies the same rule for when a body qualifies. Here the escaped backslashes
    // leave no real escape at all.
    check({
              {"two non-ASCII escapes", R"({"a":"\u00e9","b":"\u00e9"})", R"({"a":")" + e_acute + R"(","b":")" + e_acute + R"("})"},
              {"escaped backslashes", R"(["\\u00e9","\\u00e9"])", std::nullopt},
              {"pair", R"(["\ud83d\ude00\ud83d\ude00"])", "[\"" + grinning + grinning + "\"]"},
          },
          true);
}

TEST(DecodeEscapedUnicode, OtherTextKeepsWideEscapesAndReplacesLoneSurrogates)
{
    check({
              {"five digits", R"(\u1F600 \u1F600)", grinning + " " + grinning},
              {"six digits", R"(\u10FFFF\u00e9)", "\xF4\x8F\xBF\xBF" + e_acute},
              {"six digits below U+10000 take four", R"(\u00e9abc \u00e9)", e_acute + "abc " + e_acute},
              {"six digits above U+10FFFF take four", R"(\u110000\u00e9)", "\xE1\x84\x80" "00" + e_acute},
              {"eight-digit form", R"(\U0001F600\U000000e9)", grinning + e_acute},
              {"eight digits above U+10FFFF are invalid", R"(\U00110000 \u00e9\u00e9)",
               R"(\U00110000 )" + e_acute + e_acute},
              {"lone high surrogate", R"(\ud83d x \u00e9)", replacement + " x " + e_acute},
              {"reversed pair", R"(\ude00\ud83d)", replacement + replacement},
              {"low written in the eight-digit form does not pair", R"(\ud83d\U0000de00)", replacement + replacement},
              {"surrogate in the eight-digit form", R"(\U0000D83D\u00e9)", replacement + e_acute},
              {"quote and controls decode", R"(\u0022\u0000\u00e9)", std::string("\"\0", 2) + e_acute},
          },
          false);
}

TEST(DecodeEscapedUnicode, JsonStaysTheSameJson)
{
    check({
              {"four digits only", R"(["\u7b2c0","\u00e9"])", "[\"" + ordinal + "0\",\"" + e_acute + "\"]"},
              {"no five-digit form", R"(["\u1F600","\u00e9"])", "[\"\xE1\xBD\xA0" "0\",\"" + e_acute + "\"]"},
              {"quote, backslash and controls stay", R"(["\u0022\u005C\u000a\u001f\u0000","\u00e9\u00e9"])",
               R"(["\u0022\u005C\u000a\u001f\u0000",")" + e_acute + e_acute + "\"]"},
              {"U+0020 and DEL decode", R"(["\u0020\u007f","\u00e9"])", "[\" \x7F\",\"" + e_acute + "\"]"},
              {"lone high surrogate becomes U+FFFD", R"(["\ud83d","\u00e9\u00e9"])",
               "[\"" + replacement + "\",\"" + e_acute + e_acute + "\"]"},
              {"lone low surrogate becomes U+FFFD", R"(["x\udc00y","\u00e9\u00e9"])",
               "[\"x" + replacement + "y\",\"" + e_acute + e_acute + "\"]"},
              {"pair beside a lone high", R"(["\ud83d\ud83d\ude00"])", "[\"" + replacement + grinning + "\"]"},
              {"pair then a digit", R"(["\ud83d\ude001","\u00e9"])", "[\"" + grinning + "1\",\"" + e_acute + "\"]"},
              {"escapes that stay are ASCII: no decoding", R"(["\u005c","\u0022"])", std::nullopt},
              {"only kept escapes besides one decodable", R"(["\u0022\u00e9"])", "[\"\\u0022" + e_acute + "\"]"},
              {"eight-digit form keeps the JSON too", R"(["\U0001F600\U00000022\u00e9"])",
               "[\"" + grinning + R"(\U00000022)" + e_acute + "\"]"},
          },
          true);
}

// The run has an even length, so every backslash pairs with its neighbour and the first "u00e9" is
// plain text. The run must come out byte for byte.
TEST(DecodeEscapedUnicode, HugeBackslashRunsAreScannedOnce)
{
    // 200,000 backslashes: the last one is escaped itself, so only the later escapes count.
    const std::string run(200000, '\\');
    const std::string body = run + R"(u00e9 \u00e9\u00e9)";
    const auto got = decode(body, false);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, run + "u00e9 " + e_acute + e_acute);
    // In JSON mode the same even run leaves no escape at all, so the body does not qualify.
    EXPECT_FALSE(decode(std::string(300000, '\\') + "u00e9", true));
}

TEST(DecodeEscapedUnicode, RandomTextStaysValidUtf8AndJsonKeepsItsStructure)
{
    // Bodies glued from pieces that provoke the escape rules; all valid UTF-8.
    const std::vector<std::string> pieces = {
        R"(\u)", R"(\U)", "\\", "\\\\", "d83d", "de00", "DBFF", "dc00", "00e9", "0022", "005c", "001f", "0000",
        "1F600", "10FFFF", "110000", "0001F600", "0000D800", "7b2c", "g", "\"", " ", e_acute, grinning, ordinal,
        R"(\u00e9)", R"(\ud83d)", R"(\ude00)", R"(\u0022)", R"(\U0001F600)"};
    // A fixed seed rebuilds the same 3000 bodies on every run, so the body printed with a failure
    // reproduces it.
    std::mt19937 random(12345);
    const auto count = [](std::string_view s, char c) { return std::count(s.begin(), s.end(), c); };
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string body;
        // random() % 30 gives 0 to 29, so each body glues together 2 to 31 pieces.
        const int n = 2 + static_cast<int>(random() % 30);
        for (int k = 0; k < n; ++k) body += pieces[random() % pieces.size()];
        for (bool json : {false, true}) {
            std::string out;
            // Bodies that do not qualify are skipped; only decoded outputs are checked.
            if (!decode_escaped_unicode_text(body, json, out)) continue;
            ++decoded;
            ASSERT_TRUE(valid_utf8(out)) << body;
            // Decoding never grows a body. Each escape takes at least six bytes and becomes at
            // most four, a surrogate pair takes twelve and becomes four, and U+FFFD takes three.
            ASSERT_LE(out.size(), body.size());
            if (json) {
                // No quote, backslash or control byte appears that was not there before.
                ASSERT_EQ(count(out, '"'), count(body, '"')) << body;
                ASSERT_LE(count(out, '\\'), count(body, '\\')) << body;
                // The c >= 0 test keeps bytes of multi-byte characters out of the control check on
                // platforms where char is signed.
                ASSERT_TRUE(std::none_of(out.begin(), out.end(), [](char c) { return c >= 0 && c < 0x20; })) << body;
            }
        }
    }
    // This guards against pieces that rarely qualify, which would let the loop above pass without
    // checking anything.
    EXPECT_GT(decoded, 500);  // the pieces do exercise decoding
}

// On success, the original body moves to raw_data and has_escaped_unicode is set. On refusal, data
// is unchanged and raw_data stays empty.
TEST(DecodeEscapedUnicode, ResponseKeepsTheBodyAsReceived)
{
    Response response;
    response.data = R"({"a":"\u00e9","b":"\u00e9"})";
    EXPECT_TRUE(decode_escaped_unicode(response, true));
    EXPECT_TRUE(response.has_escaped_unicode);
    EXPECT_EQ(response.raw_data, R"({"a":"\u00e9","b":"\u00e9"})");
    EXPECT_EQ(response.data, R"({"a":")" + e_acute + R"(","b":")" + e_acute + R"("})");

    Response plain;
    plain.data = R"(\u0041\u0042)";
    EXPECT_FALSE(decode_escaped_unicode(plain, false));
    EXPECT_FALSE(plain.has_escaped_unicode);
    EXPECT_EQ(plain.data, R"(\u0041\u0042)");
    EXPECT_TRUE(plain.raw_data.empty());
}
