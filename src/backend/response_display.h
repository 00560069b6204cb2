// The response texts converted for the UI once, off the UI thread, so reading a large body's
// roles costs the UI thread nothing but a reference, and switching views only swaps them.
#pragma once

#include "models/display_text.h"
#include "net/byte_buffer.h"
#include "store/records.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

namespace tarnwick {

struct Completion;

// What the tabs model shows in place of the response's texts once the display exists. Each
// whole-body text exists once: a pretty form equal to its source is the same string. The
// escaped view of a body that is all ASCII is held as bytes: its text is the body itself, and
// its pretty form takes a byte a character. The decoded view's texts are held as UTF-8 where
// that takes less than UTF-16, so that a view being prepared and the one shown meanwhile
// (with the body as received) stay within four times the body for escaped text.
struct ResponseDisplay {
    DisplayText data;
    DisplayText pretty_data;
    DisplayText raw_data;
    DisplayText raw_pretty_data;
    bool json = false;  // the media type is one of the JSON types
    // Which texts are held: data and pretty_data (the decoded view), raw_data and
    // raw_pretty_data (the escaped view). A large body with decoded escapes holds one view at a
    // time and keeps the body as received (`source`): the other view is prepared from it in the
    // background when it is asked for, and replaces the first.
    bool decoded_view = true;
    bool escaped_view = true;
    std::shared_ptr<const ByteBuffer> source;
};

// How a zero byte of a response is shown: a character that can be seen (and copied), where the
// zero itself would draw nothing, or end the text in much that reads it.
inline constexpr char16_t zero_byte_mark = u'\u2400';

// UTF-16 of the whole of `text` (as fromUtf8 gives it), each zero byte as zero_byte_mark. With
// `release`, the memory of the converted part is given back step by step: for a source freed
// right after.
QString utf16_for_display(std::string_view text, bool release = false);

// The most of a failed or cancelled transfer's bytes that is shown: their end, where the
// failure text is.
constexpr std::size_t shown_end_bytes = 10000;

// The text shown for a failed or cancelled transfer: its last `shown_end_bytes` bytes (from
// the start of a character), after "…" when something was left out. The whole of a body that
// reached the cap would be more than the UI's text layout takes.
QString end_for_display(std::string_view text);

// The bytes that the texts prepared for one response may take.
std::size_t display_budget();

// Bodies with decoded escapes up to this size get their escaped view prepared at once; larger
// ones when it is first shown. Settable for tests.
extern std::size_t eager_undecoded_limit;

// Called at the start of each preparation, on the thread that runs it (for tests: holds one
// up). Set it while no transfer runs.
extern void (*before_display_preparation)(const Completion&);

// On a thread other than the UI's: classifies, decodes and pretty-prints a finished transfer's
// body (a successful one only) and makes the display from it, setting the escape flags of
// completion.response. The body is consumed.
std::shared_ptr<const ResponseDisplay> prepare_response_display(Completion& completion);

// Fills the escaped view's texts (raw_data, raw_pretty_data) of `display` from the body as
// received. A body of ASCII only is kept and shown as it is; with `release`, the memory of any
// other is given back as it is converted.
void prepare_undecoded_texts(ResponseDisplay& display, std::shared_ptr<const ByteBuffer> raw, bool release);

// For a display that holds one view (one with a `source`): a display holding the other one.
std::shared_ptr<ResponseDisplay> prepare_other_view(const ResponseDisplay& from);

// On the UI thread, when the user asks for the escaped view (`show`) or back: true when the
// flag can change now. Otherwise (a large body whose display holds the other view) the view is
// prepared in the background, and the flag follows, with its roles announced, once it is ready
// (unless the user has switched back meanwhile).
bool escaped_view_ready(Request& request, bool show);

}  // namespace tarnwick
