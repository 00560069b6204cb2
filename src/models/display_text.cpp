#include "models/display_text.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace tarnwick {
namespace {

constexpr std::uint64_t high_bits = 0x8080808080808080ull;

// The UTF-16 units that the characters starting in the eight bytes of `word` take: a
// continuation byte (10xxxxxx) takes none of its own, the lead byte of a four-byte sequence
// (11110xxx) two, any other byte one. The flags are added up byte by byte in one multiplication.
std::int64_t units_in(std::uint64_t word)
{
    if ((word & high_bits) == 0) return 8;
    const std::uint64_t continuation = (word & ~(word << 1) & high_bits) >> 7;
    const std::uint64_t four_byte_lead = (word & (word << 1) & (word << 2) & (word << 3) & high_bits) >> 7;
    constexpr std::uint64_t sum = 0x0101010101010101ull;
    return 8 - static_cast<std::int64_t>((continuation * sum) >> 56) + static_cast<std::int64_t>((four_byte_lead * sum) >> 56);
}

std::uint64_t load(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

bool is_lead(unsigned char b) { return (b & 0xC0) != 0x80; }
std::size_t sequence_length(unsigned char b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }
std::int64_t units_of(unsigned char b) { return b >= 0xF0 ? 2 : 1; }

// Valid UTF-8 as UTF-16, a byte order mark at its start kept as a character.
QString convert(std::string_view bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

bool holds_as_utf8(std::string_view bytes)
{
    return !bytes.starts_with("\xEF\xBB\xBF") && QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

DisplayText DisplayText::utf8(std::shared_ptr<const void> owner, std::string_view bytes)
{
    auto positions = std::make_shared<Positions>();
    positions->marks.reserve(bytes.size() / Positions::stride + 1);
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::int64_t unit = 0;  // units of the characters that start before `i`
    std::int64_t next = 0;  // the next unit that takes a mark
    // Marks the characters of s[i, end) that hold a marked unit; counts their units.
    const auto walk = [&](std::size_t i, std::size_t end) {
        for (; i < end; ++i) {
            if (!is_lead(s[i])) continue;
            const std::int64_t units = units_of(s[i]);
            while (next < unit + units) {
                positions->marks.push_back(static_cast<std::int64_t>(i) * 2 + (next - unit));
                next += Positions::stride;
            }
            unit += units;
        }
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::int64_t units = units_in(load(bytes.data() + i));
        if (unit + units <= next) unit += units;
        else walk(i, i + 8);
    }
    walk(i, n);
    positions->units = unit;

    DisplayText text;
    text.form_ = Form::Utf8;
    text.owner_ = std::move(owner);
    text.bytes_ = bytes;
    text.positions_ = std::move(positions);
    return text;
}

DisplayText::Place DisplayText::place_of(std::int64_t unit) const
{
    const std::int64_t mark = positions_->marks[static_cast<std::size_t>(unit / Positions::stride)];
    Place place{static_cast<std::size_t>(mark / 2), unit / Positions::stride * Positions::stride - mark % 2};
    const auto* s = reinterpret_cast<const unsigned char*>(bytes_.data());
    for (;;) {
        const std::int64_t units = units_of(s[place.byte]);
        if (place.unit + units > unit) return place;
        place.unit += units;
        place.byte += sequence_length(s[place.byte]);
    }
}

QString DisplayText::toString() const
{
    switch (form_) {
    case Form::Ascii: return QString::fromLatin1(bytes_.data(), static_cast<qsizetype>(bytes_.size()));
    case Form::Utf8: return convert(bytes_);
    case Form::Utf16: break;
    }
    return utf16_;
}

QString DisplayText::mid(qsizetype from, qsizetype count) const
{
    switch (form_) {
    case Form::Ascii: return QString::fromLatin1(bytes_.data() + from, count);
    case Form::Utf8: {
        if (count <= 0) return {};
        const Place first = place_of(from);
        const Place last = place_of(from + count - 1);
        const std::size_t end = last.byte + sequence_length(static_cast<unsigned char>(bytes_[last.byte]));
        // Both ends may fall inside a surrogate pair: the characters around them are converted whole.
        return convert(bytes_.substr(first.byte, end - first.byte)).sliced(from - first.unit, count);
    }
    case Form::Utf16: break;
    }
    return utf16_.mid(from, count);
}

qsizetype DisplayText::index_of(char c, qsizetype from, qsizetype window) const
{
    switch (form_) {
    case Form::Ascii: {
        const void* hit = std::memchr(bytes_.data() + from, c, static_cast<std::size_t>(window));
        return hit == nullptr ? -1 : static_cast<const char*>(hit) - (bytes_.data() + from);
    }
    case Form::Utf8: {
        if (window <= 0) return -1;
        Place place = place_of(from);
        const auto* s = reinterpret_cast<const unsigned char*>(bytes_.data());
        if (place.unit < from) {  // the second half of a pair is not `c`
            place.unit += 2;
            place.byte += 4;
        }
        for (; place.unit < from + window; place.byte += sequence_length(s[place.byte])) {
            if (s[place.byte] == static_cast<unsigned char>(c)) return place.unit - from;
            place.unit += units_of(s[place.byte]);
        }
        return -1;
    }
    case Form::Utf16: break;
    }
    return QStringView(utf16_).sliced(from, window).indexOf(QChar(c));
}

bool operator==(const DisplayText& a, const DisplayText& b)
{
    using Form = DisplayText::Form;
    if (a.form_ == b.form_) return a.form_ == Form::Utf16 ? a.utf16_ == b.utf16_ : a.bytes_ == b.bytes_;
    if (a.form_ == Form::Utf8 || b.form_ == Form::Utf8) return a.toString() == b.toString();
    const DisplayText& bytes = a.is_ascii() ? a : b;
    const DisplayText& units = a.is_ascii() ? b : a;
    return QLatin1StringView(bytes.bytes_.data(), static_cast<qsizetype>(bytes.bytes_.size())) == units.utf16_;
}

}  // namespace tarnwick
