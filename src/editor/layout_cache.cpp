#include "layout_cache.h"

#include "text_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// What a piece of the text shows: the characters that would break or move a line are drawn as
// nothing (a "\r") or as a space, and a NUL as its symbol, one for one, so positions keep their
// place.
QString shown_piece(QStringView piece)
{
    QString shown = piece.toString();
    for (QChar& c : shown) {
        switch (c.unicode()) {
        case u'\r':
            c = QChar(0x200B);  // zero width space
            break;
        case 0x00:
            c = QChar(0x2400);  // the symbol for null: a NUL is sent, so it is seen
            break;
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
        case 0x0B:  // vertical tab
        case 0x0C:  // form feed
            c = u' ';
            break;
        default:
            break;
        }
    }
    return shown;
}

bool plain_ascii(QStringView chars)
{
    return std::all_of(chars.begin(), chars.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

}  // namespace

LayoutCache::LayoutCache(const TextLines& lines) : m_text(lines) { setFont(m_font); }

LayoutCache::~LayoutCache() = default;

void LayoutCache::setFont(const QFont& font)
{
    m_font = font;
    const QFontMetricsF metrics(m_font);
    m_lineHeight = std::max<qreal>(1, std::ceil(metrics.height()));
    m_ascent = metrics.ascent();
    m_advance = metrics.horizontalAdvance(u'0');
    clear();
}

void LayoutCache::setTabStopDistance(qreal distance)
{
    m_tabStopDistance = distance;
    clear();
}

LayoutCache::LineLayout& LayoutCache::lineLayout(int line)
{
    auto it = m_lines.find(line);
    if (it != m_lines.end()) return *it;
    LineLayout layout;
    const int end = m_text.lineLength(line);
    const QStringView chars = m_text.lineText(line);
    qreal x = 0;
    for (int from = 0; from < end || from == 0;) {
        int to = std::min(end, from + piece_units);
        if (to < end && chars.at(to - 1).isHighSurrogate()) --to;
        Piece piece{from, to, x, 0};
        piece.width = measure(line, from, to, layout, static_cast<int>(layout.pieces.size()));
        x += piece.width;
        layout.pieces.push_back(piece);
        if (to == end) break;
        from = to;
    }
    return *m_lines.insert(line, std::move(layout));
}

// A piece's width; `layout` gets the layout made to measure it, at `index`.
qreal LayoutCache::measure(int line, int start, int end, LineLayout& layout, int index) const
{
    // Plain ASCII is as wide as its characters in a fixed-pitch font; anything else is measured.
    if (plain_ascii(m_text.lineText(line).mid(start, end - start))) return (end - start) * m_advance;
    auto made = makeLayout(line, Piece{start, end, 0, 0});
    const qreal width = made->lineAt(0).naturalTextWidth();
    layout.layouts.insert(index, std::move(made));
    return width;
}

void LayoutCache::lineEdited(int line, int offset, int removed, int delta)
{
    const auto laid = m_lines.find(line);
    if (laid != m_lines.end() && !followInPiece(line, *laid, offset, removed, delta)) m_lines.erase(laid);
}

// An edit inside one piece of a line laid out already: that piece is measured again and the
// pieces after it move, so a key in a line of megabytes does not lay the whole line out again.
// False when the edit spans pieces or leaves a piece too long, empty or ending inside a
// character: the line is then laid out afresh.
bool LayoutCache::followInPiece(int line, LineLayout& layout, int offset, int removed, int delta) const
{
    const int index = pieceAt(layout, offset);
    Piece& piece = layout.pieces[static_cast<std::size_t>(index)];
    if (offset + removed > piece.end) return false;
    const int end = piece.end + delta;
    const bool last = static_cast<std::size_t>(index) + 1 == layout.pieces.size();
    if (end - piece.start > 2 * piece_units || (end == piece.start && layout.pieces.size() > 1) ||
        (!last && m_text.lineText(line).at(end - 1).isHighSurrogate()))
        return false;
    piece.end = end;
    layout.layouts.remove(index);
    const qreal widthDelta = measure(line, piece.start, piece.end, layout, index) - piece.width;
    piece.width += widthDelta;
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < layout.pieces.size(); ++i) {
        layout.pieces[i].start += delta;
        layout.pieces[i].end += delta;
        layout.pieces[i].x += widthDelta;
    }
    return true;
}

void LayoutCache::letGo(int first, int last, int keep, qsizetype most)
{
    if (m_lines.size() <= most) return;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        const bool near = (it.key() >= first - most / 4 && it.key() <= last + most / 4) || it.key() == keep;
        it = near ? std::next(it) : m_lines.erase(it);
    }
}

qreal LayoutCache::lineWidth(int line)
{
    const Piece& tail = lineLayout(line).pieces.back();
    return tail.x + tail.width;
}

std::shared_ptr<QTextLayout> LayoutCache::makeLayout(int line, const Piece& piece, const QString& preedit, int preeditAt) const
{
    auto layout = std::make_shared<QTextLayout>(shown_piece(m_text.lineText(line).mid(piece.start, piece.end - piece.start)), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(m_tabStopDistance);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    if (preeditAt >= 0 && !preedit.isEmpty()) layout->setPreeditArea(preeditAt, preedit);
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    textLine.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

QTextLayout& LayoutCache::pieceLayout(int line, int piece)
{
    LineLayout& layout = lineLayout(line);
    auto it = layout.layouts.find(piece);
    if (it == layout.layouts.end()) it = layout.layouts.insert(piece, makeLayout(line, layout.pieces[static_cast<std::size_t>(piece)]));
    return **it;
}

// The piece holding `offset` (a piece's end belongs to the next piece, but the line's end to
// its last).
int LayoutCache::pieceAt(const LineLayout& layout, int offset)
{
    const auto it = std::upper_bound(layout.pieces.begin(), layout.pieces.end(), offset,
                                     [](int at, const Piece& piece) { return at < piece.start; });
    return static_cast<int>(std::max<std::ptrdiff_t>(0, it - layout.pieces.begin() - 1));
}

qreal LayoutCache::cursorX(int position)
{
    const int line = m_text.lineOf(position);
    const int offset = std::clamp(position - m_text.lineStart(line), 0, m_text.lineLength(line));
    const LineLayout& layout = lineLayout(line);
    const int index = pieceAt(layout, offset);
    const Piece& piece = layout.pieces[static_cast<std::size_t>(index)];
    return piece.x + pieceLayout(line, index).lineAt(0).cursorToX(offset - piece.start);
}

int LayoutCache::positionOnLine(int line, qreal x)
{
    line = std::clamp(line, 0, m_text.lineCount() - 1);
    const LineLayout& layout = lineLayout(line);
    const auto it = std::upper_bound(layout.pieces.begin(), layout.pieces.end(), x,
                                     [](qreal at, const Piece& piece) { return at < piece.x; });
    const int index = static_cast<int>(std::max<std::ptrdiff_t>(0, it - layout.pieces.begin() - 1));
    const Piece& piece = layout.pieces[static_cast<std::size_t>(index)];
    const int within = pieceLayout(line, index).lineAt(0).xToCursor(x - piece.x, QTextLine::CursorBetweenCharacters);
    return m_text.lineStart(line) + std::clamp(piece.start + within, 0, m_text.lineLength(line));
}

int LayoutCache::nextPosition(int position, bool words)
{
    if (position >= m_text.length()) return m_text.length();
    const int line = m_text.lineOf(position);
    const int start = m_text.lineStart(line);
    const int units = m_text.lineLength(line);
    const int offset = position - start;
    if (offset >= units) return line + 1 < m_text.lineCount() ? m_text.lineStart(line + 1) : m_text.length();
    const LineLayout& layout = lineLayout(line);
    const int index = pieceAt(layout, offset);
    const Piece& piece = layout.pieces[static_cast<std::size_t>(index)];
    const int next = pieceLayout(line, index).nextCursorPosition(offset - piece.start,
                                                                 words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return start + std::min(piece.start + std::max(next, offset - piece.start + 1), units);
}

int LayoutCache::previousPosition(int position, bool words)
{
    if (position <= 0) return 0;
    const int line = m_text.lineOf(position);
    const int start = m_text.lineStart(line);
    if (position <= start) return m_text.lineEnd(line - 1);
    const int offset = std::min(position - start, m_text.lineLength(line));
    const LineLayout& layout = lineLayout(line);
    const int index = pieceAt(layout, offset - 1);
    const Piece& piece = layout.pieces[static_cast<std::size_t>(index)];
    const int previous = pieceLayout(line, index).previousCursorPosition(offset - piece.start,
                                                                         words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return start + std::max(piece.start + std::min(previous, offset - piece.start - 1), 0);
}

}  // namespace tarnwick
