#include "plain_text_editor.h"

#include "editor_accessible.h"

#include <QAccessible>

#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QSGSimpleTextureNode>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tarnwick {

namespace {

// The longest text the input method is shown around the cursor.
constexpr int surrounding_units = 1000;
// The tallest and widest part drawn when no viewport is given (as before a view sets one).
constexpr qreal unbounded_view = 4096;
// How many laid-out lines are kept before those far from view are let go.
constexpr qsizetype kept_layouts = 2048;

// The longest name a variable can have: a longer one never has a value.
constexpr std::size_t longest_variable_name = 128;

// Text that comes from outside (paste, input method) with its line breaks as "\n".
QString with_plain_breaks(QString text)
{
    if (text.contains(u'\r')) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// A mark that combines with the letter before it (an accent), as opposed to the parts of an
// emoji: variation selectors and the keycap's enclosing mark.
bool is_combining_accent(char32_t c)
{
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x20E3) return false;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
}

// Whether a key press types its text: printable characters and Tab, not commands.
bool types_text(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty() || event->key() == Qt::Key_Backtab) return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Control with Alt is AltGr on some keyboards; Control alone is a command.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) return false;
    if (modifiers & Qt::MetaModifier) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\t' || (c.category() != QChar::Other_Control && c != QChar::ParagraphSeparator);
    });
}


// A texture node that owns its texture.
class ViewNode : public QSGSimpleTextureNode {
public:
    std::unique_ptr<QSGTexture> owned;
};

}  // namespace

// The cursor: a line of its own over the text, shown and hidden as it blinks without drawing the
// text again.
class CaretItem : public QQuickItem {
public:
    explicit CaretItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }
    void setColor(const QColor& color)
    {
        if (color == m_color) return;
        m_color = color;
        update();
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* node = static_cast<QSGSimpleRectNode*>(old);
        if (!node) node = new QSGSimpleRectNode;
        node->setRect(boundingRect());
        node->setColor(m_color);
        return node;
    }

private:
    QColor m_color{Qt::black};
};


PlainTextEditor::PlainTextEditor(QQuickItem* parent) : QQuickItem(parent)
{
    setFlags(ItemHasContents | ItemAcceptsInputMethod);
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton);
#if QT_CONFIG(cursor)
    setCursor(Qt::IBeamCursor);
#endif
    m_blink.setInterval(std::max(100, QGuiApplication::styleHints()->cursorFlashTime() / 2));
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_cursorShown = !m_cursorShown;
        placeCaret();
    });
    // Colours and the placeholder text are set straight into their members; each change is
    // drawn at the next frame.
    connect(this, &PlainTextEditor::colorsChanged, this, &QQuickItem::polish);
    connect(this, &PlainTextEditor::placeholderTextChanged, this, &QQuickItem::polish);
    m_scrollTimer.setInterval(50);
    connect(&m_scrollTimer, &QTimer::timeout, this, &PlainTextEditor::autoScroll);
    EditorAccessible::install();
    m_caret = new CaretItem(this);
    m_caret->setVisible(false);
    connect(this, &PlainTextEditor::colorsChanged, this, [this] { m_caret->setColor(m_color); });
    setFont(font());
}

PlainTextEditor::~PlainTextEditor() = default;

// The text

void PlainTextEditor::setText(const QString& text)
{
    if (text == m_text) return;
    const QString old = QAccessible::isActive() ? m_text : QString();
    const int oldLines = lineCount();
    const qreal oldWidth = contentWidth();
    m_lines.setText(text);
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, old, m_text);
        QAccessible::updateAccessibility(&event);
    }
    m_layout.clear();
    m_measuredWidth = 0;
    m_preedit.clear();
    const bool hadHistory = m_history.clear();
    m_spans.reset(m_text);
    polish();
    emit textChanged();
    if (oldLines != lineCount()) emit lineCountChanged();
    announceSize(oldWidth, oldLines);
    if (hadHistory) emit undoStateChanged();
    showPlaceholdersInView();
    // A new text is shown from its start.
    m_goalX = -1;
    setSelection(0, 0);
}
void PlainTextEditor::showTextOf(QObject* source, const QString& name)
{
    setText(source ? source->property(name.toUtf8().constData()).toString() : QString());
}

// The line end Enter types on `line`: that line's own, or the one before it on the last line,
// so that a CR LF text stays CR LF; "\n" in a text of one line.
QString PlainTextEditor::lineBreakAt(int line) const
{
    if (line + 1 >= lineCount()) --line;
    if (line < 0) return QStringLiteral("\n");
    const int end = lineEnd(line);
    return m_text.mid(end, lineStart(line + 1) - end);
}

QString PlainTextEditor::selectedText() const
{
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}


// Every change of the text goes through here: the lines, their layouts, the widest line and
// the placeholders follow the change alone.
void PlainTextEditor::applyText(int position, int removed, const QString& added)
{
    const int oldLines = lineCount();
    const qreal oldWidth = contentWidth();
    const QString goneText = QAccessible::isActive() ? m_text.mid(position, removed) : QString();
    const int delta = static_cast<int>(added.size()) - removed;

    const int offset = position - lineStart(lineOf(position));
    const TextLines::Change change = m_lines.replace(position, removed, added);
    if (change.linesMoved) m_layout.clear();
    else m_layout.lineEdited(change.line, offset, removed, delta);
    if (change.widestRecounted) m_measuredWidth = 0;
    announceEdit(position, goneText, added);

    m_spans.edit(m_text, static_cast<std::size_t>(position), static_cast<std::size_t>(removed),
                 static_cast<std::size_t>(added.size()));

    polish();
    emit textChanged();
    if (oldLines != lineCount()) emit lineCountChanged();
    announceSize(oldWidth, oldLines);
    showPlaceholdersInView();
}

// Assistive technology is told each change of the text.
void PlainTextEditor::announceEdit(int position, const QString& removed, const QString& added)
{
    if (!QAccessible::isActive()) return;
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(this, position, added);
        QAccessible::updateAccessibility(&event);
    } else if (added.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, position, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, position, removed, added);
        QAccessible::updateAccessibility(&event);
    }
}

void PlainTextEditor::announceSize(qreal oldWidth, int oldLines)
{
    if (oldWidth == contentWidth() && oldLines == lineCount()) return;
    setImplicitSize(contentWidth(), contentHeight());
    emit contentSizeChanged();
}

qreal PlainTextEditor::contentWidth() const
{
    return std::ceil(std::max(m_lines.widestUnits() * m_layout.advance(), m_measuredWidth)) + 1;
}

// A user's edit: recorded for undo (joined to the one before when both type or both erase at
// the same place), applied, and told.
void PlainTextEditor::replace(int position, int removed, const QString& added, EditKind kind)
{
    position = std::clamp(position, 0, length());
    removed = std::clamp(removed, 0, length() - position);
    if (removed == 0 && added.isEmpty()) return;
    if (m_history.record(position, m_text.mid(position, removed), added, m_anchor, m_cursor, kind)) emit undoStateChanged();
    applyText(position, removed, added);
    const int end = position + static_cast<int>(added.size());
    m_goalX = -1;
    setSelection(end, end);
    emit edited(position, removed, added);
}

void PlainTextEditor::insertByUser(QString text, EditKind kind)
{
    text = with_plain_breaks(std::move(text));
    if (kind == EditKind::Typing && text.contains(u'\n')) kind = EditKind::Other;
    const int start = selectionStart();
    if (start != selectionEnd()) kind = EditKind::Other;
    replace(start, selectionEnd() - start, text, kind);
}

void PlainTextEditor::removeByUser(int start, int end, EditKind kind)
{
    if (start > end) std::swap(start, end);
    replace(start, end - start, QString(), kind);
}

// Undo and redo

void PlainTextEditor::undo() { takeStep(m_history.takeUndo(), true); }

void PlainTextEditor::redo() { takeStep(m_history.takeRedo(), false); }

// A step undone (`back`) or done again: the cursor goes back to where it was before the step,
// or to the end of what the step put in.
void PlainTextEditor::takeStep(std::optional<UndoStack::Step> taken, bool back)
{
    if (!taken) return;
    const UndoStack::Step& step = *taken;
    m_preedit.clear();
    const int position = step.position;
    const int removed = static_cast<int>((back ? step.added : step.removed).size());
    const QString added = back ? step.removed : step.added;
    applyText(position, removed, added);
    m_goalX = -1;
    if (back) {
        setSelection(std::min(step.anchorBefore, length()), std::min(step.cursorBefore, length()));
    } else {
        const int end = position + static_cast<int>(added.size());
        setSelection(end, end);
    }
    emit undoStateChanged();
    emit edited(position, removed, added);
}

// The clipboard

void PlainTextEditor::copy()
{
    if (selectionStart() != selectionEnd()) QGuiApplication::clipboard()->setText(selectedText());
}

void PlainTextEditor::cut()
{
    if (selectionStart() == selectionEnd()) return;
    copy();
    removeByUser(selectionStart(), selectionEnd(), EditKind::Other);
}

void PlainTextEditor::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) insertByUser(text);
}

// The selected text goes to the X11 primary selection, where a middle click pastes it.
void PlainTextEditor::offerPrimarySelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && selectionStart() != selectionEnd())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// The cursor and the selection

void PlainTextEditor::setCursorPosition(int position)
{
    m_goalX = -1;
    m_history.breakJoin();
    position = std::clamp(position, 0, length());
    setSelection(position, position);
}

void PlainTextEditor::select(int start, int end)
{
    m_goalX = -1;
    m_history.breakJoin();
    setSelection(std::clamp(start, 0, length()), std::clamp(end, 0, length()));
}

void PlainTextEditor::selectAll()
{
    select(0, length());
    offerPrimarySelection();
}

void PlainTextEditor::moveCursor(int position, bool keepAnchor, bool keepGoal)
{
    if (!keepGoal) m_goalX = -1;
    m_history.breakJoin();
    position = std::clamp(position, 0, length());
    setSelection(keepAnchor ? m_anchor : position, position);
    if (keepAnchor) offerPrimarySelection();
}

// A place between the CR and the LF of a line end is taken as the line's end: a line end is one
// step, never split by the cursor.
int PlainTextEditor::outsideLineEnd(int position) const
{
    return position > 0 && position < length() && m_text.at(position - 1) == u'\r' && m_text.at(position) == u'\n'
               ? position - 1
               : position;
}

void PlainTextEditor::setSelection(int anchor, int cursor)
{
    anchor = outsideLineEnd(anchor);
    cursor = outsideLineEnd(cursor);
    const int oldAnchor = m_anchor;
    const int oldCursor = m_cursor;
    m_anchor = anchor;
    m_cursor = cursor;
    restartBlink();
    // The image shows the selection; a cursor alone moves without drawing the text again.
    if (oldAnchor != oldCursor || m_anchor != m_cursor) polish();
    else placeCaret();
    const bool selectionMoved = std::minmax(oldAnchor, oldCursor) != std::minmax(m_anchor, m_cursor);
    if (QAccessible::isActive()) {
        if (selectionMoved) {
            QAccessibleTextSelectionEvent event(this, selectionStart(), selectionEnd());
            event.setCursorPosition(m_cursor);
            QAccessible::updateAccessibility(&event);
        } else if (oldCursor != m_cursor) {
            QAccessibleTextCursorEvent event(this, m_cursor);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (oldCursor != m_cursor) emit cursorPositionChanged();
    if (selectionMoved) emit selectionChanged();
    emit cursorRectangleChanged();
    if (hasActiveFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void PlainTextEditor::restartBlink()
{
    m_cursorShown = true;
    if (hasActiveFocus() && m_blink.interval() > 0) m_blink.start();
    else m_blink.stop();
}

// The cursor's item follows the cursor; it shows while the editor has the focus and no input
// method text is being composed (that text is underlined instead).
void PlainTextEditor::placeCaret()
{
    const bool shown = hasActiveFocus() && m_cursorShown && m_preedit.isEmpty();
    if (shown) {
        const QRectF at = positionToRectangle(m_cursor);
        m_caret->setPosition(at.topLeft());
        m_caret->setSize(at.size());
    }
    m_caret->setVisible(shown);
}

QRectF PlainTextEditor::positionToRectangle(int position) const
{
    position = std::clamp(position, 0, length());
    return QRectF(cursorX(position), lineOf(position) * lineHeight(), 1, lineHeight());
}

int PlainTextEditor::positionAt(qreal x, qreal y) const
{
    return positionOnLine(static_cast<int>(std::floor(y / lineHeight())), x);
}

int PlainTextEditor::pageLines() const
{
    const qreal shown = m_viewport.isEmpty() ? height() : m_viewport.height();
    return std::max(1, static_cast<int>(shown / lineHeight()) - 1);
}

void PlainTextEditor::selectWordAt(int position)
{
    const int line = lineOf(position);
    const int start = lineStart(line);
    const int end = lineEnd(line);
    const QString text = m_text.mid(start, end - start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    const int at = std::clamp(position - start, 0, static_cast<int>(text.size()));
    finder.setPosition(at);
    int from = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem) ? at : static_cast<int>(finder.toPreviousBoundary());
    finder.setPosition(at);
    int to = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) && at > from ? at : static_cast<int>(finder.toNextBoundary());
    if (from < 0) from = 0;
    if (to < 0) to = static_cast<int>(text.size());
    select(start + from, start + to);
    offerPrimarySelection();
}

void PlainTextEditor::selectLineAt(int position)
{
    const int line = lineOf(position);
    select(lineStart(line), lineEnd(line));
    offerPrimarySelection();
}

// Drawing: the lines in view are laid out and drawn into an image on the UI thread, which the
// render thread only shows.

void PlainTextEditor::setViewport(const QRectF& viewport)
{
    if (viewport == m_viewport) return;
    m_viewport = viewport;
    polish();
    emit viewportChanged();
    showPlaceholdersInView();
}

void PlainTextEditor::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size()) return;
    polish();
    showPlaceholdersInView();
}

// Drawn again for the pixels of another screen or window.
void PlainTextEditor::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) polish();
}

void PlainTextEditor::updatePolish()
{
    const QRectF view = shownArea();
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(static_cast<int>(std::ceil(view.width() * ratio)), static_cast<int>(std::ceil(view.height() * ratio)));
    if (pixels.isEmpty()) {
        m_image = QImage();
        m_imageRect = QRectF();
        m_imageChanged = true;
        update();
        return;
    }
    if (m_image.size() != pixels) m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::transparent);
    m_imageRect = view;
    m_imageChanged = true;

    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(-view.topLeft());
    painter.setFont(font());

    const qreal widthBefore = contentWidth();
    if (m_text.isEmpty() && m_preedit.isEmpty() && !m_placeholderText.isEmpty()) {
        painter.setPen(m_placeholderTextColor);
        const QStringList lines = m_placeholderText.split(u'\n');
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(0, i * lineHeight() + m_layout.ascent()), lines.at(i));
    }

    const int first = std::max(0, static_cast<int>(std::floor(view.top() / lineHeight())));
    const int last = std::min(lineCount() - 1, static_cast<int>(std::floor(view.bottom() / lineHeight())));
    const int selStart = selectionStart();
    const int selEnd = selectionEnd();
    const bool showSelection = selStart != selEnd;
    const int cursorLine = lineOf(m_cursor);
    painter.setPen(m_color);
    for (int line = first; line <= last; ++line) {
        const std::vector<LayoutCache::Piece>& pieces = m_layout.pieces(line);
        const qreal y = line * lineHeight();
        const int start = lineStart(line);
        const qreal width = m_layout.lineWidth(line);
        m_measuredWidth = std::max(m_measuredWidth, width);
        // A selected line break shows as a space's width after the line.
        if (showSelection && lineEnd(line) < length() && selStart <= lineEnd(line) && selEnd > lineEnd(line))
            painter.fillRect(QRectF(width, y, m_layout.advance(), lineHeight()), m_selectionColor);
        for (std::size_t index = 0; index < pieces.size(); ++index) {
            const LayoutCache::Piece& piece = pieces[index];
            if (piece.x > view.right() || piece.x + piece.width < view.left()) continue;
            const int pieceStart = start + piece.start;
            const int pieceEnd = start + piece.end;
            QList<QTextLayout::FormatRange> selections;
            if (showSelection && selStart < pieceEnd && selEnd > pieceStart) {
                QTextLayout::FormatRange range;
                range.start = std::max(selStart, pieceStart) - pieceStart;
                range.length = std::min(selEnd, pieceEnd) - pieceStart - range.start;
                range.format.setBackground(m_selectionColor);
                range.format.setForeground(m_selectedTextColor);
                selections.append(range);
            }
            const bool preeditHere = !m_preedit.isEmpty() && line == cursorLine && m_cursor >= pieceStart &&
                                     (m_cursor < pieceEnd || pieceEnd == lineEnd(line));
            if (preeditHere) {
                const auto shown = m_layout.makeLayout(line, piece, m_preedit, m_cursor - pieceStart);
                shown->draw(&painter, QPointF(piece.x, y), selections);
                const qreal from = shown->lineAt(0).cursorToX(m_cursor - pieceStart);
                const qreal to = shown->lineAt(0).cursorToX(m_cursor - pieceStart + static_cast<int>(m_preedit.size()));
                painter.fillRect(QRectF(piece.x + from, y + lineHeight() - 2, to - from, 1), m_color);
            } else {
                m_layout.pieceLayout(line, static_cast<int>(index)).draw(&painter, QPointF(piece.x, y), selections);
            }
        }
    }
    // Lines laid out on the way through a long text are let go once they are far from view.
    m_layout.letGo(first, last, cursorLine, kept_layouts);
    painter.end();
    placeCaret();
    update();
    announceSize(widthBefore, lineCount());
}

QSGNode* PlainTextEditor::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    if (m_image.isNull() || m_imageRect.isEmpty()) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<ViewNode*>(old);
    if (!node) node = new ViewNode;
    if (m_imageChanged || !node->owned) {
        std::unique_ptr<QSGTexture> texture(window()->createTextureFromImage(m_image));
        node->setTexture(texture.get());
        node->owned = std::move(texture);
        m_imageChanged = false;
    }
    node->setRect(m_imageRect);
    node->setSourceRect(QRectF(QPointF(0, 0), node->owned->textureSize()));
    return node;
}

// Fonts and colours

void PlainTextEditor::setFont(const QFont& font)
{
    const bool changed = font != m_layout.font();
    m_layout.setFont(font);
    m_measuredWidth = 0;
    setImplicitSize(contentWidth(), contentHeight());
    polish();
    if (changed) {
        emit fontChanged();
        emit contentSizeChanged();
        emit cursorRectangleChanged();
        showPlaceholdersInView();
    }
}

void PlainTextEditor::setTabStopDistance(qreal distance)
{
    if (qFuzzyCompare(distance, tabStopDistance())) return;
    m_layout.setTabStopDistance(distance);
    m_measuredWidth = 0;
    polish();
    emit fontChanged();
    showPlaceholdersInView();
}

// Keys

bool PlainTextEditor::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys this editor takes are not window shortcuts while it has the focus.
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key, true)) {
            key->accept();
            return true;
        }
    }
    return QQuickItem::event(event);
}

void PlainTextEditor::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event, false)) event->accept();
    else event->ignore();
}

bool PlainTextEditor::handleKey(QKeyEvent* event, bool dryRun)
{
    using K = QKeySequence;
    const auto is = [event](K::StandardKey key) { return event->matches(key); };
    // Moves, with Shift extending the selection.
    int target = -1;
    bool extend = false;
    bool vertical = false;
    const int line = lineOf(m_cursor);
    const bool selected = selectionStart() != selectionEnd();
    if (is(K::MoveToNextChar) || is(K::SelectNextChar)) {
        extend = is(K::SelectNextChar);
        target = selected && !extend ? selectionEnd() : nextPosition(m_cursor, false);
    } else if (is(K::MoveToPreviousChar) || is(K::SelectPreviousChar)) {
        extend = is(K::SelectPreviousChar);
        target = selected && !extend ? selectionStart() : previousPosition(m_cursor, false);
    } else if (is(K::MoveToNextWord) || is(K::SelectNextWord)) {
        extend = is(K::SelectNextWord);
        target = nextPosition(m_cursor, true);
    } else if (is(K::MoveToPreviousWord) || is(K::SelectPreviousWord)) {
        extend = is(K::SelectPreviousWord);
        target = previousPosition(m_cursor, true);
    } else if (is(K::MoveToNextLine) || is(K::SelectNextLine) || is(K::MoveToPreviousLine) || is(K::SelectPreviousLine) ||
               is(K::MoveToNextPage) || is(K::SelectNextPage) || is(K::MoveToPreviousPage) || is(K::SelectPreviousPage)) {
        extend = is(K::SelectNextLine) || is(K::SelectPreviousLine) || is(K::SelectNextPage) || is(K::SelectPreviousPage);
        const bool page = is(K::MoveToNextPage) || is(K::SelectNextPage) || is(K::MoveToPreviousPage) || is(K::SelectPreviousPage);
        const bool down = is(K::MoveToNextLine) || is(K::SelectNextLine) || is(K::MoveToNextPage) || is(K::SelectNextPage);
        const int to = line + (down ? 1 : -1) * (page ? pageLines() : 1);
        vertical = true;
        if (!dryRun) {
            if (m_goalX < 0) m_goalX = cursorX(m_cursor);
            if (to < 0) target = page ? 0 : m_cursor;
            else if (to >= lineCount()) target = page ? length() : m_cursor;
            else target = positionOnLine(to, m_goalX);
        } else {
            target = 0;
        }
    } else if (is(K::MoveToStartOfLine) || is(K::SelectStartOfLine) || is(K::MoveToStartOfBlock) || is(K::SelectStartOfBlock)) {
        extend = is(K::SelectStartOfLine) || is(K::SelectStartOfBlock);
        target = lineStart(line);
    } else if (is(K::MoveToEndOfLine) || is(K::SelectEndOfLine) || is(K::MoveToEndOfBlock) || is(K::SelectEndOfBlock)) {
        extend = is(K::SelectEndOfLine) || is(K::SelectEndOfBlock);
        target = lineEnd(line);
    } else if (is(K::MoveToStartOfDocument) || is(K::SelectStartOfDocument)) {
        extend = is(K::SelectStartOfDocument);
        target = 0;
    } else if (is(K::MoveToEndOfDocument) || is(K::SelectEndOfDocument)) {
        extend = is(K::SelectEndOfDocument);
        target = length();
    }
    if (target >= 0) {
        if (!dryRun) moveCursor(target, extend, vertical);
        return true;
    }

    // Edits and the clipboard.
    std::function<void()> action;
    if (is(K::SelectAll)) {
        action = [this] { selectAll(); };
    } else if (is(K::Copy)) {
        action = [this] { copy(); };
    } else if (is(K::Cut)) {
        action = [this] { cut(); };
    } else if (is(K::Paste)) {
        action = [this] { paste(); };
    } else if (is(K::Undo)) {
        action = [this] { undo(); };
    } else if (is(K::Redo)) {
        action = [this] { redo(); };
    } else if (is(K::DeleteStartOfWord)) {
        action = [this] {
            if (selectionStart() != selectionEnd()) removeByUser(selectionStart(), selectionEnd(), EditKind::Other);
            else removeByUser(previousPosition(m_cursor, true), m_cursor, EditKind::Other);
        };
    } else if (is(K::DeleteEndOfWord)) {
        action = [this] {
            if (selectionStart() != selectionEnd()) removeByUser(selectionStart(), selectionEnd(), EditKind::Other);
            else removeByUser(m_cursor, nextPosition(m_cursor, true), EditKind::Other);
        };
    } else if (is(K::Delete)) {
        action = [this] {
            if (selectionStart() != selectionEnd()) removeByUser(selectionStart(), selectionEnd(), EditKind::Other);
            else removeByUser(m_cursor, nextPosition(m_cursor, false), EditKind::Erasing);
        };
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        action = [this] {
            if (selectionStart() != selectionEnd()) {
                removeByUser(selectionStart(), selectionEnd(), EditKind::Other);
                return;
            }
            // What the Left arrow steps over (a whole line break, a flag, an emoji with its
            // joiners and skin tone), but a combining accent alone, so that a mistyped accent
            // goes without its letter.
            int from = previousPosition(m_cursor, false);
            const int line = lineOf(m_cursor);
            if (m_cursor > lineStart(line)) {
                const int last = m_cursor >= 2 && QChar::isLowSurrogate(m_text.at(m_cursor - 1).unicode()) &&
                                         QChar::isHighSurrogate(m_text.at(m_cursor - 2).unicode())
                                     ? m_cursor - 2
                                     : m_cursor - 1;
                if (last > from && is_combining_accent(QStringView(m_text).mid(last, m_cursor - last).toUcs4().value(0)))
                    from = last;
            }
            if (from < m_cursor) removeByUser(from, m_cursor, EditKind::Erasing);
        };
    } else if (is(K::InsertParagraphSeparator) || is(K::InsertLineSeparator)) {
        action = [this] {
            const int start = selectionStart();
            replace(start, selectionEnd() - start, lineBreakAt(lineOf(start)), EditKind::Other);
        };
    } else if (types_text(event)) {
        action = [this, text = event->text()] { insertByUser(text, EditKind::Typing); };
    }
    if (!action) return false;
    if (!dryRun) action();
    return true;
}

// The input method

void PlainTextEditor::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = with_plain_breaks(event->commitString());
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        int start = selectionStart();
        int end = selectionEnd();
        if (event->replacementLength() > 0 && start == end) {
            start = std::clamp(m_cursor + event->replacementStart(), 0, length());
            end = std::clamp(start + event->replacementLength(), start, length());
        }
        m_preedit.clear();
        replace(start, end - start, commit, commit.size() == 1 ? EditKind::Typing : EditKind::Other);
    }
    const QString preedit = event->preeditString();
    if (preedit != m_preedit) {
        m_preedit = preedit;
        polish();
        emit cursorRectangleChanged();
    }
    event->accept();
}

QVariant PlainTextEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The input method is shown the cursor's line around the cursor, never the whole text.
    const int line = lineOf(m_cursor);
    const int from = std::max(lineStart(line), m_cursor - surrounding_units / 2);
    const int to = std::min(lineEnd(line), m_cursor + surrounding_units / 2);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine | Qt::ImhNoPredictiveText);
    case Qt::ImCursorRectangle:
        return positionToRectangle(m_cursor);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return m_cursor - from;
    case Qt::ImAnchorPosition:
        return std::clamp(m_anchor, from, to) - from;
    case Qt::ImSurroundingText:
        return m_text.mid(from, to - from);
    case Qt::ImCurrentSelection:
        return selectionEnd() - selectionStart() <= surrounding_units ? selectedText() : QString();
    case Qt::ImAbsolutePosition:
        return m_cursor;
    case Qt::ImTextBeforeCursor:
        return m_text.mid(from, m_cursor - from);
    case Qt::ImTextAfterCursor:
        return m_text.mid(m_cursor, to - m_cursor);
    case Qt::ImReadOnly:
        return false;
    default:
        return QQuickItem::inputMethodQuery(query);
    }
}

// The mouse

void PlainTextEditor::mousePressEvent(QMouseEvent* event)
{
    if (!hasActiveFocus()) forceActiveFocus(Qt::MouseFocusReason);
    const QPointF point = event->position();
    const int position = positionAt(point.x(), point.y());
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection()) {
            event->ignore();
            return;
        }
        const QString text = clipboard->text(QClipboard::Selection);
        setSelection(position, position);
        if (!text.isEmpty()) insertByUser(text);
        event->accept();
        return;
    }
    // A third click soon after a double click on the same place takes the line.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastDoubleClick < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point - m_doubleClickPoint).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) {
        selectLineAt(position);
        m_lastDoubleClick = 0;
        event->accept();
        return;
    }
    moveCursor(position, event->modifiers() & Qt::ShiftModifier);
    m_selecting = true;
    m_dragPoint = event->scenePosition();
    // A scrolling page around the text does not take a drag that selects.
    setKeepMouseGrab(true);
    event->accept();
}

void PlainTextEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    selectWordAt(positionAt(point.x(), point.y()));
    m_lastDoubleClick = QDateTime::currentMSecsSinceEpoch();
    m_doubleClickPoint = point;
    m_selecting = false;
    event->accept();
}

void PlainTextEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting) return;
    m_dragPoint = event->scenePosition();
    const QPointF point = mapFromScene(m_dragPoint);
    // Held beyond the part in view, the selection goes on growing as the view follows it.
    const QRectF view = m_viewport.isEmpty() ? boundingRect() : m_viewport;
    if (view.contains(point)) m_scrollTimer.stop();
    else if (!m_scrollTimer.isActive()) m_scrollTimer.start();
    moveCursor(positionAt(point.x(), point.y()), true);
}

void PlainTextEditor::mouseReleaseEvent(QMouseEvent* event)
{
    m_scrollTimer.stop();
    if (m_selecting) offerPrimarySelection();
    m_selecting = false;
    setKeepMouseGrab(false);
    event->accept();
}

void PlainTextEditor::mouseUngrabEvent()
{
    m_scrollTimer.stop();
    m_selecting = false;
    setKeepMouseGrab(false);
}

void PlainTextEditor::autoScroll()
{
    if (!m_selecting) {
        m_scrollTimer.stop();
        return;
    }
    const QRectF view = m_viewport.isEmpty() ? boundingRect() : m_viewport;
    // The pointer stays where it is on the screen while the text moves under it.
    QPointF point = mapFromScene(m_dragPoint);
    if (point.y() < view.top()) point.setY(view.top() - lineHeight());
    else if (point.y() > view.bottom()) point.setY(view.bottom() + lineHeight());
    if (point.x() < view.left()) point.setX(view.left() - m_layout.advance() * 4);
    else if (point.x() > view.right()) point.setX(view.right() + m_layout.advance() * 4);
    moveCursor(positionAt(point.x(), point.y()), true);
}

void PlainTextEditor::focusInEvent(QFocusEvent* event)
{
    QQuickItem::focusInEvent(event);
    restartBlink();
    polish();
    emit cursorVisibleChanged();
}

void PlainTextEditor::focusOutEvent(QFocusEvent* event)
{
    QQuickItem::focusOutEvent(event);
    m_selecting = false;
    m_scrollTimer.stop();
    // A menu or another window keeps the selection; a move to another field ends it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason &&
        selectionStart() != selectionEnd())
        setSelection(m_cursor, m_cursor);
    if (!m_preedit.isEmpty()) {
        m_preedit.clear();
        emit cursorRectangleChanged();
    }
    restartBlink();
    polish();
    emit cursorVisibleChanged();
}

// Placeholders

// The part of the text drawn: the viewport, or the item's top when none is given.
QRectF PlainTextEditor::shownArea() const
{
    const QRectF view = m_viewport.isEmpty() ? QRectF(0, 0, std::min(width(), unbounded_view), std::min(height(), unbounded_view)) : m_viewport;
    return view.intersected(QRectF(0, 0, std::max(width(), contentWidth()), std::max(height(), contentHeight())));
}

// The placeholders that reach into the part in view, line by line across its width, so that a
// line of thousands of them gives those in view alone.
void PlainTextEditor::showPlaceholdersInView()
{
    QVariantList found;
    const QRectF view = shownArea();
    const std::vector<PlaceholderSpan>& pairs = m_spans.pairs();
    if (!pairs.empty() && !view.isEmpty()) {
        const int first = std::clamp(static_cast<int>(std::floor(view.top() / lineHeight())), 0, lineCount() - 1);
        const int last = std::clamp(static_cast<int>(std::ceil(view.bottom() / lineHeight())), 0, lineCount() - 1);
        std::size_t next = 0;  // a span over several lines is given once
        for (int line = first; line <= last; ++line) {
            const auto from = static_cast<std::size_t>(positionOnLine(line, view.left()));
            const auto to = static_cast<std::size_t>(positionOnLine(line, view.right()));
            for (std::size_t i = std::max(next, m_spans.first_ending_after(from)); i < pairs.size() && pairs[i].start <= to; ++i) {
                next = i + 1;
                const PlaceholderSpan& span = pairs[i];
                if (!span.named()) continue;
                const std::size_t nameLength = span.name_end - span.name_start;
                const int start = static_cast<int>(span.start);
                found.append(QVariantMap{
                    {QStringLiteral("start"), start},
                    {QStringLiteral("end"), static_cast<int>(span.end)},
                    {QStringLiteral("shownEnd"), std::min(static_cast<int>(span.end), lineEnd(lineOf(start)))},
                    {QStringLiteral("key"), nameLength > longest_variable_name
                                                ? QString()
                                                : m_text.mid(static_cast<qsizetype>(span.name_start), static_cast<qsizetype>(nameLength))},
                });
            }
        }
    }
    if (found == m_placeholdersInView) return;
    m_placeholdersInView = std::move(found);
    emit placeholdersInViewChanged();
}

}  // namespace tarnwick
