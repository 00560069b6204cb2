#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QTextLayout;

namespace tarnwick {

class TextLines;

// The laid-out lines of an editor's text, made when a line is first shown or measured and kept
// until an edit changes them. A line is laid out in pieces of at most `piece_units` UTF-16
// units, so that a line of megabytes costs only the pieces in view.
//
// Every piece's place is kept from its line's start, never from the text's start: an edit on
// another line leaves a laid-out line as it is, and an edit inside a line moves only what
// follows it there.
class LayoutCache {
public:
    static constexpr int piece_units = 2048;
    struct Piece {
        int start = 0;  // UTF-16 units from the line's start
        int end = 0;
        qreal x = 0;  // from the line's start
        qreal width = 0;
    };

    explicit LayoutCache(const TextLines& lines);
    ~LayoutCache();

    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }
    void setTabStopDistance(qreal distance);
    qreal tabStopDistance() const { return m_tabStopDistance; }
    qreal lineHeight() const { return m_lineHeight; }
    qreal ascent() const { return m_ascent; }
    // A digit's advance: the width of every plain ASCII character in a fixed-pitch font.
    qreal advance() const { return m_advance; }

    // Forgets every laid-out line.
    void clear() { m_lines.clear(); }
    // After `removed` units at `offset` from `line`'s start were replaced by `removed + delta`
    // others, with no line break made or undone.
    void lineEdited(int line, int offset, int removed, int delta);
    // Lets go of the lines far from `first`..`last` (and of `keep`) once more than `most` are kept.
    void letGo(int first, int last, int keep, qsizetype most);
    qsizetype size() const { return m_lines.size(); }

    const std::vector<Piece>& pieces(int line) { return lineLayout(line).pieces; }
    qreal lineWidth(int line);
    QTextLayout& pieceLayout(int line, int piece);
    // A layout of one piece made afresh, with an input method's text shown at `preeditAt`.
    std::shared_ptr<QTextLayout> makeLayout(int line, const Piece& piece, const QString& preedit = {}, int preeditAt = -1) const;

    qreal cursorX(int position);
    int positionOnLine(int line, qreal x);
    // The next place for the cursor: past one character (a grapheme), or past the end of a
    // word; a line's end goes to the next line's start.
    int nextPosition(int position, bool words);
    int previousPosition(int position, bool words);

private:
    struct LineLayout {
        std::vector<Piece> pieces;
        QHash<int, std::shared_ptr<QTextLayout>> layouts;  // by piece
    };
    LineLayout& lineLayout(int line);
    qreal measure(int line, int start, int end, LineLayout& layout, int index) const;
    bool followInPiece(int line, LineLayout& layout, int offset, int removed, int delta) const;
    static int pieceAt(const LineLayout& layout, int offset);

    const TextLines& m_text;
    QHash<int, LineLayout> m_lines;  // laid out, by line
    QFont m_font;
    qreal m_lineHeight = 17;
    qreal m_ascent = 13;
    qreal m_advance = 8;
    qreal m_tabStopDistance = 32;
};

}  // namespace tarnwick
