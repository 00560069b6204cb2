/*
 * Exposes the PlainTextEditor item to assistive technology through Qt's accessibility framework. A
 * factory, installed once, gives each editor object an EditorAccessible that answers the text and
 * editable-text interfaces from the editor's text, line table and layout, converting between item
 * and screen coordinates. Offsets are clamped to the text; line and paragraph queries return whole
 * lines, while character, word and sentence queries are found by QTextBoundaryFinder inside one
 * line. Edits are passed to the editor's replace, and most methods give an empty or zero answer
 * once the editor is gone.
 */
#include "editor_accessible.h"

#include "plain_text_editor.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace tarnwick {

namespace {

// The longest text handed out as the editor's value; past it, assistive technology reads the
// text by ranges.
constexpr int longest_value = 65536;

// Qt asks each installed factory by class name; only PlainTextEditor's exact name gets an
// EditorAccessible, and the static_cast depends on that check.
QAccessibleInterface* make_interface(const QString& className, QObject* object)
{
    if (className != QLatin1String(PlainTextEditor::staticMetaObject.className())) return nullptr;
    return new EditorAccessible(static_cast<PlainTextEditor*>(object));
}

}  // namespace

EditorAccessible::EditorAccessible(PlainTextEditor* editor) : QAccessibleObject(editor) {}

// The function-local static runs the installation on the first call only, so repeated calls add no
// second factory.
void EditorAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&make_interface);
        return true;
    }();
    (void)installed;
}

PlainTextEditor* EditorAccessible::editor() const { return static_cast<PlainTextEditor*>(object()); }

// The same object serves as both text interfaces; other kinds go to the base class.
void* EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleObject::interface_cast(type);
}

QWindow* EditorAccessible::window() const { return editor() ? editor()->window() : nullptr; }

// The nearest item above that assistive technology sees, or the window.
QAccessibleInterface* EditorAccessible::parent() const
{
    PlainTextEditor* item = editor();
    if (!item) return nullptr;
    QQuickWindow* shown = item->window();
    // Walks up the parent items to the first one Qt has an interface for; the window's content
    // item is replaced by the window itself, and with no such item the window, or null, is the
    // parent.
    for (QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
        if (shown && above == shown->contentItem()) return QAccessible::queryAccessibleInterface(shown);
        if (QAccessibleInterface* found = QAccessible::queryAccessibleInterface(above)) return found;
    }
    return shown ? QAccessible::queryAccessibleInterface(shown) : nullptr;
}

QAccessible::State EditorAccessible::state() const
{
    QAccessible::State state;
    PlainTextEditor* item = editor();
    if (!item) return state;
    state.editable = true;
    state.multiLine = true;
    state.focusable = true;
    state.selectableText = true;
    // Focus and visibility follow the item at the time of each query; the other flags are fixed.
    state.focused = item->hasActiveFocus();
    state.invisible = !item->isVisible();
    return state;
}

QString EditorAccessible::text(QAccessible::Text which) const
{
    PlainTextEditor* item = editor();
    if (!item) return {};
    switch (which) {
    case QAccessible::Name: {
        // The name the QML gives (`Accessible.name`), else the placeholder text, as Qt's text
        // area does.
        const QString named = QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString();
        return named.isEmpty() ? item->property("placeholderText").toString() : named;
    }
    case QAccessible::Value:
        // Example: a 70,000-unit text gives an empty value, so a reader falls back to text(start,
        // end) ranges; at 65,536 units or fewer the whole text is returned.
        return item->length() <= longest_value ? item->text() : QString();
    default:
        return {};
    }
}

QRect EditorAccessible::toScreen(const QRectF& rect) const
{
    PlainTextEditor* item = editor();
    if (!item || !item->window()) return {};
    // Item coordinates go to the scene, then the scene's top-left point to global screen
    // coordinates; the size is only rounded.
    const QRectF scene = item->mapRectToScene(rect);
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

// The part of the editor in view.
QRect EditorAccessible::rect() const
{
    PlainTextEditor* item = editor();
    if (!item) return {};
    const QRectF bounds = item->boundingRect();
    // With an empty viewport the whole bounding rectangle is reported; otherwise just the part of
    // it inside the viewport.
    const QRectF view = item->viewport().isEmpty() ? bounds : item->viewport().intersected(bounds);
    return toScreen(view);
}

void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    PlainTextEditor* item = editor();
    // Only selection 0 exists; any other index, or start equal to end, leaves both offsets at 0.
    if (!item || selectionIndex != 0 || item->selectionStart() == item->selectionEnd()) return;
    *startOffset = item->selectionStart();
    *endOffset = item->selectionEnd();
}

int EditorAccessible::selectionCount() const
{
    PlainTextEditor* item = editor();
    return item && item->selectionStart() != item->selectionEnd() ? 1 : 0;
}

// The editor holds one selection, so an added one replaces the current one.
void EditorAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void EditorAccessible::removeSelection(int selectionIndex)
{
    if (PlainTextEditor* item = editor(); item && selectionIndex == 0) item->setCursorPosition(item->cursorPosition());
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (PlainTextEditor* item = editor(); item && selectionIndex == 0) item->select(startOffset, endOffset);
}

int EditorAccessible::cursorPosition() const { return editor() ? editor()->cursorPosition() : 0; }

void EditorAccessible::setCursorPosition(int position)
{
    if (PlainTextEditor* item = editor()) item->setCursorPosition(position);
}

QString EditorAccessible::text(int startOffset, int endOffset) const
{
    PlainTextEditor* item = editor();
    if (!item) return {};
    // Both ends are clamped to the text, with the end no lower than the start, so e.g. text(5, 2)
    // on a 10-unit text gives an empty string.
    startOffset = std::clamp(startOffset, 0, item->length());
    endOffset = std::clamp(endOffset, startOffset, item->length());
    return item->m_text.mid(startOffset, endOffset - startOffset);
}

// The character, word, sentence or line at `offset`, found within its own line (with the line's
// end): a line never wraps, so it is also the paragraph.
QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    PlainTextEditor* item = editor();
    if (!item) return {};
    const int length = item->length();
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = length;
        return text(0, length);
    }
    offset = std::clamp(offset, 0, length);
    const TextLines& lines = item->m_lines;
    const int line = lines.lineOf(offset);
    const int lineStart = lines.lineStart(line);
    // Ranges run to the next line's start, so they include the line's end; the last line ends at
    // the text length.
    const int lineNext = line + 1 < lines.lineCount() ? lines.lineStart(line + 1) : length;
    if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) {
        *startOffset = lineStart;
        *endOffset = lineNext;
        return text(lineStart, lineNext);
    }
    // Past the last character there is nothing to measure: an empty range at the length.
    if (offset == length) {
        *startOffset = *endOffset = length;
        return {};
    }
    if (offset >= lines.lineEnd(line)) {  // in the line end: it is one character
        *startOffset = lines.lineEnd(line);
        *endOffset = lineNext;
        return text(*startOffset, *endOffset);
    }
    // The line without its end, so boundaries never cross into the next line.
    const QString chars = text(lineStart, lines.lineEnd(line));
    const QTextBoundaryFinder::BoundaryType kind = boundaryType == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                                                   : boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                                               : QTextBoundaryFinder::Sentence;
    QTextBoundaryFinder finder(kind, chars);
    const int at = offset - lineStart;
    finder.setPosition(at);
    // Within a unit, the start steps back to the previous boundary and the end forward to the
    // next; e.g. a word query at offset 6 of a line "foo bar" starting at 0 gives 4 to 7, "bar".
    // The finder returns -1 where no boundary exists, which the next two lines turn into the
    // line's ends.
    int from = finder.isAtBoundary() ? at : static_cast<int>(finder.toPreviousBoundary());
    finder.setPosition(at);
    int to = static_cast<int>(finder.toNextBoundary());
    if (from < 0) from = 0;
    if (to < 0) to = static_cast<int>(chars.size());
    *startOffset = lineStart + from;
    *endOffset = lineStart + to;
    return chars.mid(from, to - from);
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // The unit before is the one holding the character just before this unit's start; e.g. for
    // "bar" in "foo bar" (start 4) it is the unit at 3, the space. A start of 0, or -1 with no
    // editor, means nothing precedes.
    if (start <= 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // An end of -1 (no editor) or at the text length leaves nothing after.
    if (end < 0 || end >= characterCount()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

int EditorAccessible::characterCount() const { return editor() ? editor()->length() : 0; }

QRect EditorAccessible::characterRect(int offset) const
{
    PlainTextEditor* item = editor();
    // The offset at the text length has no character, so it has no rectangle.
    if (!item || offset < 0 || offset >= item->length()) return {};
    const QRectF at = item->positionToRectangle(offset);
    const QRectF next = item->positionToRectangle(offset + 1);
    // Width is the gap to the next position when it lies on the same row to the right; otherwise
    // the layout's advance width is used.
    const qreal width = next.y() == at.y() && next.x() > at.x() ? next.x() - at.x() : item->m_layout.advance();
    return toScreen(QRectF(at.x(), at.y(), width, at.height()));
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const
{
    PlainTextEditor* item = editor();
    if (!item || !item->window()) return -1;
    // The reverse of toScreen: global point to scene, then scene to item, before asking the editor
    // for the offset.
    const QPointF local = item->mapFromScene(item->window()->mapFromGlobal(point));
    return item->positionAt(local.x(), local.y());
}

// Plain text: no attributes, one run over the whole text.
QString EditorAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// Edits made through assistive technology are the user's: undone by Ctrl+Z and told as edits.
void EditorAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void EditorAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    PlainTextEditor* item = editor();
    if (!item) return;
    // Reversed ends are swapped, so e.g. (8, 3) replaces the five units from offset 3.
    if (startOffset > endOffset) std::swap(startOffset, endOffset);
    item->replace(startOffset, endOffset - startOffset, text, UndoStack::Kind::Other);
}

}  // namespace tarnwick
