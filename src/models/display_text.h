// A text for display held as UTF-16, as its bytes (one a character) when every character of it
// is ASCII, or as UTF-8 with a table of where every few hundred UTF-16 units start; the bytes
// are shared with whatever owns them. A large body that is plain ASCII is shown without a
// second copy at twice its size, and a text mostly of ASCII with some other characters takes
// little more than a byte a character. Positions and lengths count UTF-16 units in every form.
#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

// Whether `bytes` can be held as a UTF-8 display text: valid UTF-8 that does not start with a
// byte order mark (which a conversion would drop).
bool holds_as_utf8(std::string_view bytes);

class DisplayText {
public:
    enum class Form { Utf16, Ascii, Utf8 };

    DisplayText() = default;
    DisplayText(QString text) : utf16_(std::move(text)) {}  // NOLINT: a QString is a display text

    // `bytes` are all ASCII and stay valid as long as `owner` lives.
    static DisplayText ascii(std::shared_ptr<const void> owner, std::string_view bytes)
    {
        DisplayText text;
        text.form_ = Form::Ascii;
        text.owner_ = std::move(owner);
        text.bytes_ = bytes;
        return text;
    }
    // `bytes` pass holds_as_utf8 and stay valid as long as `owner` lives. Reads them once, for
    // the table of positions.
    static DisplayText utf8(std::shared_ptr<const void> owner, std::string_view bytes);

    Form form() const { return form_; }
    bool is_ascii() const { return form_ == Form::Ascii; }
    qsizetype size() const
    {
        switch (form_) {
        case Form::Ascii: return static_cast<qsizetype>(bytes_.size());
        case Form::Utf8: return static_cast<qsizetype>(positions_->units);
        case Form::Utf16: break;
        }
        return utf16_.size();
    }
    bool isEmpty() const { return size() == 0; }
    // The memory the characters take.
    std::size_t held_bytes() const { return form_ == Form::Utf16 ? static_cast<std::size_t>(utf16_.size()) * 2 : bytes_.size(); }
    // The bytes of a text held as UTF-8 (or as ASCII).
    std::string_view utf8() const { return bytes_; }

    // For a text not held as UTF-8: calls `f(units, size)` with the characters as `const char*`
    // or `const char16_t*`.
    template <class F>
    decltype(auto) visit(F&& f) const
    {
        if (form_ != Form::Utf16) return f(bytes_.data(), static_cast<qsizetype>(bytes_.size()));
        return f(reinterpret_cast<const char16_t*>(utf16_.constData()), utf16_.size());
    }

    // The whole text as a QString: shared when it is one, converted otherwise.
    QString toString() const;
    // `count` characters from `from` (both within the text).
    QString mid(qsizetype from, qsizetype count) const;
    // The offset of the first `c` (ASCII) in [from, from + window) (within the text), or -1.
    qsizetype index_of(char c, qsizetype from, qsizetype window) const;

    // Whether both hold the very same characters in memory (a cheap test of sameness).
    bool shares(const DisplayText& other) const
    {
        if (form_ != other.form_) return false;
        return form_ != Form::Utf16 ? bytes_.data() == other.bytes_.data() && bytes_.size() == other.bytes_.size()
                                    : utf16_.constData() == other.utf16_.constData() && utf16_.size() == other.utf16_.size();
    }
    friend bool operator==(const DisplayText& a, const DisplayText& b);

private:
    // Where the character holding unit k * stride starts (its byte offset times two, plus one
    // when that unit is the second half of a surrogate pair), for a text held as UTF-8.
    struct Positions {
        static constexpr std::int64_t stride = 512;
        std::int64_t units = 0;
        std::vector<std::int64_t> marks;
    };
    struct Place {
        std::size_t byte;    // start of a character
        std::int64_t unit;   // its first unit
    };
    // The character that holds unit `unit` (below size()) of a text held as UTF-8.
    Place place_of(std::int64_t unit) const;

    Form form_ = Form::Utf16;
    QString utf16_;
    std::shared_ptr<const void> owner_;
    std::string_view bytes_;
    std::shared_ptr<const Positions> positions_;
};

// A model whose text roles can be read as display texts, without the conversion to a QString
// that reading them through data() costs a text held as bytes.
class DisplayTextModel {
public:
    virtual ~DisplayTextModel() = default;
    virtual DisplayText display_text(const QModelIndex& index, int role) const = 0;
};

// The text of `role` at `index`: as the model holds it where it can tell, else through data().
inline DisplayText read_display_text(const QAbstractItemModel& model, const QModelIndex& index, int role)
{
    if (const auto* texts = dynamic_cast<const DisplayTextModel*>(&model)) return texts->display_text(index, role);
    return model.data(index, role).toString();
}

}  // namespace tarnwick
