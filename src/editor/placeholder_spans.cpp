#include "editor/placeholder_spans.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace tarnwick {
namespace {

std::u16string_view units(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Appends the places in [from, to) where `c` twice starts.
void find_doubles(QStringView text, QChar c, std::size_t from, std::size_t to, std::vector<std::size_t>& out)
{
    const auto size = static_cast<std::size_t>(text.size());
    to = std::min(to, size == 0 ? 0 : size - 1);
    for (qsizetype i = text.indexOf(c, static_cast<qsizetype>(from)); i >= 0 && static_cast<std::size_t>(i) < to;
         i = text.indexOf(c, i + 1))
        if (text[i + 1] == c) out.push_back(static_cast<std::size_t>(i));
}

std::size_t first_at_or_after(const std::vector<std::size_t>& places, std::size_t position)
{
    const auto found = std::lower_bound(places.begin(), places.end(), position);
    return found == places.end() ? std::u16string_view::npos : *found;
}

// The places of `c` twice after an edit: those the change touched are found again, those after
// it move by the change in length.
void follow_edit(std::vector<std::size_t>& places, QChar c, QStringView text, std::size_t position, std::size_t removed,
                 std::size_t added)
{
    // A pair that starts just before the change ends inside it.
    const std::size_t from = position > 0 ? position - 1 : 0;
    const auto first = std::lower_bound(places.begin(), places.end(), from);
    const auto last = std::lower_bound(first, places.end(), position + removed);
    for (auto it = last; it != places.end(); ++it) *it = *it - removed + added;
    std::vector<std::size_t> fresh;
    find_doubles(text, c, from, position + added, fresh);
    const auto at = places.erase(first, last);
    places.insert(at, fresh.begin(), fresh.end());
}

}  // namespace

void PlaceholderSpans::reset(QStringView text)
{
    opens_.clear();
    closes_.clear();
    pairs_.clear();
    const auto size = static_cast<std::size_t>(text.size());
    find_doubles(text, u'{', 0, size, opens_);
    find_doubles(text, u'}', 0, size, closes_);
    pairs_.reserve(std::min(opens_.size(), closes_.size()));
    // The scan only moves forward, so the next "{{" and "}}" are looked for from the last ones.
    std::size_t open = 0;
    std::size_t close = 0;
    const auto next = [](const std::vector<std::size_t>& places, std::size_t& at, std::size_t position) {
        while (at < places.size() && places[at] < position) ++at;
        return at < places.size() ? places[at] : std::u16string_view::npos;
    };
    for (std::size_t scan = 0;;) {
        const auto found = pair_braces(
            scan, [&](std::size_t k) { return next(opens_, open, k); }, [&](std::size_t k) { return next(closes_, close, k); });
        if (!found) break;
        pairs_.push_back(placeholder_span(units(text), found->first, found->second));
        scan = found->second;
    }
}

void PlaceholderSpans::edit(QStringView text, std::size_t position, std::size_t removed, std::size_t added)
{
    follow_edit(opens_, u'{', text, position, removed, added);
    follow_edit(closes_, u'}', text, position, removed, added);

    // The pairs that end before the change stand; the scan starts again after the last of them.
    const std::size_t kept = first_ending_after(position);
    std::size_t scan = kept > 0 ? pairs_[kept - 1].end : 0;
    // The old pairs from `old` on, in the old text's places, may still hold.
    std::size_t old = kept;
    std::vector<PlaceholderSpan> fresh;
    for (;;) {
        if (scan >= position + added) {
            // Past the change, where the old scan also stood outside every pair, the rest is
            // as it was.
            const std::size_t was = scan - added + removed;
            while (old < pairs_.size() && pairs_[old].end <= was) ++old;
            if (old == pairs_.size() || pairs_[old].start >= was) break;
        }
        const auto pair = next_pair(text, scan);
        if (!pair) {
            old = pairs_.size();  // the scan ends: no pair follows
            break;
        }
        fresh.push_back(*pair);
        scan = pair->end;
    }
    for (auto it = pairs_.begin() + static_cast<std::ptrdiff_t>(old); it != pairs_.end(); ++it) {
        for (std::size_t* place : {&it->start, &it->end, &it->name_start, &it->name_end}) *place = *place - removed + added;
    }
    const auto at = pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(kept), pairs_.begin() + static_cast<std::ptrdiff_t>(old));
    pairs_.insert(at, fresh.begin(), fresh.end());
}

std::size_t PlaceholderSpans::first_ending_after(std::size_t position) const
{
    return static_cast<std::size_t>(
        std::partition_point(pairs_.begin(), pairs_.end(), [position](const PlaceholderSpan& pair) { return pair.end <= position; }) -
        pairs_.begin());
}

std::optional<PlaceholderSpan> PlaceholderSpans::next_pair(QStringView text, std::size_t from) const
{
    const auto found = pair_braces(
        from, [this](std::size_t at) { return first_at_or_after(opens_, at); },
        [this](std::size_t at) { return first_at_or_after(closes_, at); });
    if (!found) return std::nullopt;
    return placeholder_span(units(text), found->first, found->second);
}

}  // namespace tarnwick
