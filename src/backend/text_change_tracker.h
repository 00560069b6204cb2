#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QQuickTextDocument>
#include <QString>
#include <QVariantList>

class QQuickItem;
class QTextDocument;

namespace tarnwick {

// `TextChangeTracker` in QML: follows the document of a `TextEdit`/`TextArea` change by change,
// so that neither QML nor the backend needs the whole text after each key.
//
// - `edited(position, removed, added)` tells a change the user made (typing, input method,
//   paste by key, menu or middle click, drop, undo, redo): `removed` UTF-16 units at
//   `position` were replaced by `added`. A text set by code (the `text` property) empties the
//   document's undo history and is not announced.
// - `placeholders` lists the "{{name}}" spans of the text in order, as
//   {start, end (exclusive), key, text}; braces around blanks only name nothing and are left out.
//   Looked for again only when a change touches braces or falls after a "{{"; others move the
//   spans after them.
// - It has the editor draw only the lines in view, whatever the length of its text.
class TextChangeTracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QVariantList placeholders READ placeholders NOTIFY placeholdersChanged)
public:
    using QObject::QObject;

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    QVariantList placeholders() const { return m_placeholders; }

    // The text as followed so far (newlines as "\n"); for tests.
    Q_INVOKABLE QString trackedText() const { return m_text; }

signals:
    void documentChanged();
    void placeholdersChanged();
    void edited(int position, int removed, const QString& added);

private slots:
    void observeViewport();
    void resumeLayout();

private:
    void follow(int position, int removed, int added);
    void findPlaceholders();
    void shiftPlaceholders(int position, int delta);
    void deferLayout();

    // Changes that add this many characters are laid out whole once they are in.
    static constexpr int whole_layout_change = 1 << 16;

    QPointer<QQuickTextDocument> m_document;
    QPointer<QTextDocument> m_textDocument;
    QPointer<QQuickItem> m_editor;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_editorConnection;
    QMetaObject::Connection m_layoutConnection;
    QSizeF m_pageSize;
    bool m_layoutDeferred = false;
    QString m_text;
    qsizetype m_openBraces = 0;  // the "{" in the text
    QVariantList m_placeholders;
};

}  // namespace tarnwick
