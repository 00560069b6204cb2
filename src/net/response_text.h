// Preparing a finished response body for display: is it text, decoding of escaped Unicode
// ("\u00e9", "\U0001F600") and pretty-printing of JSON. Pure functions over the records; the
// worker runs them once per successful transfer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace tarnwick {

struct ResponseMediaType {
    std::string type;  // lower case, without parameters, trimmed
    bool found = false;  // a Content-Type header exists
};

// The media type of the first "content-type" header.
ResponseMediaType get_response_media_type(const std::vector<ResponseHeader>& headers);

// Whether the body is text: by a textual media type, otherwise by sniffing its first 512 bytes.
bool response_body_is_textual(const ResponseMediaType& media, std::string_view body);

// Whether a media type is one of the JSON types that are pretty-printed.
bool is_json_media_type(const ResponseMediaType& media);
// The same, read from the response headers.
bool detect_response_pretty_format(const std::vector<ResponseHeader>& headers);

// Decodes the escaped Unicode of `body` into `out` when the body uses escapes for non-ASCII
// text (at least one non-ASCII escape, at least two valid escapes, more valid than invalid
// ones). Returns whether at least one escape was decoded; `out` is written only then.
// With `json` set the result stays JSON of the same structure: "\u" takes exactly four digits,
// and escapes of '"', '\' and controls below U+0020 stay as written (in the "\U" form too).
// Otherwise "\u" also takes five or six digits for a value from U+10000 to U+10FFFF. An
// unpaired surrogate becomes U+FFFD in both. Both passes are linear.
bool decode_escaped_unicode_text(std::string_view body, bool json, std::string& out);

// A growable UTF-16 text of the caller's (the UI's string type), for the forms below that write
// the texts for display directly, without a UTF-8 copy on the way.
class Utf16Sink {
public:
    virtual ~Utf16Sink() = default;
    virtual void clear() = 0;
    virtual void reserve(std::size_t units) = 0;
    virtual std::size_t size() const = 0;
    virtual void append(const char16_t* units, std::size_t n) = 0;
};

// decode_escaped_unicode_text, writing the decoded text into `out`, which has room for
// body.size() bytes, with `parts` threads sharing the work. Returns the bytes written, or
// SIZE_MAX when nothing was decoded (`out` then holds nothing of use).
std::size_t decode_escaped_unicode_in_parts(std::string_view body, bool json, char* out, unsigned parts);

// prettify_json over a UTF-16 text, into `out`; the same result as over the UTF-8 form.
bool prettify_json_utf16(std::u16string_view text, bool json, Utf16Sink& out, std::size_t most = SIZE_MAX);

// Decodes `response.data` in place. When something was decoded: `raw_data` holds the body as
// received, `data` the decoded text and `has_escaped_unicode` is set. Returns that flag.
bool decode_escaped_unicode(Response& response, bool json);

// Pretty-prints `text` as JSON (two spaces a level) into `out`. When `json` is false or the
// text is only white space, `out` is left alone and the result is false. Otherwise `out` is
// replaced: by the pretty text (result true), or by nothing when the text ends inside a string,
// leaves a bracket open, or its pretty form would pass 8 times its size plus 1 MiB, or `most`.
bool prettify_json(std::string_view text, bool json, std::string& out, std::size_t most = SIZE_MAX);

// The processing of a successful response: clears both escaped-Unicode flags, decodes a
// textual body longer than 1 byte, and pretty-prints `data` for a JSON media type. Texts that
// do not apply end up empty. The pretty form of the undecoded text is left for the moment
// it is first shown (ensure_raw_pretty_data): most responses are never shown undecoded, and a
// large one would otherwise hold a fifth text for nothing.
void process_response_body(Response& response);

// For showing the undecoded text: computes `raw_pretty_data` when escapes were decoded, it is
// still empty and `raw_data` is not.
void ensure_raw_pretty_data(Response& response);

}  // namespace tarnwick
