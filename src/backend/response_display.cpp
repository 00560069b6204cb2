#include "backend/response_display.h"

#include "net/response_text.h"
#include "net/transfer.h"
#include "net/worker.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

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

}  // namespace

std::size_t eager_undecoded_limit = std::size_t{8} << 20;

QString utf16_up_to_nul(std::string_view text, bool release)
{
    if (const void* nul = std::memchr(text.data(), 0, text.size()))
        text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
    if (text.empty()) return {};
    // Never more characters than bytes; the part never written is never touched either.
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QChar* const begin = out.data();
    QChar* w = begin;
    constexpr std::size_t step = std::size_t{4} << 20;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = std::min(text.size(), i + step);
        if (j < text.size()) j = std::max(i + 1, safe_cut(text, j));
        w = decoder.appendToBuffer(w, QByteArrayView(text.data() + i, static_cast<qsizetype>(j - i)));
        if (release) release_pages(text.data(), j);
        i = j;
    }
    out.resize(w - begin);
    return out;
}

std::size_t display_budget() { return response_size_cap(); }

void prepare_undecoded_texts(ResponseDisplay& display, ByteBuffer& raw, bool release)
{
    std::string pretty;
    prettify_json(raw.view(), display.json, pretty, display_budget() / 2);
    const bool same = pretty == raw.view();
    display.raw_data = utf16_up_to_nul(raw.view(), release);
    if (release) raw.clear();
    display.raw_pretty_data = same ? display.raw_data : utf16_up_to_nul(pretty, true);
}

std::shared_ptr<const ResponseDisplay> prepare_response_display(Completion& completion)
{
    auto display = std::make_shared<ResponseDisplay>();
    Response& response = completion.response;
    response.has_escaped_unicode = false;
    response.show_escaped_unicode = false;
    ByteBuffer& body = completion.body;
    if (completion.status != RequestStatus::Success) {
        display->data = utf16_up_to_nul(body.view(), true);
        body.clear();
        return display;
    }

    ProcessedBody processed = process_body(body.view(), response.headers, display_budget());
    display->json = processed.json;
    // One text at a time, each given back as it is converted, to keep the peak low.
    const std::string_view text = processed.decoded ? std::string_view(processed.text) : body.view();
    const bool same = processed.pretty == text;
    if (!same) {
        display->pretty_data = utf16_up_to_nul(processed.pretty, true);
        std::string().swap(processed.pretty);
    }
    display->data = utf16_up_to_nul(text, true);
    if (same) display->pretty_data = display->data;
    if (!processed.decoded) {
        body.clear();
        return display;
    }
    std::string().swap(processed.text);
    response.has_escaped_unicode = true;
    auto raw = std::make_shared<ByteBuffer>(std::move(body));
    if (raw->size() <= eager_undecoded_limit)
        prepare_undecoded_texts(*display, *raw, true);
    else
        display->undecoded = std::move(raw);
    return display;
}

}  // namespace tarnwick
