// Is a response body text, and is it JSON: by the Content-Type header and by sniffing.
#include "net/response_text.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
// Builds a header list with one header, named in lower case, so each case below varies only the
// header value.
std::vector<ResponseHeader> content_type(std::string value) { return {{"content-type", std::move(value)}}; }
}  // namespace

// The cases show the lookup rules. The header name must match exactly, and only the first matching
// header is used. The value is cut at its first semicolon, blanks around it are trimmed (ASCII and
// Unicode ones) and the result is lower-cased. A header that is present but empty still counts as
// found, with an empty type. A trailing byte that does not form a whole character is kept rather
// than trimmed.
TEST(ResponseMediaType, TakesFirstContentTypeLowerCasedWithoutParameters)
{
    struct Case {
        std::vector<ResponseHeader> headers;
        bool found;
        std::string type;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{{"content-length", "3"}}, false, ""},
        {{{"content-type-x", "text/plain"}}, false, ""},
        {content_type("Application/JSON; charset=UTF-8"), true, "application/json"},
        {content_type(" \t text/HTML ;q=1"), true, "text/html"},
        {content_type("\xC2\xA0text/plain\xE3\x80\x80"), true, "text/plain"},  // NBSP, ideographic space
        {content_type("text/plain\xC2"), true, "text/plain\xC2"},            // a broken byte is no space
        {content_type(""), true, ""},
        {{{"content-type", "text/xml"}, {"content-type", "application/json"}}, true, "text/xml"},
    };
    // The expected type is printed on failure because the cases have no names of their own.
    for (const auto& c : cases) {
        const auto media = get_response_media_type(c.headers);
        EXPECT_EQ(media.found, c.found) << c.type;
        EXPECT_EQ(media.type, c.type);
    }
}

TEST(ResponseTextual, TextualMediaTypesNeedNoSniffing)
{
    // Eight bytes with zeros inside, built with an explicit length so the string does not end at
    // the first zero. Sniffing would call this binary, so every pass in the loop comes from the
    // media type alone.
    const std::string binary("\x89PNG\0\0\x01\x02", 8);
    for (const char* type : {"text/plain", "text/anything", "application/json", "text/json", "text/xml",
                             "application/xml", "application/x-www-form-urlencoded", "application/javascript",
                             "application/vnd.api+json", "image/svg+xml", "TEXT/CSV; charset=latin1"})
        EXPECT_TRUE(response_body_is_textual(get_response_media_type(content_type(type)), binary)) << type;

    // Any other media type falls back to sniffing the body.
    const auto png = get_response_media_type(content_type("image/png"));
    EXPECT_FALSE(response_body_is_textual(png, binary));
    EXPECT_TRUE(response_body_is_textual(png, "plain words"));
    // A type that only begins with "application/json" gets no textual treatment. It is sniffed
    // like any unknown type, so the binary body fails.
    EXPECT_FALSE(response_body_is_textual(get_response_media_type(content_type("application/jsonx")), binary));
}

TEST(ResponseTextual, SniffsTheFirst512Bytes)
{
    // A default media type, so every result in this test comes from sniffing alone.
    const ResponseMediaType none;
    // with(size, count, control) writes `control` at every size/count-th index, starting at 0. For
    // 100 and 5 that is indices 0, 20, 40, 60 and 80: exactly count bytes out of size.
    const auto with = [](std::size_t size, std::size_t count, char control) {
        std::string body(size, 'a');
        for (std::size_t i = 0; i < count; ++i) body[i * (size / count)] = control;
        return body;
    };
    struct Case {
        std::string body;
        bool textual;
    };
    // An empty body is not textual. Any zero byte within the first 512 makes a body binary. Other
    // control bytes make it binary once they reach one in twenty of the sniffed bytes: 4 of 100
    // passes, 5 of 100 fails.
    const Case cases[] = {
        {"", false},
        {"Hello, world\n", true},
        {std::string("ab\0cd", 5), false},
        {std::string(511, 'a') + std::string(1, '\0'), false},  // zero at the last sniffed byte
        {std::string(512, 'a') + std::string(1, '\0'), true},   // zero past the sniffed bytes
        {with(100, 5, '\x01'), false},                         // 20 x 5 = 100: not fewer than one in twenty
        {with(100, 4, '\x01'), true},
        {with(100, 5, '\x0B'), false},                         // vertical tab counts
        {with(100, 50, '\t'), true},                          // tab, line feed, form feed, CR do not
        {with(100, 50, '\n'), true},
        {with(100, 50, '\f'), true},
        {with(100, 50, '\r'), true},
        {with(100, 14, '\x7F'), true},                         // DEL and high bytes do not count
        {with(100, 14, '\xFF'), true},
        {std::string(512, 'a') + std::string(100, '\x01'), true},  // controls past 512 are not seen
        {"\x01", false},
    };
    // The size is printed instead of the body, because the bodies hold unprintable bytes.
    for (const auto& c : cases) EXPECT_EQ(response_body_is_textual(none, c.body), c.textual) << c.body.size();
}

// A type counts as JSON if it is application/json or text/json, in any case and with parameters,
// or if it ends in "+json". Near misses such as "json" or "application/json-seq" do not count.
// Only the Content-Type header is consulted, never Accept.
TEST(ResponsePrettyFormat, OnlyJsonMediaTypes)
{
    struct Case {
        std::vector<ResponseHeader> headers;
        bool json;
    };
    const Case cases[] = {
        {{}, false},
        {content_type("application/json"), true},
        {content_type("Text/JSON ; charset=utf-8"), true},
        {content_type("application/problem+json"), true},
        {content_type("+json"), true},
        {content_type("json"), false},
        {content_type("application/xml"), false},
        {content_type("application/javascript"), false},
        {content_type("application/json-seq"), false},
        {{{"accept", "application/json"}}, false},
    };
    // The failure note prints the first header's value, or "(none)" for the empty list, which has
    // no element to index.
    for (const auto& c : cases)
        EXPECT_EQ(detect_response_pretty_format(c.headers), c.json)
            << (c.headers.empty() ? std::string("(none)") : c.headers[0].value);
}
