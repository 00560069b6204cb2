#include "text_change_tracker.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarnwick {

namespace {

// The document's own characters as a plain text shows them (as QTextDocument::toPlainText).
void to_plain(QString& text)
{
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0xfdd0:  // beginning of a frame
        case 0xfdd1:  // end of a frame
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
}

bool has_brace(QStringView text)
{
    return text.contains(u'{') || text.contains(u'}');
}

// Whether `position` lies after a "{{" with no brace between: a change there without braces of
// its own can still make, change or end a placeholder.
bool inside_braces(const QString& text, int position)
{
    for (int i = position - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == u'}') return false;
        if (c == u'{') return i > 0 && text.at(i - 1) == u'{';
    }
    return false;
}

}  // namespace

void TextChangeTracker::setDocument(QQuickTextDocument* document)
{
    if (document == m_document) return;
    if (m_connection) disconnect(m_connection);
    if (m_layoutConnection) disconnect(m_layoutConnection);
    resumeLayout();
    if (m_editorConnection) disconnect(m_editorConnection);
    m_document = document;
    m_textDocument = document ? document->textDocument() : nullptr;
    m_editor = document ? qobject_cast<QQuickItem*>(document->parent()) : nullptr;
    if (m_editor) {
        m_editorConnection = connect(m_editor, SIGNAL(textChanged()), this, SLOT(observeViewport()));
        observeViewport();
    }
    m_text = m_textDocument ? m_textDocument->toPlainText() : QString();
    m_openBraces = m_text.count(u'{');
    if (m_textDocument) {
        m_connection = connect(m_textDocument, &QTextDocument::contentsChange, this,
                               [this](int position, int removed, int added) { follow(position, removed, added); });
        m_layoutConnection = connect(m_textDocument, &QTextDocument::contentsChanged, this, &TextChangeTracker::resumeLayout);
    }
    findPlaceholders();
    emit documentChanged();
}

void TextChangeTracker::follow(int position, int removed, int added)
{
    QTextDocument* doc = m_textDocument;
    if (!doc) return;
    // The document ends with a paragraph separator that its text leaves out; a change that
    // replaces the whole document counts it among both the removed and the added characters.
    const int old_size = static_cast<int>(m_text.size());
    const int new_size = std::max(0, doc->characterCount() - 1);
    position = std::clamp(position, 0, old_size);
    removed = std::clamp(removed, 0, old_size - position);
    added = std::clamp(new_size - old_size + removed, 0, new_size - position);

    observeViewport();
    if (added >= whole_layout_change) deferLayout();
    QString inserted;
    if (added > 0) {
        QTextCursor cursor(doc);
        cursor.setPosition(position);
        cursor.setPosition(position + added, QTextCursor::KeepAnchor);
        inserted = cursor.selectedText();
        to_plain(inserted);
    }
    const QStringView gone = QStringView(m_text).mid(position, removed);
    const bool braces = has_brace(inserted) || has_brace(gone);
    m_openBraces += inserted.count(u'{') - gone.count(u'{');
    m_text.replace(position, removed, inserted);
    if (braces || (m_openBraces > 0 && inside_braces(m_text, position)))
        findPlaceholders();
    else
        shiftPlaceholders(position, added - removed);

    // A text set by code replaces the document with its undo history off and emptied.
    if (doc->isUndoRedoEnabled() && (doc->isUndoAvailable() || doc->isRedoAvailable()))
        emit edited(position, removed, inserted);
}

// Qt's editor draws only the lines in view once it observes its viewport, which it turns on for
// a long text set whole, and off for a short one, but never for a text pasted or typed: without
// it a pasted text of megabytes is drawn whole at every frame (seconds each, and gigabytes).
void TextChangeTracker::observeViewport()
{
    if (m_editor && !(m_editor->flags() & QQuickItem::ItemObservesViewport))
        m_editor->setFlag(QQuickItem::ItemObservesViewport);
}

// Qt lays out an insertion of many lines line by line, and never ends once a line passes about
// 8.4 million pixels from the top (about 490,000 lines at 17 pixels: a 10 MB text). Laid out
// whole, the same text takes seconds. So a large change is left unlaid (a document without a
// page size has no layout) and the page size given back once the change is in: the document
// is then laid out whole.
void TextChangeTracker::deferLayout()
{
    QTextDocument* doc = m_textDocument;
    if (!doc || m_layoutDeferred) return;
    m_pageSize = doc->pageSize();
    m_layoutDeferred = true;
    doc->setPageSize(QSizeF(0, 0));
}

void TextChangeTracker::resumeLayout()
{
    if (!m_layoutDeferred) return;
    m_layoutDeferred = false;
    // The editor may have given its page size back already, which lays the text out.
    if (m_textDocument && m_textDocument->pageSize().isNull()) m_textDocument->setPageSize(m_pageSize);
}

// A change away from every placeholder moves the ones after it.
void TextChangeTracker::shiftPlaceholders(int position, int delta)
{
    if (delta == 0 || m_placeholders.isEmpty()) return;
    bool moved = false;
    for (QVariant& entry : m_placeholders) {
        QVariantMap span = entry.toMap();
        const int start = span.value(QStringLiteral("start")).toInt();
        if (start < position) continue;
        span[QStringLiteral("start")] = start + delta;
        span[QStringLiteral("end")] = span.value(QStringLiteral("end")).toInt() + delta;
        entry = span;
        moved = true;
    }
    if (moved) emit placeholdersChanged();
}

void TextChangeTracker::findPlaceholders()
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\{\\s*([^{}]+?)\\s*\\}\\}"));
    QVariantList found;
    for (auto it = pattern.globalMatch(m_text); it.hasNext();) {
        const auto match = it.next();
        const QString key = match.captured(1).trimmed();
        if (key.isEmpty()) continue;  // blanks only: no name, so no placeholder
        found.append(QVariantMap{{QStringLiteral("start"), match.capturedStart()},
                                 {QStringLiteral("end"), match.capturedEnd()},
                                 {QStringLiteral("key"), key},
                                 {QStringLiteral("text"), match.captured(0)}});
    }
    if (found.isEmpty() && m_placeholders.isEmpty()) return;
    m_placeholders = std::move(found);
    emit placeholdersChanged();
}

}  // namespace tarnwick
