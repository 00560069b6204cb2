#pragma once

#include "layout_cache.h"
#include "placeholder_spans.h"
#include "text_lines.h"
#include "undo_stack.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <optional>

namespace tarnwick {

class CaretItem;

// `PlainTextEditor` in QML: a plain-text editor of unwrapped lines whose work per key and per
// frame follows what is in view, not the length of the text, so that a body of megabytes edits
// as quickly as a short one.
//
// Like Qt's `TextEdit` it is as large as its text (its implicit size is `contentWidth` by
// `contentHeight`) and goes into a `Flickable`; `viewport` is the part of it in view, in its own
// coordinates, and only that part is laid out and drawn.
//
// - `edited(position, removed, added)` tells each change the user made (keys, input method,
//   paste, cut, middle-click paste, undo, redo): `removed` UTF-16 units at `position` were
//   replaced by `added`. A text set by code is not announced and empties the undo history.
// - `placeholdersInView` lists the "{{name}}" placeholders in view (found as a send finds them,
//   see PlaceholderSpans), in order, as {start, end (exclusive), key, shownEnd}: `shownEnd` is
//   where the span's first line ends in it. Braces around blanks only name nothing and are left
//   out; a name too long for any variable (over 128 units) is given as an empty key. It changes
//   with the text and as the view moves, so QML only ever holds what it draws.
// - A line ends at "\r\n", "\r" or "\n", and the text keeps each as it is. Enter types the
//   line end the text already has (so a CR LF text stays CR LF); a pasted "\r\n" or "\r"
//   comes in as "\n".
//
// The text and its line index (`TextLines`), the laid-out lines (`LayoutCache`) and the undo
// history (`UndoStack`) live apart from the item; the item draws the lines in view into one
// image and the cursor as a small item of its own, so that a blink draws nothing again.
class PlainTextEditor : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int length READ length NOTIFY textChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY lineCountChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    Q_PROPERTY(bool cursorVisible READ hasActiveFocus NOTIFY cursorVisibleChanged)
    Q_PROPERTY(QRectF cursorRectangle READ cursorRectangle NOTIFY cursorRectangleChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY contentSizeChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentSizeChanged)
    Q_PROPERTY(qreal lineHeight READ lineHeight NOTIFY fontChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(qreal tabStopDistance READ tabStopDistance WRITE setTabStopDistance NOTIFY fontChanged)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY colorsChanged)
    Q_PROPERTY(QColor selectionColor MEMBER m_selectionColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor selectedTextColor MEMBER m_selectedTextColor NOTIFY colorsChanged)
    Q_PROPERTY(QString placeholderText MEMBER m_placeholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(QColor placeholderTextColor MEMBER m_placeholderTextColor NOTIFY colorsChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoStateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoStateChanged)
    Q_PROPERTY(QVariantList placeholdersInView READ placeholdersInView NOTIFY placeholdersInViewChanged)
    Q_PROPERTY(QRectF viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
public:
    explicit PlainTextEditor(QQuickItem* parent = nullptr);
    ~PlainTextEditor() override;

    QString text() const { return m_lines.text(); }
    void setText(const QString& text);
    // Shows the text of `source`'s property `name` (a model row's role), read here rather than
    // in script: a text of megabytes is handed over shared, never made a script string, whose
    // size alone sets the script engine's collector off. No source shows no text.
    Q_INVOKABLE void showTextOf(QObject* source, const QString& name);
    int length() const { return m_lines.length(); }
    int lineCount() const { return m_lines.lineCount(); }
    int cursorPosition() const { return m_cursor; }
    void setCursorPosition(int position);
    int selectionStart() const { return std::min(m_anchor, m_cursor); }
    int selectionEnd() const { return std::max(m_anchor, m_cursor); }
    QString selectedText() const;
    QRectF cursorRectangle() const { return positionToRectangle(m_cursor); }
    qreal contentWidth() const;
    qreal contentHeight() const { return lineCount() * lineHeight(); }
    qreal lineHeight() const { return m_layout.lineHeight(); }
    QFont font() const { return m_layout.font(); }
    void setFont(const QFont& font);
    qreal tabStopDistance() const { return m_layout.tabStopDistance(); }
    void setTabStopDistance(qreal distance);
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    QVariantList placeholdersInView() const { return m_placeholdersInView; }
    QRectF viewport() const { return m_viewport; }
    void setViewport(const QRectF& viewport);

    Q_INVOKABLE QRectF positionToRectangle(int position) const;
    Q_INVOKABLE int positionAt(qreal x, qreal y) const;
    Q_INVOKABLE void select(int start, int end);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void textChanged();
    void lineCountChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void cursorRectangleChanged();
    void cursorVisibleChanged();
    void contentSizeChanged();
    void fontChanged();
    void colorsChanged();
    void placeholderTextChanged();
    void undoStateChanged();
    void placeholdersInViewChanged();
    void viewportChanged();
    void edited(int position, int removed, const QString& added);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;

private:
    using EditKind = UndoStack::Kind;

    int lineOf(int position) const { return m_lines.lineOf(position); }
    int lineStart(int line) const { return m_lines.lineStart(line); }
    int lineEnd(int line) const { return m_lines.lineEnd(line); }
    qreal cursorX(int position) const { return m_layout.cursorX(position); }
    int nextPosition(int position, bool words) const { return m_layout.nextPosition(position, words); }
    int previousPosition(int position, bool words) const { return m_layout.previousPosition(position, words); }
    int positionOnLine(int line, qreal x) const { return m_layout.positionOnLine(line, x); }

    void replace(int position, int removed, const QString& added, EditKind kind);
    void applyText(int position, int removed, const QString& added);
    QString lineBreakAt(int line) const;
    void insertByUser(QString text, EditKind kind = EditKind::Other);
    void takeStep(std::optional<UndoStack::Step> step, bool back);
    void removeByUser(int start, int end, EditKind kind);
    void moveCursor(int position, bool keepAnchor, bool keepGoal = false);
    int outsideLineEnd(int position) const;
    void setSelection(int anchor, int cursor);
    void offerPrimarySelection();
    bool handleKey(QKeyEvent* event, bool dryRun);
    int pageLines() const;
    void selectWordAt(int position);
    void selectLineAt(int position);
    void restartBlink();
    void placeCaret();
    void autoScroll();
    void announceSize(qreal oldWidth, int oldLines);
    void announceEdit(int position, const QString& removed, const QString& added);

    // Reads the text by ranges and lines, and edits as the user does.
    friend class EditorAccessible;

    QRectF shownArea() const;
    void showPlaceholdersInView();

    TextLines m_lines;
    const QString& m_text = m_lines.text();  // read here; every change goes through m_lines
    mutable LayoutCache m_layout{m_lines};
    UndoStack m_history;
    qreal m_measuredWidth = 0;  // the widest line laid out so far
    int m_anchor = 0;
    int m_cursor = 0;
    qreal m_goalX = -1;  // where Up and Down aim, while they repeat
    QString m_preedit;

    QColor m_color{Qt::black};
    QColor m_selectionColor{QColor(0x33, 0x99, 0xff)};
    QColor m_selectedTextColor{Qt::white};
    QString m_placeholderText;
    QColor m_placeholderTextColor{Qt::gray};

    QRectF m_viewport;
    QImage m_image;  // what is in view, drawn on the UI thread
    QRectF m_imageRect;
    bool m_imageChanged = false;

    CaretItem* m_caret = nullptr;
    QTimer m_blink;
    bool m_cursorShown = true;
    QTimer m_scrollTimer;
    QPointF m_dragPoint;  // in the scene, while the left button selects
    bool m_selecting = false;
    qint64 m_lastDoubleClick = 0;
    QPointF m_doubleClickPoint;

    PlaceholderSpans m_spans;
    QVariantList m_placeholdersInView;
};

}  // namespace tarnwick
