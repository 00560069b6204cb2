// The texts prepared for display, straight into UTF-16 and in pieces, against the reference:
// the response processing over UTF-8 followed by the plain conversion of the whole, each zero
// byte shown as a mark.
#include "backend/response_display.h"
#include "net/response_text.h"
#include "net/worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tarnwick;

namespace {

// The four texts of one response as shown and the two flags that the reference path and the
// prepared path must agree on.
struct Shown {
    QString data, pretty, raw, raw_pretty;
    bool has_escaped_unicode = false;
    bool raw_as_bytes = false;  // the escaped view's texts are held as bytes
};

// The whole text as fromUtf8 gives it, each zero as the mark.
QString shown_text(const std::string& bytes)
{
    // The size is passed explicitly, so zero bytes inside the body stay in the string rather than
    // ending it, and the replace below can turn each one into the mark.
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    text.replace(QChar(0), QChar(zero_byte_mark));
    return text;
}

// Runs the text path over UTF-8 (processing, then the raw pretty text) and converts each of the
// four resulting byte strings whole. An empty content type leaves the headers unset, so the body
// is processed with no type at all.
Shown reference(const std::string& body, const std::string& content_type)
{
    Response response;
    response.data = body;
    if (!content_type.empty()) response.headers = {{"content-type", content_type}};
    process_response_body(response);
    // Called after processing, so the raw pretty text compared below is the one derived from the
    // processed response.
    ensure_raw_pretty_data(response);
    return {shown_text(response.data), shown_text(response.pretty_data), shown_text(response.raw_data),
            shown_text(response.raw_pretty_data), response.has_escaped_unicode};
}

// The path under test: the body goes into a successful Completion and prepare_response_display
// builds the display. When the display keeps a source, the other view is prepared at once and the
// raw texts come from it; otherwise they come from the display itself. The escape flag is read
// back from completion.response, so preparation must set it there.
Shown prepared(const std::string& body, const std::string& content_type)
{
    Completion completion;
    completion.status = RequestStatus::Success;
    EXPECT_TRUE(completion.body.append(body));
    if (!content_type.empty()) completion.response.headers = {{"content-type", content_type}};
    std::shared_ptr<const ResponseDisplay> display = prepare_response_display(completion);
    // Null when the display has no source, in which case its own raw texts are compared.
    const auto escaped = display->source ? prepare_other_view(*display) : nullptr;
    const ResponseDisplay& raw = escaped ? *escaped : *display;
    Shown shown{display->data.toString(), display->pretty_data.toString(), raw.raw_data.toString(), raw.raw_pretty_data.toString(),
                completion.response.has_escaped_unicode, raw.raw_data.is_ascii()};
    // The form of the raw pretty text is checked only when it holds something, since an empty text
    // shows no form.
    if (!raw.raw_pretty_data.isEmpty()) {
        EXPECT_EQ(raw.raw_pretty_data.is_ascii(), shown.raw_as_bytes);
    }
    if (escaped) {  // one view at a time: the other as the background preparation makes it
        EXPECT_TRUE(display->decoded_view && !display->escaped_view);
        EXPECT_TRUE(escaped->escaped_view && !escaped->decoded_view);
        // Switching the escaped view back must give the decoded texts again, equal to those of the
        // first display.
        const auto back = prepare_other_view(*escaped);
        EXPECT_TRUE(back->data == display->data && back->pretty_data == display->pretty_data);
    }
    return shown;
}

// Compares the prepared texts with the reference one by one, each failure tagged with the case
// name and the text concerned.
void expect_same(const std::string& body, const std::string& content_type, const std::string& name)
{
    const Shown want = reference(body, content_type), got = prepared(body, content_type);
    EXPECT_EQ(got.has_escaped_unicode, want.has_escaped_unicode) << name;
    EXPECT_TRUE(got.data == want.data) << name << ": data";
    EXPECT_TRUE(got.pretty == want.pretty) << name << ": pretty";
    EXPECT_TRUE(got.raw == want.raw) << name << ": raw";
    EXPECT_TRUE(got.raw_pretty == want.raw_pretty) << name << ": raw pretty";
    // A zero byte is shown as its mark, which is no ASCII.
    const bool ascii = std::all_of(body.begin(), body.end(), [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; });
    // The form is checked only where escapes exist. Then the escaped view must be held as bytes
    // exactly when every body byte is below 0x80 and none is zero.
    if (got.has_escaped_unicode) {
        EXPECT_EQ(got.raw_as_bytes, ascii) << name << ": the escaped view is held as bytes";
    }
}

// A body of records mixing escapes of every kind, raw UTF-8, bytes that are not UTF-8 and
// escaped quotes, about `bytes` long.
std::string mixed_body(std::size_t bytes, bool with_zero)
{
    // Twelve pieces, matching the `% 12` below, so every piece can be picked.
    const char* pieces[] = {R"(\u00e9)",  R"(\ud83d\ude00)", "\xc3\xa9", "\xff\xfe", R"(\\u00e9)", R"(\")",
                            R"(\u1F600)", R"(\U0001F600)",   "\xe4\xb8", "plain ",   R"(\ud83d)",  "\xf0\x9f\x98\x80"};
    std::string body = "[";
    // A fixed seed makes the body the same on every run and for both paths.
    std::uint64_t seed = 7;
    // The loop stops only once the size reaches `bytes`, so the body can pass it by one record
    // plus the closing record.
    while (body.size() < bytes) {
        body += R"({"t":")";
        for (int k = 0; k < 6; ++k) {
            // The state advances with wrapping 64-bit arithmetic. Its high bits (from bit 33 up)
            // pick the piece, so each record takes six pieces in a repeatable order.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            body += pieces[(seed >> 33) % 12];
        }
        body += R"(","n":[1, {}],"e":[]},)";
    }
    // The zero replaces whatever byte sits at the middle, which may fall inside a multi-byte piece
    // or an escape.
    if (with_zero) body[body.size() / 2] = '\0';
    // The final record follows the trailing comma of the last generated record and closes the
    // array.
    body += R"({"end":"\u00e9"}])";
    return body;
}

// The same records with nothing but ASCII: escapes, escaped quotes and plain text.
std::string ascii_body(std::size_t bytes)
{
    // Every byte of 0x80 or above is dropped. The backslash escapes, escaped quotes and plain text
    // survive, while raw multi-byte pieces vanish byte by byte.
    std::string body;
    for (const char c : mixed_body(bytes, false))
        if (static_cast<unsigned char>(c) < 0x80) body += c;
    return body;
}

// The memory of the texts a display holds besides `source`, each counted once.
std::size_t held_besides(const ResponseDisplay& display, const ByteBuffer& source)
{
    // A text whose UTF-8 points at the source's own bytes adds nothing. A text that shares storage
    // with one already counted is skipped, so shared strings count once.
    std::vector<const DisplayText*> counted;
    std::size_t bytes = 0;
    for (const DisplayText* text : {&display.data, &display.pretty_data, &display.raw_data, &display.raw_pretty_data}) {
        // Pointer identity, not content: only a text that starts at the very bytes of the source
        // counts as held there.
        const bool in_source = text->utf8().data() == source.view().data();
        if (in_source || std::any_of(counted.begin(), counted.end(), [&](const DisplayText* c) { return c->shares(*text); })) continue;
        counted.push_back(text);
        bytes += text->held_bytes();
    }
    return bytes;
}

}  // namespace

TEST(ResponseDisplay, SameTextsAsConvertingTheProcessedBody)
{
    struct Case {
        const char* name;
        std::string body;
        std::string content_type;
    };
    // Small bodies exercise single conversions, while the 9 MiB and 5 MiB bodies are large enough
    // to be converted in pieces. Zero bytes, text that is not UTF-8, and JSON that is not
    // pretty-printable each appear.
    const std::vector<Case> cases = {
        {"json with escapes", R"({"a":"\u00e9","b":["\u00e9"], "c": {}})", "application/json"},
        {"json already pretty", "{\n  \"a\": 1\n}", "application/json"},
        {"json cut off", R"({"a":"\u00e9\u00e9)", "application/json"},
        {"text with wide escapes", R"(\u1F600 and \u1F600 and \u00e9abc \ud83d)", "text/plain"},
        {"escaped zero in text", R"(\u00e9\u0000\u00e9 after)", "text/plain"},
        {"escaped zero in json", R"(["\u00e9\u0000\u00e9"])", "application/json"},
        {"zero byte in json", std::string("[\"a\0b\", \"\\u00e9\\u00e9\"]", 22), "application/json"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ""},
        {"not UTF-8", "caf\xe9 \xc3\x28 \xed\xa0\x80 \xf4\x90\x80\x80 ok", "text/plain"},
        {"white space around json", "\xc2\xa0 [1,2]\n\xe3\x80\x80", "application/json"},
        {"one byte", "x", "text/plain"},
        {"empty", "", "application/json"},
        {"mixed, small", mixed_body(20000, false), "application/json"},
        {"mixed, small, not json", mixed_body(20000, false), "text/plain"},
        {"mixed, in pieces", mixed_body(std::size_t{9} << 20, false), "application/json"},
        {"mixed, in pieces, not json", mixed_body(std::size_t{9} << 20, false), "text/plain"},
        {"mixed, with a zero byte", mixed_body(std::size_t{5} << 20, true), "application/json"},
        {"ascii, in pieces", ascii_body(std::size_t{9} << 20), "application/json"},
        {"ascii, in pieces, not json", ascii_body(std::size_t{9} << 20), "text/plain"},
        {"ascii, with a zero byte", ascii_body(30000).replace(15000, 1, 1, '\0'), "application/json"},
        {"ascii json already pretty", "[\n  \"\\u00e9\",\n  \"\\u00e9\"\n]", "application/json"},
        {"byte order mark first", "\xEF\xBB\xBF" R"(["\u00e9\u00e9"])", "application/json"},
        {"byte order mark after an escape", R"(["\u00e9)" "\xEF\xBB\xBF" R"(x\u00e9"])", "application/json"},
        {"wider as UTF-8", R"(["\u6771\u4eac\u90fd\u6e0b\u8c37\u533a"])", "application/json"},
        {"plain json", R"({"a":[1,2,{"b":"c d"}],"e":null})", "application/json"},
        {"plain json with a zero byte", std::string("[\"a\0b\", {\"c\": 1}]", 17), "application/json"},
        {"plain text with a zero byte", std::string("{\"a\": 1}\0 [2,3]", 15), "text/plain"},
        {"plain json not ASCII", R"({"name":"é" , "city":"東京"})", "application/json"},
    };
    // Every case goes through both paths with its own content type.
    for (const Case& c : cases) expect_same(c.body, c.content_type, c.name);

    // The escaped view of a large body waits for its first showing; it comes out the same.
    const std::size_t eager = eager_undecoded_limit;
    // With the limit at zero, any body counts as large, so the escaped view is prepared only when
    // asked for. The old value is put back right after.
    eager_undecoded_limit = 0;
    expect_same(mixed_body(30000, false), "application/json", "escaped view later");
    eager_undecoded_limit = eager;
}

TEST(ResponseDisplay, ConversionInStepsMatchesTheWholeConversion)
{
    // Random bytes, and a text whose multi-byte characters fall across every step boundary.
    std::string bytes(std::size_t{9} << 20, '\0');
    // The same wrapping generator as mixed_body. The bytes run from 1 to 255, so nothing is ever
    // marked and the plain whole conversion is a fair reference.
    std::uint64_t seed = 1;
    for (char& c : bytes) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        c = static_cast<char>(1 + (seed >> 33) % 255);  // no zero: the whole is converted
    }
    // The random bytes include sequences that are not UTF-8, so each invalid sequence must be
    // replaced exactly as fromUtf8 does across the whole text.
    EXPECT_TRUE(utf16_for_display(bytes) == QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    std::string text;
    while (text.size() < bytes.size()) text += "a\xf0\x9f\x98\x80\xe6\x9d\xb1\xc3\xa9\x80\x80\x80\x80";
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The repeated unit does not divide the step size evenly, so its multi-byte characters and
    // stray continuation bytes land on both sides of the boundaries.
    EXPECT_TRUE(utf16_for_display(text) == whole);
    EXPECT_TRUE(utf16_for_display(text, true) == whole) << "giving memory back as it goes changes nothing";
    // Each zero becomes the mark, so the six bytes give six characters.
    EXPECT_EQ(utf16_for_display(std::string("ab\0cd\0", 6)), QStringLiteral(u"ab\u2400cd\u2400"));
    // A byte order mark inside the text is a character, also where a step begins.
    const std::string marked = "\xEF\xBB\xBF" + std::string((std::size_t{4} << 20) - 3, 'a') + "\xEF\xBB\xBFz";
    // The text is 3 + (4 MiB − 3) bytes before the second mark, so that mark begins at byte
    // 4,194,304 exactly.
    EXPECT_TRUE(utf16_for_display(marked) == QString::fromUtf8(marked.data(), static_cast<qsizetype>(marked.size())));
}

// When the pretty text equals the received body, both roles hold one string, and preparation takes
// the body out of the completion.
TEST(ResponseDisplay, OneStringWhereTheFormsAreEqual)
{
    Completion completion;
    completion.status = RequestStatus::Success;
    ASSERT_TRUE(completion.body.append("{\n  \"a\": 1\n}"));
    completion.response.headers = {{"content-type", "application/json"}};
    const auto display = prepare_response_display(completion);
    EXPECT_TRUE(display->pretty_data.shares(display->data));
    EXPECT_TRUE(completion.body.empty()) << "the body is consumed";
}

TEST(ResponseDisplay, BodyTooLargeToProcessIsShownAsReceived)
{
    ::setenv("TARNWICK_RESPONSE_LIMIT", "4000", 1);
    Completion completion;
    completion.status = RequestStatus::Success;
    const std::string body = R"([")" + std::string(1000, 'x') + R"(\u00e9\u00e9"])";
    ASSERT_TRUE(completion.body.append(body));
    completion.response.headers = {{"content-type", "application/json"}};
    const auto display = prepare_response_display(completion);
    ::unsetenv("TARNWICK_RESPONSE_LIMIT");
    // No escape flag, the body unchanged with its escapes, and no pretty text: the body is shown
    // as received.
    EXPECT_FALSE(completion.response.has_escaped_unicode);
    EXPECT_EQ(display->data, QString::fromStdString(body));
    EXPECT_TRUE(display->pretty_data.isEmpty());
}

// A failed transfer shows the end of what arrived, where its failure text is: whole
// characters, a zero byte marked, and "…" where something was left out.
TEST(ResponseDisplay, FailedTransferShowsTheEnd)
{
    const std::string failure = "Request timed out";
    const std::size_t most = shown_end_bytes;
    const std::string e_acute = "\xc3\xa9";
    struct Case {
        const char* name;
        std::string received;
        QString shown;
    };
    // In "cut inside a character", received is 2 + (most − 1 − len) + len = most + 1 bytes. The
    // last `most` bytes would begin on the character's second byte, so that byte goes too and "…"
    // takes its place.
    const Case cases[] = {
        {"short", "partial" + failure, QString("partial") + QString::fromStdString(failure)},
        {"long", std::string(3 * most, 'a') + failure,
         QString(u'\u2026') + QString(static_cast<qsizetype>(most - failure.size()), 'a') + QString::fromStdString(failure)},
        {"cut inside a character", e_acute + std::string(most - 1 - failure.size(), 'b') + failure,
         QString(u'\u2026') + QString(static_cast<qsizetype>(most - 1 - failure.size()), 'b') + QString::fromStdString(failure)},
        {"zero byte", std::string("bin\0ary", 7) + failure, QStringLiteral(u"bin\u2400ary") + QString::fromStdString(failure)},
    };
    // The same end must come both from end_for_display and from preparing a completion whose
    // status is Error.
    for (const Case& c : cases) {
        EXPECT_EQ(end_for_display(c.received), c.shown) << c.name;
        Completion completion;
        completion.status = RequestStatus::Error;
        ASSERT_TRUE(completion.body.append(c.received));
        EXPECT_EQ(prepare_response_display(completion)->data, c.shown) << c.name;
    }
}

// A large body of escaped text holds one view at a time and the body as received; while the
// other view is prepared, the body, the view shown and the one being made together stay within
// four times the body.
TEST(ResponseDisplay, BothViewsOfEscapedTextStayWithinFourTimesTheBody)
{
    const std::size_t eager = eager_undecoded_limit;
    // Forces the escaped view to be prepared separately, so both views exist only as two displays.
    eager_undecoded_limit = 0;
    struct Case {
        const char* name;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"names and notes in several scripts",
         {R"(\u5c71\u7530\u592a\u90ce)", R"(\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432)",
          R"(\u00bfD\u00f3nde est\u00e1 la estaci\u00f3n? \u00a1Gracias!)"}},
        {"Cyrillic", {R"(\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! \u041a\u0430\u043a \u0434\u0435\u043b\u0430?)"}},
        {"Latin with accents", {R"(\u00c9lodie Le\u00efla, \u00bfD\u00f3nde est\u00e1 la estaci\u00f3n?)"}},
        {"CJK", {R"(\u3053\u3093\u306b\u3061\u306f\u4e16\u754c\u3001\u6771\u4eac\u90fd)"}},
    };
    for (const Case& c : cases) {
        std::string body = "[";
        // Records are added until the body reaches 200,000 bytes. The comma after the last record
        // is then replaced by the closing bracket.
        for (std::size_t i = 0; body.size() < 200000; ++i)
            body += R"({"id":)" + std::to_string(i) + R"(,"name":")" + c.texts[i % c.texts.size()] + R"(","note":")" +
                    c.texts[(i + 1) % c.texts.size()] + R"("},)";
        body.back() = ']';
        Completion completion;
        completion.status = RequestStatus::Success;
        ASSERT_TRUE(completion.body.append(body));
        completion.response.headers = {{"content-type", "application/json"}};
        const auto decoded = prepare_response_display(completion);
        // Both the kept source and the decoded view must be present for the escaped view to be
        // prepared from them.
        ASSERT_TRUE(decoded->source && decoded->decoded_view) << c.name;
        const auto escaped = prepare_other_view(*decoded);
        const ByteBuffer& source = *decoded->source;
        // The received body counts once. Only the texts each display holds beyond it are added.
        const std::size_t held = source.size() + held_besides(*decoded, source) + held_besides(*escaped, source);
        EXPECT_LE(held, 4 * body.size()) << c.name << ": " << static_cast<double>(held) / static_cast<double>(body.size())
                                         << " x the body";
    }
    // Restores the limit read at the start for the tests that follow.
    eager_undecoded_limit = eager;
}
