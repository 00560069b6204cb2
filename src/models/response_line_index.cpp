/*
 * Indexes the lines of a response text for a viewer that shows it either line by line or wrapped
 * to a column count. A worker thread, started in the constructor, runs `run`. There it builds a
 * LineTable (line-start offsets every `stride` lines plus the lengths of long lines) and, when
 * columns are wanted, a WrapLayout (row counts at the same checkpoints). The UI thread posts work
 * through `post_lines` and `rebuildWrap` with revision numbers. Results come back through
 * `results_` under `mutex_` and a queued `take_results`, which installs only the latest revisions.
 * Replaced tables and layouts go back to the worker through `retired_`, so it is the worker that
 * frees them.
 */
#include "models/response_line_index.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QStringView>
#include <QtQml/qqml.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick {
namespace {

// How often the builders ask whether their work was replaced (in lines).
constexpr std::int64_t cancel_check_lines = 1 << 16;

// Calls `found(offset)` for each line feed of the text in order: a text of bytes through
// memchr, one of UTF-8 or UTF-16 sixteen bytes at a time where the processor allows. Stops
// when `found` returns false, or when `cancelled` (asked between blocks of a million units, so
// that one huge line is no exception) answers true; returns false when it stopped.
template <class Found>
bool scan_line_feeds(const DisplayText& text, Found&& found, const std::function<bool()>& cancelled)
{
    // Cancellation is asked once per block of 2^20 units, never before the first block.
    constexpr std::int64_t block = 1 << 20;
    if (text.form() == DisplayText::Form::Utf8) {
        // Each byte adds its units: none for a continuation byte, two for the lead byte of a
        // four-byte sequence, one for any other. Sixteen bytes at a time where the processor
        // allows, their units added up in the register.
        const std::string_view bytes = text.utf8();
        const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto size = static_cast<std::int64_t>(bytes.size());
        std::int64_t position = 0;  // in units, of byte `i`
        // The scalar step for one byte: for example, "é\n" is the bytes C3 A9 0A, so C3 adds one
        // unit, A9 adds none, and the feed is reported at unit 1.
        const auto step = [&](unsigned char b) {
            if (b == '\n' && !found(position)) return false;
            if ((b & 0xC0) != 0x80) position += b >= 0xF0 ? 2 : 1;
            return true;
        };
        // `i` carries over from one block to the next. The vector loop stops short of the block
        // end, and the scalar loop then finishes the tail, so each block starts with `i` equal to
        // `begin`.
        for (std::int64_t i = 0, begin = 0; begin < size; begin += block) {
            if (begin > 0 && cancelled && cancelled()) return false;
            const std::int64_t end = std::min(size, begin + block);
#if defined(__SSE2__)
            const __m128i feed = _mm_set1_epi8('\n');
            const __m128i one = _mm_set1_epi8(1);
            for (; i + 16 <= end; i += 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, feed)));
                // A chunk with no high bit set is plain ASCII: each byte is one unit, so a feed's
                // position is its byte index added to `position`.
                if (_mm_movemask_epi8(chunk) == 0) {
                    for (; feeds != 0; feeds &= feeds - 1)
                        if (!found(position + std::countr_zero(feeds))) return false;
                    position += 16;
                    continue;
                }
                // As signed bytes, continuation bytes lie below -64 and four-byte leads from -16 to -1.
                const __m128i continuation = _mm_cmplt_epi8(chunk, _mm_set1_epi8(-64));
                // Both compares together select the signed bytes -16 to -1, that is 0xF0 to 0xFF.
                const __m128i four_byte_lead = _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8(-17)),
                                                             _mm_cmplt_epi8(chunk, _mm_setzero_si128()));
                // The compares give -1 where true, so each byte gets 1 - 1 = 0 units as a
                // continuation byte, 1 + 1 = 2 as a four-byte lead, and 1 otherwise.
                const __m128i units = _mm_sub_epi8(_mm_add_epi8(one, continuation), four_byte_lead);
                // Four shift-and-add steps (by 1, 2, 4 and 8 bytes) leave in byte k the units of
                // bytes 0 through k. At most 32 in all, this fits in a byte.
                __m128i sum = _mm_add_epi8(units, _mm_slli_si128(units, 1));  // units up to each byte
                sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 2));
                sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 4));
                sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 8));
                alignas(16) unsigned char before[16];
                // Subtracting each byte's own units leaves the units before it, which is the
                // offset of a feed at that byte.
                _mm_store_si128(reinterpret_cast<__m128i*>(before), _mm_sub_epi8(sum, units));
                for (; feeds != 0; feeds &= feeds - 1)
                    if (!found(position + before[std::countr_zero(feeds)])) return false;
                // Byte 15 of the sum, the high half of word 7, is the chunk's total units.
                position += static_cast<unsigned>(_mm_extract_epi16(sum, 7)) >> 8;
            }
#endif
            for (; i < end; ++i)
                if (!step(s[i])) return false;
        }
        // Asked once more at the end, so a cancel during the last block still reports the scan as
        // stopped.
        return !(cancelled && cancelled());
    }
    // The other forms yield their units directly, so offsets are indexes into them; a one-byte
    // form is searched with memchr inside each block.
    return text.visit([&](const auto* units, std::int64_t size) {
        for (std::int64_t begin = 0; begin < size; begin += block) {
            if (begin > 0 && cancelled && cancelled()) return false;
            const std::int64_t end = std::min(size, begin + block);
            std::int64_t i = begin;
            if constexpr (sizeof(*units) == 1) {
                while (const void* hit = std::memchr(units + i, '\n', static_cast<std::size_t>(end - i))) {
                    i = static_cast<const char*>(hit) - units;
                    if (!found(i)) return false;
                    ++i;
                }
            } else {
#if defined(__SSE2__)
                // Eight 16-bit units per chunk. A matching unit sets two mask bits, so half the
                // bit index is the unit's index.
                const __m128i feed = _mm_set1_epi16(static_cast<short>(u'\n'));
                for (; i + 8 <= end; i += 8) {
                    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
                    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, feed)));
                    while (mask != 0) {
                        const int bit = std::countr_zero(mask);
                        if (!found(i + bit / 2)) return false;
                        mask &= ~(3u << bit);  // a matching unit sets two bits
                    }
                }
#endif
                for (; i < end; ++i)
                    if (units[i] == u'\n' && !found(i)) return false;
            }
        }
        return !(cancelled && cancelled());
    });
}

// Walks the lines of a table from one of its checkpoints.
class LineCursor {
public:
    // The cursor starts at line k × stride at offset checkpoints[k], with `long_` on the first
    // long line at or after it, so that entry matches when the walk reaches it.
    LineCursor(const LineTable& table, std::size_t checkpoint)
        : table_(table),
          line_(static_cast<std::int64_t>(checkpoint) * LineTable::stride),
          offset_(table.checkpoints[checkpoint]),
          long_(std::lower_bound(table.long_lines.begin(), table.long_lines.end(), line_,
                                 [](const auto& entry, std::int64_t line) { return entry.first < line; }))
    {
    }

    std::int64_t line() const { return line_; }
    std::int64_t offset() const { return offset_; }

    std::int64_t length() const
    {
        // A long line's exact length is stored, so no search is needed.
        if (long_ != table_.long_lines.end() && long_->first == line_) return long_->second;
        // A line not listed as long ends within `long_line` characters, or the text does.
        const std::int64_t size = table_.text.size();
        const std::int64_t window = std::min<std::int64_t>(size - offset_, LineTable::long_line + 1);
        const auto found = table_.text.index_of('\n', offset_, window);
        // No feed in the window means the line runs to the end of the text, as the last line does.
        return found < 0 ? size - offset_ : found;
    }

    void advance(std::int64_t length)
    {
        // When leaving a long line, `long_` moves to the next entry; the offset skips the feed as
        // well.
        if (long_ != table_.long_lines.end() && long_->first == line_) ++long_;
        offset_ += length + 1;
        ++line_;
    }

private:
    const LineTable& table_;
    std::int64_t line_;
    std::int64_t offset_;
    std::vector<std::pair<std::int64_t, std::int64_t>>::const_iterator long_;
};

LineCursor cursor_before(const LineTable& table, std::int64_t line)
{
    LineCursor cursor(table, static_cast<std::size_t>(line / LineTable::stride));
    while (cursor.line() < line) cursor.advance(cursor.length());
    return cursor;
}

std::int64_t clamp_line(const LineTable& table, std::int64_t line)
{
    // A table always has at least one line, so the range is never empty; negative lines map to 0,
    // lines past the end to the last line.
    return std::clamp<std::int64_t>(line, 0, table.line_count - 1);
}

std::int64_t rows_of(std::int64_t length, std::int64_t columns)
{
    // An empty line still takes one row. For example, length 10 at 4 columns takes (10 + 3) / 4 =
    // 3 rows.
    return length == 0 ? 1 : (length + columns - 1) / columns;
}

}  // namespace

std::int64_t LineTable::line_start(std::int64_t line) const
{
    return cursor_before(*this, clamp_line(*this, line)).offset();
}

std::int64_t LineTable::line_length(std::int64_t line) const
{
    return cursor_before(*this, clamp_line(*this, line)).length();
}

std::shared_ptr<const LineTable> build_line_table(const DisplayText& text, const std::function<bool()>& cancelled)
{
    auto table = std::make_shared<LineTable>();
    table->text = text;
    std::int64_t start = 0;
    std::int64_t line = 0;
    // Records the widest line and every line longer than `long_line`, in line order, which the
    // cursor's `lower_bound` relies on.
    const auto end_line = [&](std::int64_t end) {
        const std::int64_t length = end - start;
        table->max_line_length = std::max(table->max_line_length, length);
        if (length > LineTable::long_line) table->long_lines.emplace_back(line, length);
    };
    const bool complete = scan_line_feeds(text, [&](std::int64_t feed) {
        end_line(feed);
        ++line;
        start = feed + 1;
        // The checkpoint is the offset where line number `line` begins, right after the feed.
        if (line % LineTable::stride == 0) table->checkpoints.push_back(start);
        // Besides the check once per block, cancellation is also asked every `cancel_check_lines`
        // lines, so a text of many short lines stops promptly too.
        return line % cancel_check_lines != 0 || !cancelled || !cancelled();
    }, cancelled);
    // A cancelled build yields null, and the caller discards the work.
    if (!complete) return nullptr;
    // The last line ends at the end of the text. For example, "a\nb\n" has three lines, of lengths
    // 1, 1 and 0, and an empty text has one empty line.
    end_line(text.size());
    table->line_count = line + 1;
    return table;
}

std::shared_ptr<const WrapLayout> build_wrap_layout(std::shared_ptr<const LineTable> table, std::int64_t columns,
                                                    const std::function<bool()>& cancelled)
{
    auto layout = std::make_shared<WrapLayout>();
    layout->columns = std::max<std::int64_t>(columns, 1);
    layout->checkpoints.reserve(table->checkpoints.size());
    std::int64_t rows = 0;
    std::int64_t start = 0;
    std::int64_t line = 0;
    // The text is scanned again rather than read through the table, and each line adds its wrapped
    // row count.
    const bool complete = scan_line_feeds(table->text, [&](std::int64_t feed) {
        rows += rows_of(feed - start, layout->columns);
        start = feed + 1;
        ++line;
        if (line % LineTable::stride == 0) layout->checkpoints.push_back(rows);
        return line % cancel_check_lines != 0 || !cancelled || !cancelled();
    }, cancelled);
    if (!complete) return nullptr;
    rows += rows_of(table->text.size() - start, layout->columns);
    // Even an empty text has one row, so `row` can always clamp into a valid range.
    layout->row_count = std::max<std::int64_t>(rows, 1);
    // The layout holds its table, so `take_results` can tell whether it was built for the lines
    // now shown.
    layout->table = std::move(table);
    return layout;
}

WrapRow WrapLayout::row(std::int64_t row) const
{
    row = std::clamp<std::int64_t>(row, 0, row_count - 1);
    // The last checkpoint at or below the row picks the block of `stride` lines that holds it.
    const auto chunk = std::upper_bound(checkpoints.begin(), checkpoints.end(), row) - checkpoints.begin() - 1;
    LineCursor cursor(*table, static_cast<std::size_t>(chunk));
    std::int64_t first_row = checkpoints[static_cast<std::size_t>(chunk)];
    for (;;) {
        const std::int64_t length = cursor.length();
        const std::int64_t rows = rows_of(length, columns);
        // The walk also stops at the last line, so a row beyond every line's rows still lands on a
        // valid line.
        if (row < first_row + rows || cursor.line() >= table->line_count - 1) {
            // For example, at 4 columns a line of length 10 in its third row gives start 8 and
            // length min(4, 2) = 2.
            const std::int64_t start = std::min(length, (row - first_row) * columns);
            return {cursor.line(), start, std::min(columns, length - start), row == first_row};
        }
        first_row += rows;
        cursor.advance(length);
    }
}

ResponseLineIndex::ResponseLineIndex(QObject* parent)
    : QObject(parent), lines_(build_line_table(DisplayText()))
{
    thread_ = std::thread([this, table = lines_] { run(table); });
}

ResponseLineIndex::~ResponseLineIndex()
{
    {
        const std::lock_guard lock(mutex_);
        // `stopping_` is set under the lock so the worker's wait sees it, and `stop_` makes any
        // build under way cancel at its next check; only then is the worker woken and joined.
        stopping_ = true;
    }
    stop_ = true;
    wake_.notify_all();
    thread_.join();
}

void ResponseLineIndex::setTextModel(QAbstractItemModel* model)
{
    if (model == model_) return;
    // The old model's connections go first, so its signals no longer reach this object.
    for (const auto& connection : model_connections_) disconnect(connection);
    model_connections_.clear();
    model_ = model;
    if (model != nullptr) {
        const auto refresh = [this] { refresh_source(); };
        model_connections_ = {
            connect(model, &QAbstractItemModel::dataChanged, this, &ResponseLineIndex::on_data_changed),
            connect(model, &QAbstractItemModel::modelReset, this, refresh),
            connect(model, &QAbstractItemModel::layoutChanged, this, refresh),
            connect(model, &QAbstractItemModel::rowsInserted, this, refresh),
            connect(model, &QAbstractItemModel::rowsRemoved, this, refresh),
            connect(model, &QAbstractItemModel::rowsMoved, this, refresh),
            connect(model, &QObject::destroyed, this, refresh),
        };
    }
    // The role number is looked up again because the same role name may have another number in the
    // new model.
    role_ = role_number_of(role_name_);
    emit textSourceChanged();
    refresh_source();
}

int ResponseLineIndex::role_number_of(const QString& name) const
{
    // No model, or a name the model does not list, gives -1, and `refresh_source` then reads no
    // text.
    return model_ != nullptr ? model_->roleNames().key(name.toUtf8(), -1) : -1;
}

void ResponseLineIndex::setTextRow(int row)
{
    if (row == row_) return;
    row_ = row;
    emit textSourceChanged();
    refresh_source();
}

void ResponseLineIndex::setTextRole(const QString& role)
{
    if (role == role_name_) return;
    role_name_ = role;
    role_ = role_number_of(role);
    emit textSourceChanged();
    refresh_source();
}

void ResponseLineIndex::on_data_changed(const QModelIndex& top_left, const QModelIndex& bottom_right,
                                        const QList<int>& roles)
{
    // Changes to other rows, or inside child items, do not concern the watched cell.
    if (row_ < top_left.row() || row_ > bottom_right.row() || top_left.parent().isValid()) return;
    // An empty role list means all roles changed.
    if (roles.isEmpty() || roles.contains(role_)) refresh_source();
}

void ResponseLineIndex::refresh_source()
{
    DisplayText text;
    // A missing model, an unknown role or a row out of range all leave an empty text.
    if (model_ && role_ >= 0 && row_ >= 0 && row_ < model_->rowCount())
        text = read_display_text(*model_, model_->index(row_, 0), role_);
    // The same string, or a small one that reads the same (a model may make it anew each time).
    const bool same = text.shares(source_) || (text.size() < (1 << 16) && text == source_);
    if (same) return;
    source_ = std::move(text);
    // Only the source changes here; nothing is rebuilt until `post_lines` is called.
    emit sourceTextChanged();
}

void ResponseLineIndex::post_lines(int revision, DisplayText text)
{
    // The latest revision is kept on the UI thread for `take_results`; the posted one, under the
    // lock, is the one the worker reads.
    latest_lines_revision_ = revision;
    {
        const std::lock_guard lock(mutex_);
        // A text not yet picked up by the worker is replaced, and a build under way sees the new
        // revision and cancels.
        pending_text_ = std::move(text);
        lines_pending_ = true;
        posted_lines_revision_ = revision;
    }
    wake_.notify_all();
}

bool ResponseLineIndex::rebuildWrap(int revision, int columns)
{
    latest_wrap_revision_ = revision;
    // Negative columns count as 0, which means no wrapping.
    columns = std::max(columns, 0);
    // Nothing needs building when wrapping is off, or when the layout already fits the current
    // lines and column count; the function then returns true at once.
    const bool current = columns == 0 || (layout_ && layout_->table == lines_ && layout_->columns == columns);
    {
        const std::lock_guard lock(mutex_);
        wanted_columns_ = columns;
        // Clearing `wrap_pending_` when current also cancels a wrap request still waiting.
        wrap_pending_ = !current;
        posted_wrap_revision_ = revision;
    }
    if (current) {
        if (columns == 0 && layout_) {
            layout_.reset();
            emit layoutChanged();
        }
        return true;
    }
    wake_.notify_all();
    return false;
}

QString ResponseLineIndex::lineSlice(qint64 line, qint64 from, qint64 count) const
{
    const LineCursor cursor = cursor_before(*lines_, clamp_line(*lines_, line));
    const std::int64_t length = cursor.length();
    // Both ends are clamped to the line. For example, with length 10, from 8 and count 5, the
    // count becomes 2.
    from = std::clamp<std::int64_t>(from, 0, length);
    count = std::clamp<std::int64_t>(count, 0, length - from);
    QString slice = lines_->text.mid(cursor.offset() + from, count);
    // One cell per unit: a tab, a carriage return or a line separator would otherwise take
    // another width, or another line, than the columns the viewer counts.
    for (QChar& unit : slice) {
        const char16_t c = unit.unicode();
        if (c < 0x20 || c == 0x7f || c == 0x85 || c == 0x2028 || c == 0x2029) unit = u' ';
    }
    return slice;
}

WrapRow ResponseLineIndex::row_at(qint64 row) const
{
    if (layout_) return layout_->row(row);
    // Without a layout, each row is one whole line.
    const std::int64_t line = clamp_line(*lines_, row);
    return {line, 0, lines_->line_length(line), true};
}

qint64 ResponseLineIndex::rowLine(qint64 row) const
{
    return layout_ ? layout_->row(row).line : clamp_line(*lines_, row);
}

qint64 ResponseLineIndex::rowStart(qint64 row) const { return layout_ ? layout_->row(row).start : 0; }

qint64 ResponseLineIndex::rowLength(qint64 row) const { return row_at(row).length; }

bool ResponseLineIndex::rowIsFirstSegment(qint64 row) const { return layout_ ? layout_->row(row).first : true; }

bool ResponseLineIndex::copyToClipboard(qint64 begin, qint64 end) const
{
    const DisplayText& text = lines_->text;
    begin = std::clamp<qint64>(begin, 0, text.size());
    end = std::clamp<qint64>(end, begin, text.size());
    // An empty range, or an application without a GUI (and so without a clipboard), copies nothing
    // and returns false.
    if (end == begin || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // The whole text is taken with `toString`, and only a partial range goes through `mid`.
    QGuiApplication::clipboard()->setText(begin == 0 && end == text.size() ? text.toString() : text.mid(begin, end - begin));
    return true;
}

void ResponseLineIndex::run(std::shared_ptr<const LineTable> table)
{
    for (;;) {
        std::unique_lock lock(mutex_);
        // One kind of work is done per wake: retired objects, then new lines, then a new wrap.
        wake_.wait(lock, [this] { return stopping_ || lines_pending_ || wrap_pending_ || !retired_.empty(); });
        // Stopping returns at once, even with work still pending.
        if (stopping_) return;
        if (!retired_.empty()) {
            std::vector<std::shared_ptr<const void>> retired;
            // Retired objects are swapped out under the lock but freed after it is released, so a
            // large table's release never holds up the UI thread's posts.
            retired.swap(retired_);
            lock.unlock();
            retired.clear();
            continue;
        }
        // The column count is read under the lock, together with the pending request.
        const int columns = wanted_columns_;
        if (lines_pending_) {
            const DisplayText text = std::move(pending_text_);
            pending_text_ = DisplayText();
            lines_pending_ = false;
            wrap_pending_ = false;  // the layout for the new table comes with it
            const int revision = posted_lines_revision_;
            lock.unlock();
            const auto replaced = [this, revision] { return stop_ || posted_lines_revision_ != revision; };
            auto built = build_line_table(text, replaced);
            // A cancelled build means a newer text or a stop was posted, which the next wait will
            // find.
            if (!built) continue;
            std::shared_ptr<const WrapLayout> layout;
            // A layout for the wanted columns comes with the new table, so both are installed
            // together in one result.
            if (columns > 0) {
                layout = build_wrap_layout(built, columns, replaced);
                if (!layout) continue;
            }
            // Later wrap builds use the newest table built, even before the UI thread has
            // installed it.
            table = built;
            publish_lines(revision, std::move(built), std::move(layout));
        } else {
            wrap_pending_ = false;
            const int wrap_revision = posted_wrap_revision_;
            lock.unlock();
            // With wrapping turned off, there is nothing to build.
            if (columns == 0) continue;
            const int lines_revision = posted_lines_revision_;
            // The build cancels on a stop, a newer wrap request, or a newer text.
            auto layout = build_wrap_layout(table, columns, [this, wrap_revision, lines_revision] {
                return stop_ || posted_wrap_revision_ != wrap_revision || posted_lines_revision_ != lines_revision;
            });
            if (layout) publish_wrap(wrap_revision, std::move(layout));
        }
    }
}

// Results cross to the UI thread under `mutex_`; the queued call itself carries nothing, and
// is dropped with this object.
void ResponseLineIndex::publish_lines(int revision, std::shared_ptr<const LineTable> table,
                                      std::shared_ptr<const WrapLayout> layout)
{
    {
        const std::lock_guard lock(mutex_);
        results_.push_back({true, revision, std::move(table), std::move(layout)});
    }
    // Each result queues one call, but `take_results` drains all pending results, so a later call
    // may find none.
    QMetaObject::invokeMethod(this, "take_results", Qt::QueuedConnection);
}

void ResponseLineIndex::publish_wrap(int revision, std::shared_ptr<const WrapLayout> layout)
{
    {
        const std::lock_guard lock(mutex_);
        results_.push_back({false, revision, nullptr, std::move(layout)});
    }
    QMetaObject::invokeMethod(this, "take_results", Qt::QueuedConnection);
}

void ResponseLineIndex::take_results()
{
    std::vector<Result> results;
    {
        const std::lock_guard lock(mutex_);
        results.swap(results_);
    }
    std::vector<std::shared_ptr<const void>> retired;
    const auto retire = [&retired](auto&& old) {
        if (old) retired.push_back(std::move(old));
    };
    for (Result& result : results) {
        // A lines result replaces both the table and the layout; its layout is null when no
        // columns were wanted.
        if (result.lines) {
            if (result.revision == latest_lines_revision_) {
                retire(std::exchange(lines_, std::move(result.table)));
                retire(std::exchange(layout_, std::move(result.layout)));
                emit linesChanged();
                emit layoutChanged();
                emit linesReady(result.revision);
            }
        } else if (result.revision == latest_wrap_revision_ && result.layout->table == lines_) {
            retire(std::exchange(layout_, std::move(result.layout)));
            emit layoutChanged();
            emit wrapReady(result.revision);
        }
        // Whatever was installed has already been moved out and is null here; everything else was
        // dropped and goes to the worker to free.
        retire(std::move(result.table));  // what was dropped
        retire(std::move(result.layout));
    }
    // With nothing to free, the worker is not woken.
    if (retired.empty()) return;
    {
        const std::lock_guard lock(mutex_);
        std::move(retired.begin(), retired.end(), std::back_inserter(retired_));
    }
    wake_.notify_all();
}

void register_response_line_index()
{
    // Makes the type creatable in QML as ResponseLineIndex from the module "Tarnwick.Response"
    // 1.0.
    qmlRegisterType<ResponseLineIndex>("Tarnwick.Response", 1, 0, "ResponseLineIndex");
}

}  // namespace tarnwick
