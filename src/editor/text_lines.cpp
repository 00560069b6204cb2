#include "text_lines.h"

#include <algorithm>

namespace tarnwick {

namespace {

// Whether a line starts at `at`: after a "\n", or after a "\r" that no "\n" follows. A "\r\n",
// a lone "\r" and a lone "\n" each end one line.
bool starts_line(const QString& text, int at)
{
    if (at <= 0 || at > text.size()) return false;
    const QChar before = text.at(at - 1);
    return before == u'\n' || (before == u'\r' && (at == text.size() || text.at(at) != u'\n'));
}

// Appends every line start from `from` to `to` (both within the text) to `starts`, in order. Where
// no "\r" is near, a start is the place after a "\n": one vectorised search per line then, so a
// long line or a long paste costs no more than reading its characters.
void collect_starts(const QString& text, int from, int to, std::vector<int>& starts)
{
    from = std::max(from, 1);
    if (from > to) return;
    // The characters before each place in the range, which with the one at it decide a start.
    const QStringView before = QStringView(text).mid(from - 1, to - from + 1);
    if (!before.contains(u'\r')) {
        for (qsizetype i = before.indexOf(u'\n'); i >= 0; i = before.indexOf(u'\n', i + 1))
            starts.push_back(from + static_cast<int>(i));
        return;
    }
    for (int i = from; i <= to; ++i)
        if (starts_line(text, i)) starts.push_back(i);
}

}  // namespace

TextLines::TextLines() = default;

void TextLines::setText(const QString& text)
{
    m_text = text;
    m_starts.assign(1, 0);
    collect_starts(m_text, 1, length(), m_starts);
    recountWidest();
}

int TextLines::lineOf(int position) const
{
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return static_cast<int>(std::max<std::ptrdiff_t>(0, it - m_starts.begin() - 1));
}

int TextLines::lineEnd(int line) const
{
    const std::size_t next = static_cast<std::size_t>(line) + 1;
    if (next >= m_starts.size()) return length();
    const int following = m_starts[next];
    if (m_text.at(following - 1) == u'\n' && following - 2 >= lineStart(line) && m_text.at(following - 2) == u'\r')
        return following - 2;
    return following - 1;
}

// A line start depends on the two characters around it, so only the starts from `position` to
// the end of what was removed can change; those are found again in what was added.
TextLines::Change TextLines::replace(int position, int removed, const QString& added)
{
    const int line = lineOf(position);
    const int oldLineUnits = lineLength(line);
    const int oldLineEnd = lineEnd(line);
    const int delta = static_cast<int>(added.size()) - removed;
    auto first = std::lower_bound(m_starts.begin() + 1, m_starts.end(), position);
    auto last = std::upper_bound(first, m_starts.end(), position + removed);
    const std::vector<int> gone(first, last);
    auto at = m_starts.erase(first, last);
    std::for_each(at, m_starts.end(), [delta](int& start) { start += delta; });
    m_text.replace(position, removed, added);
    std::vector<int> fresh;
    collect_starts(m_text, position, position + static_cast<int>(added.size()), fresh);
    m_starts.insert(at, fresh.begin(), fresh.end());

    // The lines stay as they were when no start changed but the one the edit was made at, and the
    // edit fell among the line's characters (not into its line end, as a "\r" put before a "\n").
    const bool kept = gone == fresh && (gone.empty() || (gone.size() == 1 && gone.front() == position)) &&
                      lineEnd(line) == oldLineEnd + delta;
    Change change{line, !kept, false};
    const int units = kept ? lineLength(line) : 0;
    if (!kept || (units < m_widestUnits && oldLineUnits == m_widestUnits)) {
        recountWidest();
        change.widestRecounted = true;
    } else if (units >= m_widestUnits) {
        m_widestUnits = units;
    }
    return change;
}

void TextLines::recountWidest()
{
    m_widestUnits = 0;
    for (int i = 0; i < lineCount(); ++i) m_widestUnits = std::max(m_widestUnits, lineLength(i));
}

}  // namespace tarnwick
