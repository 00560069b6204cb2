#include "backend/response_display.h"

#include "net/response_text.h"
#include "net/transfer.h"
#include "net/worker.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

namespace tarnwick {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A place at or shortly before `j` where no UTF-8 sequence is cut in two: before a byte that
// is not a continuation byte, or after three continuation bytes (no sequence is longer than
// four bytes).
std::size_t safe_cut(std::string_view s, std::size_t j)
{
    for (std::size_t k = j; k + 4 > j && k > 0; --k)
        if (!is_continuation(s[k])) return k;
    return j;
}

bool has_nul(std::string_view text) { return !text.empty() && std::memchr(text.data(), 0, text.size()) != nullptr; }

}  // namespace

std::size_t eager_undecoded_limit = std::size_t{8} << 20;

void (*before_display_preparation)(const Completion&) = nullptr;

QString end_for_display(std::string_view text)
{
    std::size_t from = text.size() > shown_end_bytes ? text.size() - shown_end_bytes : 0;
    while (from < text.size() && from > 0 && is_continuation(text[from])) ++from;
    if (from == 0) return utf16_for_display(text);
    return QStringLiteral("\u2026") + utf16_for_display(text.substr(from));
}

QString utf16_for_display(std::string_view text, bool release)
{
    if (text.empty()) return {};
    const bool zero = has_nul(text);  // looked for first: with `release` the bytes go as they are read
    // Never more characters than bytes; the part never written is never touched either.
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    advise_huge_pages(out.constData(), text.size() * sizeof(QChar));
    // A stateless decoder drops a byte order mark at the start of each step: only the text's
    // own first one goes, as in a conversion of the whole.
    QStringDecoder first(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QStringDecoder rest(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QChar* const begin = out.data();
    QChar* w = begin;
    constexpr std::size_t step = std::size_t{4} << 20;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = std::min(text.size(), i + step);
        if (j < text.size()) j = std::max(i + 1, safe_cut(text, j));
        w = (i == 0 ? first : rest).appendToBuffer(w, QByteArrayView(text.data() + i, static_cast<qsizetype>(j - i)));
        if (release) release_pages(text.data(), j);
        i = j;
    }
    out.resize(w - begin);
    if (zero) std::replace(begin, w, QChar(0), QChar(zero_byte_mark));
    return out;
}

std::size_t display_budget() { return response_size_cap(); }

namespace {

// A QString as the target of the UTF-16 decoder and pretty-printer.
class QStringSink final : public Utf16Sink {
public:
    explicit QStringSink(QString& text) : text_(text) {}
    void clear() override { text_ = QString(); }
    void reserve(std::size_t units) override
    {
        text_.reserve(static_cast<qsizetype>(units));
        advise_huge_pages(text_.constData(), units * sizeof(QChar));
    }
    std::size_t size() const override { return static_cast<std::size_t>(text_.size()); }
    void append(const char16_t* units, std::size_t n) override
    {
        text_.append(reinterpret_cast<const QChar*>(units), static_cast<qsizetype>(n));
    }

private:
    QString& text_;
};

std::u16string_view view(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())};
}

// Whether every byte is ASCII, eight at a time.
bool is_ascii(std::string_view bytes)
{
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        high |= word;
    }
    for (; i < bytes.size(); ++i) high |= static_cast<unsigned char>(bytes[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// The most characters a pretty form of a text of `size` characters may have.
std::size_t pretty_most(std::size_t size) { return display_budget() / 2 - std::min(display_budget() / 2, size); }

// The pretty form of `text`, unless it is the text itself.
void prettify_into(const QString& text, bool json, QString& pretty)
{
    QStringSink sink(pretty);
    if (!prettify_json_utf16(view(text), json, sink, pretty_most(static_cast<std::size_t>(text.size())))) pretty = QString();
    if (pretty == text) pretty = text;  // one string for both
}

}  // namespace

namespace {

// A decoded text or its pretty form as UTF-8, when it is UTF-8 (with no byte order mark first,
// which a conversion drops, and no zero byte, which is shown marked) and takes less so than as
// UTF-16.
std::optional<DisplayText> as_utf8(std::shared_ptr<const void> owner, std::string_view bytes)
{
    if (has_nul(bytes) || !holds_as_utf8(bytes)) return std::nullopt;
    DisplayText text = DisplayText::utf8(std::move(owner), bytes);
    if (text.held_bytes() > 2 * static_cast<std::size_t>(text.size())) return std::nullopt;
    return text;
}

// The text in the form that takes less memory: as_utf8, else UTF-16 (converted as every text
// the UI receives), giving the bytes back as they are converted.
DisplayText compact_text(std::optional<DisplayText> utf8, std::string_view bytes)
{
    return utf8 ? *std::move(utf8) : DisplayText(utf16_for_display(bytes, true));
}

// The decoded view of `body`, decoded and pretty-printed over UTF-8 (as the body arrived), each
// text held as compactly as it can be; false (and the display untouched) when the body has no
// escapes to decode.
bool prepare_decoded_texts(ResponseDisplay& display, std::string_view body)
{
    // A large body is decoded by a few threads at once.
    const bool large = body.size() >= (std::size_t{4} << 20);
    const unsigned parts = large ? std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u) : 1;
    const std::shared_ptr<char[]> decoded(new char[std::max<std::size_t>(body.size(), 1)]);
    advise_huge_pages(decoded.get(), body.size());
    const std::size_t size = decode_escaped_unicode_in_parts(body, display.json, decoded.get(), parts);
    if (size == SIZE_MAX) return false;
    const std::string_view text(decoded.get(), size);
    // Whether the text is held as UTF-8 is found while its pretty form is made (both only read
    // it), on a thread of its own where one can be had.
    const auto policy = large ? std::launch::async | std::launch::deferred : std::launch::deferred;
    auto data = std::async(policy, [&] { return as_utf8(decoded, text); });
    // The cap on the pretty form counts its bytes.
    auto pretty = std::make_shared<std::string>();
    const bool prettified = prettify_json(text, display.json, *pretty, pretty_most(size));
    const bool same = prettified && *pretty == text;  // one text for both
    if (prettified && !same) display.pretty_data = compact_text(as_utf8(pretty, *pretty), *pretty);
    pretty.reset();
    display.data = compact_text(data.get(), text);
    if (same) display.pretty_data = display.data;
    return true;
}

}  // namespace

namespace {

// A body's text as received and its pretty form. A body of ASCII only (with no zero byte, which
// is shown marked) is kept and shown as it is, its pretty form taking a byte a character; with
// `release`, the memory of any other is given back as it is converted.
std::pair<DisplayText, DisplayText> texts_as_received(std::shared_ptr<const ByteBuffer> raw, bool json, bool release)
{
    const std::string_view bytes = raw->view();
    if (!is_ascii(bytes) || has_nul(bytes)) {
        QString text = utf16_for_display(bytes, release), pretty;
        prettify_into(text, json, pretty);
        return {std::move(text), std::move(pretty)};
    }
    auto pretty = std::make_shared<std::string>();
    if (!prettify_json(bytes, json, *pretty, pretty_most(bytes.size()))) pretty.reset();
    DisplayText text = DisplayText::ascii(raw, bytes);
    if (!pretty || *pretty == bytes) return {text, pretty ? text : DisplayText()};
    return {text, DisplayText::ascii(pretty, *pretty)};
}

}  // namespace

void prepare_undecoded_texts(ResponseDisplay& display, std::shared_ptr<const ByteBuffer> raw, bool release)
{
    std::tie(display.raw_data, display.raw_pretty_data) = texts_as_received(std::move(raw), display.json, release);
}

std::shared_ptr<ResponseDisplay> prepare_other_view(const ResponseDisplay& from)
{
    auto ready = std::make_shared<ResponseDisplay>();
    ready->json = from.json;
    ready->source = from.source;
    ready->decoded_view = !from.decoded_view;
    ready->escaped_view = !ready->decoded_view;
    if (ready->escaped_view)
        prepare_undecoded_texts(*ready, from.source, false);
    else
        prepare_decoded_texts(*ready, from.source->view());
    return ready;
}

std::shared_ptr<const ResponseDisplay> prepare_response_display(Completion& completion)
{
    if (before_display_preparation != nullptr) before_display_preparation(completion);
    auto display = std::make_shared<ResponseDisplay>();
    Response& response = completion.response;
    response.has_escaped_unicode = false;
    response.show_escaped_unicode = false;
    ByteBuffer& body = completion.body;
    if (completion.status != RequestStatus::Success) {
        display->data = end_for_display(body.view());
        body.clear();
        return display;
    }

    const ResponseMediaType media = get_response_media_type(response.headers);
    const bool json = display->json = is_json_media_type(media);
    // Shown, the body takes two bytes a character, and its pretty form at least as much again:
    // a body whose texts could not fit is shown as it is.
    const bool process = body.size() <= display_budget() / 4;
    const bool decoded =
        process && body.size() > 1 && response_body_is_textual(media, body.view()) && prepare_decoded_texts(*display, body.view());
    if (!decoded) {
        if (process) {  // the texts as the escaped view of a body has them
            std::tie(display->data, display->pretty_data) =
                texts_as_received(std::make_shared<const ByteBuffer>(std::move(body)), json, true);
            return display;
        }
        display->data = utf16_for_display(body.view(), true);
        body.clear();
        return display;
    }

    response.has_escaped_unicode = true;
    if (body.size() <= eager_undecoded_limit) {
        prepare_undecoded_texts(*display, std::make_shared<const ByteBuffer>(std::move(body)), true);
    } else {
        // One view at a time, the other prepared from the body when it is asked for.
        display->escaped_view = false;
        display->source = std::make_shared<const ByteBuffer>(std::move(body));
    }
    return display;
}

}  // namespace tarnwick
