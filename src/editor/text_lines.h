#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace tarnwick {

// The editor's text and where its lines start. Lines end at "\n"; a "\r" before that "\n"
// belongs to the line end, not to the line's characters. An edit updates the index around the
// change alone, so a key costs the same in a text of megabytes as in a short one.
class TextLines {
public:
    TextLines();

    const QString& text() const { return m_text; }
    int length() const { return static_cast<int>(m_text.size()); }
    int lineCount() const { return static_cast<int>(m_starts.size()); }
    // The line holding `position` (a line break belongs to the line it ends).
    int lineOf(int position) const;
    int lineStart(int line) const { return m_starts[static_cast<std::size_t>(line)]; }
    // Where a line's characters end: before its line break.
    int lineEnd(int line) const;
    int lineLength(int line) const { return lineEnd(line) - lineStart(line); }
    QStringView lineText(int line) const { return QStringView(m_text).mid(lineStart(line), lineLength(line)); }
    // The longest line, in UTF-16 units.
    int widestUnits() const { return m_widestUnits; }

    void setText(const QString& text);

    // What an edit did to the lines.
    struct Change {
        int line = 0;  // the line the edit began in
        bool linesMoved = false;  // lines came or went (a break was made or undone)
        bool widestRecounted = false;  // the longest line was looked for again
    };
    // `removed` UTF-16 units at `position` replaced by `added`.
    Change replace(int position, int removed, const QString& added);

private:
    void recountWidest();

    QString m_text;
    std::vector<int> m_starts{0};
    int m_widestUnits = 0;
};

}  // namespace tarnwick
