#include "text_lines.h"

#include <algorithm>

namespace tarnwick {

TextLines::TextLines() = default;

void TextLines::setText(const QString& text)
{
    m_text = text;
    const QStringView chars(m_text);
    m_starts.clear();
    m_starts.reserve(static_cast<std::size_t>(chars.count(u'\n')) + 1);
    m_starts.push_back(0);
    // One vectorised search per line: a long line costs no more than its bytes' reading.
    for (qsizetype i = chars.indexOf(u'\n'); i >= 0; i = chars.indexOf(u'\n', i + 1))
        m_starts.push_back(static_cast<int>(i) + 1);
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
    int end = next < m_starts.size() ? m_starts[next] - 1 : length();
    if (end > lineStart(line) && m_text.at(end - 1) == u'\r' && end < length()) --end;
    return end;
}

TextLines::Change TextLines::replace(int position, int removed, const QString& added)
{
    const int line = lineOf(position);
    const int oldLineUnits = lineLength(line);
    auto first = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    auto last = std::upper_bound(first, m_starts.end(), position + removed);
    const bool breaksGone = first != last;
    auto at = m_starts.erase(first, last);
    std::vector<int> fresh;
    for (qsizetype i = added.indexOf(u'\n'); i >= 0; i = added.indexOf(u'\n', i + 1))
        fresh.push_back(position + static_cast<int>(i) + 1);
    at = m_starts.insert(at, fresh.begin(), fresh.end()) + static_cast<std::ptrdiff_t>(fresh.size());
    const int delta = static_cast<int>(added.size()) - removed;
    std::for_each(at, m_starts.end(), [delta](int& start) { start += delta; });
    m_text.replace(position, removed, added);

    Change change{line, breaksGone || !fresh.empty(), false};
    const int units = change.linesMoved ? 0 : lineLength(line);
    if (change.linesMoved || (units < m_widestUnits && oldLineUnits == m_widestUnits)) {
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
