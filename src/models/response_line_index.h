// The line table and the wrap layout of a response text, built off the UI thread.
//
// A response viewer shows only the rows in view, but it needs to know how many lines the text
// has, how long the longest is, and where any line or wrapped row starts. For a body of
// hundreds of megabytes that is too much work for the UI thread, and a table of every line
// would cost as much memory as the text. So the table keeps a checkpoint every few lines
// and the lengths of the few long lines; any other line is found by scanning forward from its
// checkpoint. The text itself is shared with the caller, never copied.
#pragma once

#include "models/display_text.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tarnwick {

// Lines are separated by "\n"; a carriage return stays part of its line. Positions and
// lengths count UTF-16 units. An empty text has one empty line.
struct LineTable {
    static constexpr std::int64_t stride = 32;        // lines between checkpoints
    static constexpr std::int64_t long_line = 1024;   // longer lines keep their length

    DisplayText text;  // shares the caller's text
    std::int64_t line_count = 1;
    std::int64_t max_line_length = 0;
    std::vector<std::int64_t> checkpoints{0};  // start of line k * stride
    std::vector<std::pair<std::int64_t, std::int64_t>> long_lines;  // (line, length), by line

    // `line` is clamped into the table.
    std::int64_t line_start(std::int64_t line) const;
    std::int64_t line_length(std::int64_t line) const;
};

// Builds the table of `text`; nullptr when `cancelled` answers true (asked now and then).
std::shared_ptr<const LineTable> build_line_table(const DisplayText& text, const std::function<bool()>& cancelled = {});

// One display row of a wrapped text.
struct WrapRow {
    std::int64_t line = 0;
    std::int64_t start = 0;   // first character of the row in its line
    std::int64_t length = 0;
    bool first = true;        // the row starts its line
};

// Rows of at most `columns` characters; an empty line takes one row.
struct WrapLayout {
    std::shared_ptr<const LineTable> table;
    std::int64_t columns = 1;
    std::int64_t row_count = 1;
    std::vector<std::int64_t> checkpoints{0};  // first row of line k * LineTable::stride

    // `row` is clamped into the layout.
    WrapRow row(std::int64_t row) const;
};

std::shared_ptr<const WrapLayout> build_wrap_layout(std::shared_ptr<const LineTable> table, std::int64_t columns,
                                                    const std::function<bool()>& cancelled = {});

// One per viewer. The viewer posts each new text and each new row width with a revision of its
// own; a thread of this object builds the table and the layout, and each result reaches the
// UI thread in one step. A result whose revision is no longer the latest is dropped, and work
// whose revision has been replaced stops early. Until a result lands, the last one stays.
//
// The text can also be read here from a model's role (textModel, textRow, textRole), so that
// it never becomes a script value: a script string lives until the engine next collects, and a
// replaced response would stay in memory with it. The index follows the model's changes and
// tells the viewer (sourceTextChanged) when the text it reads there is another one; a table it
// no longer shows is freed by its thread.
class ResponseLineIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 lineCount READ lineCount NOTIFY linesChanged)
    Q_PROPERTY(qint64 maxLineLength READ maxLineLength NOTIFY linesChanged)
    Q_PROPERTY(qint64 textLength READ textLength NOTIFY linesChanged)
    Q_PROPERTY(qint64 rowCount READ rowCount NOTIFY layoutChanged)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
    Q_PROPERTY(QAbstractItemModel* textModel READ textModel WRITE setTextModel NOTIFY textSourceChanged)
    Q_PROPERTY(int textRow READ textRow WRITE setTextRow NOTIFY textSourceChanged)
    Q_PROPERTY(QString textRole READ textRole WRITE setTextRole NOTIFY textSourceChanged)
    // The length of the text the model holds now (the table may still be of an earlier one).
    Q_PROPERTY(qint64 sourceLength READ sourceLength NOTIFY sourceTextChanged)

public:
    explicit ResponseLineIndex(QObject* parent = nullptr);
    ~ResponseLineIndex() override;

    qint64 lineCount() const { return lines_->line_count; }
    qint64 maxLineLength() const { return lines_->max_line_length; }
    qint64 textLength() const { return lines_->text.size(); }
    // Display rows: wrapped rows while a layout is current, else lines.
    qint64 rowCount() const { return layout_ ? layout_->row_count : lines_->line_count; }
    // Characters per row of the current layout, 0 without one.
    int columns() const { return layout_ ? static_cast<int>(layout_->columns) : 0; }

    QAbstractItemModel* textModel() const { return model_; }
    void setTextModel(QAbstractItemModel* model);
    int textRow() const { return row_; }
    void setTextRow(int row);
    QString textRole() const { return role_name_; }
    void setTextRole(const QString& role);
    qint64 sourceLength() const { return source_.size(); }

    // Builds the table of the text read from the model in the background; `linesReady(revision)`
    // follows unless a newer text was posted meanwhile.
    Q_INVOKABLE void rebuildLinesFromSource(int revision) { post_lines(revision, source_); }
    // The same for a text of the caller's (the window always shows a model's).
    void rebuildLines(int revision, const QString& text) { post_lines(revision, text); }
    // Lays the rows out at `columns` characters (0 for none). Returns true when the current
    // layout already is that one (or `columns` is 0), and then nothing follows; otherwise
    // `wrapReady(revision)` follows unless a newer layout was asked for meanwhile.
    Q_INVOKABLE bool rebuildWrap(int revision, int columns);

    Q_INVOKABLE qint64 lineStart(qint64 line) const { return lines_->line_start(line); }
    Q_INVOKABLE qint64 lineLength(qint64 line) const { return lines_->line_length(line); }
    // At most `count` characters of a line from `from`, cut at the line's end, for display:
    // control characters and line separators become blanks, so that each unit takes one cell.
    Q_INVOKABLE QString lineSlice(qint64 line, qint64 from, qint64 count) const;

    // Display rows (clamped), through the current layout or one row per line without one.
    Q_INVOKABLE qint64 rowLine(qint64 row) const;
    Q_INVOKABLE qint64 rowStart(qint64 row) const;
    Q_INVOKABLE qint64 rowLength(qint64 row) const;
    Q_INVOKABLE bool rowIsFirstSegment(qint64 row) const;

    // Puts the text between two offsets (clamped) on the system clipboard, exactly.
    // Returns false when the range is empty.
    Q_INVOKABLE bool copyToClipboard(qint64 begin, qint64 end) const;

signals:
    void linesChanged();
    void layoutChanged();
    void linesReady(int revision);
    void wrapReady(int revision);
    void textSourceChanged();
    void sourceTextChanged();

private slots:
    // UI thread: applies what the thread has finished, in order.
    void take_results();

private:
    // Reads the text from the model again; tells when it is another one.
    void refresh_source();
    // The number of the text model's role of that name (-1 without a model or such a role).
    int role_number_of(const QString& name) const;
    void on_data_changed(const QModelIndex& top_left, const QModelIndex& bottom_right, const QList<int>& roles);
    void post_lines(int revision, DisplayText text);
    WrapRow row_at(qint64 row) const;
    void run(std::shared_ptr<const LineTable> table);
    void publish_lines(int revision, std::shared_ptr<const LineTable> table, std::shared_ptr<const WrapLayout> layout);
    void publish_wrap(int revision, std::shared_ptr<const WrapLayout> layout);

    // UI thread: what the viewer shows.
    std::shared_ptr<const LineTable> lines_;
    std::shared_ptr<const WrapLayout> layout_;
    int latest_lines_revision_ = 0;
    int latest_wrap_revision_ = 0;

    // UI thread: where the text comes from, and the text read there.
    QPointer<QAbstractItemModel> model_;
    QList<QMetaObject::Connection> model_connections_;
    int row_ = -1;
    QString role_name_;
    int role_ = -1;
    DisplayText source_;

    // Finished work waiting for the UI thread: a line table (with its layout, if any) or a
    // layout alone.
    struct Result {
        bool lines;
        int revision;
        std::shared_ptr<const LineTable> table;
        std::shared_ptr<const WrapLayout> layout;
    };

    // Shared with the thread, under `mutex_`.
    std::mutex mutex_;
    std::vector<Result> results_;
    // Tables the viewer no longer shows: freed by the thread, as freeing a large text takes
    // longer than a frame.
    std::vector<std::shared_ptr<const void>> retired_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool lines_pending_ = false;
    DisplayText pending_text_;
    bool wrap_pending_ = false;
    int wanted_columns_ = 0;
    // Raised on each post so that running work can tell it was replaced.
    std::atomic<int> posted_lines_revision_{0};
    std::atomic<int> posted_wrap_revision_{0};
    std::atomic<bool> stop_{false};

    std::thread thread_;  // last: started after everything it reads, joined first
};

// Makes `ResponseLineIndex` available to QML (import Tarnwick.Response).
void register_response_line_index();

}  // namespace tarnwick
