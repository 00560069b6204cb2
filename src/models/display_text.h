// A text for display held either as UTF-16 or, when every character of it is ASCII, as its
// bytes (one a character), shared with whatever owns them. A large body that is plain ASCII
// is shown without a second copy at twice its size. Positions and lengths count characters
// either way, which are UTF-16 units.
#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace tarnwick {

class DisplayText {
public:
    DisplayText() = default;
    DisplayText(QString text) : utf16_(std::move(text)) {}  // NOLINT: a QString is a display text

    // `bytes` are all ASCII and stay valid as long as `owner` lives.
    static DisplayText ascii(std::shared_ptr<const void> owner, std::string_view bytes)
    {
        DisplayText text;
        text.owner_ = std::move(owner);
        text.ascii_ = bytes;
        return text;
    }

    bool is_ascii() const { return owner_ != nullptr; }
    qsizetype size() const { return is_ascii() ? static_cast<qsizetype>(ascii_.size()) : utf16_.size(); }
    bool isEmpty() const { return size() == 0; }

    // Calls `f(units, size)` with the characters as `const char*` or `const char16_t*`.
    template <class F>
    decltype(auto) visit(F&& f) const
    {
        if (is_ascii()) return f(ascii_.data(), static_cast<qsizetype>(ascii_.size()));
        return f(reinterpret_cast<const char16_t*>(utf16_.constData()), utf16_.size());
    }

    // The whole text as a QString: shared when it is one, converted otherwise.
    QString toString() const
    {
        return is_ascii() ? QString::fromLatin1(ascii_.data(), static_cast<qsizetype>(ascii_.size())) : utf16_;
    }
    // `count` characters from `from` (both within the text).
    QString mid(qsizetype from, qsizetype count) const
    {
        if (is_ascii()) return QString::fromLatin1(ascii_.data() + from, count);
        return utf16_.mid(from, count);
    }
    // The offset of the first `c` in [from, from + window) (within the text), or -1.
    qsizetype index_of(char c, qsizetype from, qsizetype window) const
    {
        if (!is_ascii()) return QStringView(utf16_).sliced(from, window).indexOf(QChar(c));
        const void* hit = std::memchr(ascii_.data() + from, c, static_cast<std::size_t>(window));
        return hit == nullptr ? -1 : static_cast<const char*>(hit) - (ascii_.data() + from);
    }

    // Whether both hold the very same characters in memory (a cheap test of sameness).
    bool shares(const DisplayText& other) const
    {
        if (is_ascii() != other.is_ascii()) return false;
        return is_ascii() ? ascii_.data() == other.ascii_.data() && ascii_.size() == other.ascii_.size()
                          : utf16_.constData() == other.utf16_.constData() && utf16_.size() == other.utf16_.size();
    }
    friend bool operator==(const DisplayText& a, const DisplayText& b)
    {
        if (a.is_ascii() && b.is_ascii()) return a.ascii_ == b.ascii_;
        if (!a.is_ascii() && !b.is_ascii()) return a.utf16_ == b.utf16_;
        const DisplayText& bytes = a.is_ascii() ? a : b;
        const DisplayText& units = a.is_ascii() ? b : a;
        return QLatin1StringView(bytes.ascii_.data(), static_cast<qsizetype>(bytes.ascii_.size())) == units.utf16_;
    }

private:
    QString utf16_;
    std::shared_ptr<const void> owner_;
    std::string_view ascii_;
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
