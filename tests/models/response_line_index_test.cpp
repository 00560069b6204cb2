/*
 * Checks the line table and wrap layout built from a DisplayText against plain reference splits,
 * and the ResponseLineIndex object that builds them on its own thread. The helpers split and wrap
 * give the expected lines and rows; forms gives the same text as UTF-16, UTF-8 and, when all
 * ASCII, bytes, so each comparison runs over every form. build_line_table feeds build_wrap_layout,
 * and both take a cancel callback and give a null result when it answers true. ResponseLineIndex
 * is driven by rebuildLines and rebuildWrap with revision numbers, and wait_for spins the event
 * loop until linesReady or wrapReady arrives.
 */
#include "models/response_line_index.h"
#include "support/gui_application.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <string>
#include <vector>

using namespace tarnwick;

namespace {

// The clipboard test needs the shared GUI application for QGuiApplication::clipboard.
QGuiApplication& app() { return test::gui_application(); }

// Start and length in UTF-16 units; the line feed that ends a line is in neither.
struct Line {
    std::int64_t start;
    std::int64_t length;
};

// The plain reading: split on "\n", nothing else.
std::vector<Line> split(const QString& text)
{
    std::vector<Line> lines;
    std::int64_t start = 0;
    // Runs to text.size() inclusive so the end of the text closes the last line: "a\n" gives {0,1}
    // and {2,0}, and an empty text gives one empty line.
    for (std::int64_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n') {
            lines.push_back({start, i - start});
            start = i + 1;
        }
    }
    return lines;
}

// The text held as bytes, as a body of ASCII only is shown, when it is all ASCII.
std::optional<DisplayText> ascii_form(const QString& text)
{
    // Any unit at or above 0x80 rules out the byte form; below that, toStdString yields exactly
    // one byte per unit, so byte offsets equal unit offsets.
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return std::nullopt;
    auto bytes = std::make_shared<const std::string>(text.toStdString());
    return DisplayText::ascii(bytes, *bytes);
}

// Every form the text can be held in: UTF-16, UTF-8 and, when it is all ASCII, its bytes.
std::vector<DisplayText> forms(const QString& text)
{
    // The UTF-16 form is always present; the other two are added only when the text qualifies for
    // them.
    std::vector<DisplayText> all{text};
    if (auto bytes = ascii_form(text)) all.push_back(*bytes);
    auto utf8 = std::make_shared<const std::string>(text.toStdString());
    if (holds_as_utf8(*utf8)) all.push_back(DisplayText::utf8(utf8, *utf8));
    return all;
}

const char* form_name(const DisplayText& text)
{
    switch (text.form()) {
    case DisplayText::Form::Ascii: return "held as bytes";
    case DisplayText::Form::Utf8: return "held as UTF-8";
    case DisplayText::Form::Utf16: break;
    }
    // The return after the switch lets Utf16 break out and still leaves every path of the function
    // with a value.
    return "held as UTF-16";
}

void expect_table_matches(const QString& text)
{
    for (const DisplayText& form : forms(text)) {
        SCOPED_TRACE(form_name(form));
        // Without a cancel callback the build must succeed, so a null result fails the test at
        // once.
        const auto table = build_line_table(form);
        ASSERT_TRUE(table);
        const auto lines = split(text);
        ASSERT_EQ(table->line_count, static_cast<std::int64_t>(lines.size()));
        std::int64_t longest = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto line = static_cast<std::int64_t>(i);
            ASSERT_EQ(table->line_start(line), lines[i].start) << "line " << i;
            ASSERT_EQ(table->line_length(line), lines[i].length) << "line " << i;
            longest = std::max(longest, lines[i].length);
        }
        EXPECT_EQ(table->max_line_length, longest);
        // The table is expected to hold the same text storage it was built from.
        EXPECT_TRUE(table->text.shares(form)) << "the table shares the text";
    }
}

// The plain wrap: each line cut into rows of `columns`, an empty line one row.
std::vector<WrapRow> wrap(const QString& text, std::int64_t columns)
{
    std::vector<WrapRow> rows;
    const auto lines = split(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto length = lines[i].length;
        // An empty line still takes one row of length zero, marked first; the loop below adds
        // nothing for it.
        if (length == 0) rows.push_back({static_cast<std::int64_t>(i), 0, 0, true});
        // Length 10 in 4 columns gives starts 0, 4, 8 with lengths 4, 4, 2; only start 0 is first.
        for (std::int64_t start = 0; start < length; start += columns)
            rows.push_back({static_cast<std::int64_t>(i), start, std::min(columns, length - start), start == 0});
    }
    return rows;
}

void expect_wrap_matches(const QString& text, std::int64_t columns)
{
    for (const DisplayText& form : forms(text)) {
        SCOPED_TRACE(form_name(form));
        const auto layout = build_wrap_layout(build_line_table(form), columns);
        ASSERT_TRUE(layout);
        const auto rows = wrap(text, columns);
        ASSERT_EQ(layout->row_count, static_cast<std::int64_t>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const WrapRow row = layout->row(static_cast<std::int64_t>(i));
            ASSERT_EQ(row.line, rows[i].line) << "row " << i;
            ASSERT_EQ(row.start, rows[i].start) << "row " << i;
            ASSERT_EQ(row.length, rows[i].length) << "row " << i;
            ASSERT_EQ(row.first, rows[i].first) << "row " << i;
        }
    }
}

// Lines of every kind: empty, short, around the long-line threshold, very long, CR LF.
QString mixed_text(int lines, unsigned seed)
{
    std::mt19937 random(seed);
    // Length 0 yields empty lines, and 5000 gives lines that wrap many times at every column count
    // used.
    const int lengths[] = {0, 1, 7, 31, 1023, 1024, 1025, 5000};
    QString text;
    for (int i = 0; i < lines; ++i) {
        // Two separators in three are LF and one is CR LF; split breaks only on LF, so the CR ends
        // up as the last unit of the line before. Each line repeats one letter, cycling a to z.
        if (i) text += (random() % 3 == 0) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        const int length = lengths[random() % std::size(lengths)];
        text += QString(length, QChar(u'a' + i % 26));
    }
    return text;
}

// Spins the event loop in 10 ms slices until a signal handler sets flag or ms runs out, and
// returns flag so the caller can ASSERT on a timeout.
bool wait_for(const bool& flag, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return flag;
}

}  // namespace

TEST(LineTable, MatchesThePlainSplit)
{
    const QString cases[] = {
        QString(),
        QStringLiteral("a\n"),
        QStringLiteral("\n"),
        QStringLiteral("\n\n\n"),
        QStringLiteral("abc\r\ndef\r\nxyz"),      // CR stays part of its line
        QStringLiteral("a\rb\rc"),                // lone CRs break nothing
        QString::fromUtf8("x\xF0\x9F\x98\x80y\n\xF0\x9F\x98\x80"),  // surrogate pairs count two units
        mixed_text(200, 1),
        mixed_text(1000, 2),
        mixed_text(300, 5).replace(u'b', QString::fromUtf8("\xC3\xA9")).replace(u'c', QString::fromUtf8("\xF0\x9F\x98\x80"))
            .replace(u'd', QString::fromUtf8("\xE6\x9D\xB1")),
        QString::fromUtf8("a\xC3\xA9\xF0\x9F\x98\x80\n\xE6\x9D\xB1\n\n").repeated(50),  // short lines of every width
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(40).toStdString());
        expect_table_matches(text);
    }
}

TEST(LineTable, ShortTextFigures)
{
    // An empty text is one line of length zero, so the longest line is 0.
    auto table = build_line_table(QString());
    EXPECT_EQ(table->line_count, 1);
    EXPECT_EQ(table->max_line_length, 0);

    table = build_line_table(QString::fromUtf8("x\xF0\x9F\x98\x80y\nab"));
    EXPECT_EQ(table->line_count, 2);
    EXPECT_EQ(table->max_line_length, 4);
    EXPECT_EQ(table->line_start(1), 5);

    // Lines outside the table are clamped.
    EXPECT_EQ(table->line_start(-3), 0);
    EXPECT_EQ(table->line_start(99), 5);
    EXPECT_EQ(table->line_length(99), 2);
}

TEST(LineTable, StaysSmallNextToTheText)
{
    // Short records, as in a pretty-printed body: about 10 units a line.
    QString text;
    // Each record is 10 units, so the text holds 2,000,000 units.
    for (int i = 0; i < 200000; ++i) text += QStringLiteral("  \"k\": %1,\n").arg(i % 10);
    const auto table = build_line_table(text);
    // Capacity rather than size is counted, so spare room the vectors reserved counts against the
    // table too.
    const std::size_t bytes = table->checkpoints.capacity() * sizeof(std::int64_t) +
                              table->long_lines.capacity() * sizeof(table->long_lines[0]);
    // text.size() * 2 is the text's bytes in UTF-16; bytes * 20 below that means the table is
    // under 5% of it. For 2,000,000 units, that is 4,000,000 bytes and a table under 200,000
    // bytes.
    EXPECT_LT(bytes * 20, static_cast<std::size_t>(text.size()) * 2) << "under 5% of the text";
}

TEST(WrapLayout, MatchesThePlainWrap)
{
    expect_wrap_matches(QString(), 4);
    expect_wrap_matches(QStringLiteral("abc\n"), 1);
    expect_wrap_matches(mixed_text(300, 3), 1);
    expect_wrap_matches(mixed_text(300, 6).replace(u'c', QString::fromUtf8("\xF0\x9F\x98\x80")), 7);
    for (const int columns : {1, 3, 80, 1024, 5000}) {
        SCOPED_TRACE(columns);
        expect_wrap_matches(mixed_text(400, 4), columns);
    }
}

TEST(WrapLayout, TenCharactersInRowsOfFour)
{
    const auto layout = build_wrap_layout(build_line_table(QStringLiteral("abcdefghij\nz")), 4);
    // Ten units in rows of 4 give rows of 4, 4 and 2, and "z" gives one more: 4 rows.
    ASSERT_EQ(layout->row_count, 4);
    const WrapRow expected[] = {{0, 0, 4, true}, {0, 4, 4, false}, {0, 8, 2, false}, {1, 0, 1, true}};
    for (int i = 0; i < 4; ++i) {
        const WrapRow row = layout->row(i);
        EXPECT_EQ(row.line, expected[i].line);
        EXPECT_EQ(row.start, expected[i].start);
        EXPECT_EQ(row.length, expected[i].length);
        EXPECT_EQ(row.first, expected[i].first);
    }
    EXPECT_EQ(layout->row(99).line, 1) << "rows are clamped";
}

TEST(LineTable, HugeTexts)
{
    // Past 16,777,216 units, in one line and in many.
    const std::int64_t units = (1 << 24) + 5;
    QString one_line(units, u'x');
    auto table = build_line_table(one_line);
    EXPECT_EQ(table->line_count, 1);
    EXPECT_EQ(table->max_line_length, units);
    EXPECT_EQ(table->line_length(0), units);
    auto layout = build_wrap_layout(table, 100);
    // Ceiling division: 16,777,221 units in rows of 100 give 167,773 rows, and the last row holds
    // units % 100 = 21.
    EXPECT_EQ(layout->row_count, (units + 99) / 100);
    EXPECT_EQ(layout->row(layout->row_count - 1).length, units % 100);

    QString many;
    many.reserve(units + 16);
    const QString record = QStringLiteral("0123456789abcde\n");
    while (many.size() < units) many += record;
    many += QStringLiteral("last");
    table = build_line_table(many);
    // Every record is 16 units, so whole division counts the records, and the 4-unit "last" line
    // adds one more.
    const std::int64_t lines = many.size() / record.size() + 1;
    EXPECT_EQ(table->line_count, lines);
    EXPECT_EQ(table->line_start(lines - 1), many.size() - 4);
    EXPECT_EQ(table->line_length(lines - 1), 4);
    layout = build_wrap_layout(table, 10);
    // Each 15-unit record line wraps into rows of 10 and 5, and the 4-unit last line takes one
    // row.
    EXPECT_EQ(layout->row_count, (lines - 1) * 2 + 1);
    const WrapRow last = layout->row(layout->row_count - 1);
    EXPECT_EQ(last.line, lines - 1);
    EXPECT_EQ(last.length, 4);
}

TEST(LineTable, CancelledWorkStops)
{
    QString text;
    for (int i = 0; i < 200000; ++i) text += QStringLiteral("line\n");
    // A callback that answers true at its first check leaves no table and, below, no layout.
    EXPECT_FALSE(build_line_table(text, [] { return true; }));
    const auto table = build_line_table(text);
    EXPECT_FALSE(build_wrap_layout(table, 10, [] { return true; }));

    // Within one long line too.
    const QString line(5 * (1 << 20), u'x');
    int asked = 0;
    // The counter says stop on its second check and must end at exactly 2: the single 5 Mi-unit
    // line must be checked more than once inside itself, and the build must stop at the first
    // true.
    EXPECT_FALSE(build_line_table(line, [&] { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
}

TEST(ResponseLineIndex, PublishesOnlyTheLatestRevision)
{
    app();
    ResponseLineIndex index;
    EXPECT_EQ(index.lineCount(), 1) << "one empty line before the first result";
    std::vector<int> ready;
    bool done = false;
    // Records every revision published; done turns true only when revision 3 arrives.
    QObject::connect(&index, &ResponseLineIndex::linesReady, [&](int revision) {
        ready.push_back(revision);
        done = revision == 3;
    });
    // Three rebuilds back to back, the first one large: 1 and 2 are superseded before they can be
    // published.
    index.rebuildLines(1, mixed_text(5000, 6));
    index.rebuildLines(2, QStringLiteral("two\nlines"));
    index.rebuildLines(3, QStringLiteral("a\nb\nc"));
    ASSERT_TRUE(wait_for(done));
    // One more pass of the event loop gives any late signal for 1 or 2 a chance to arrive before
    // ready is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(ready, std::vector<int>{3});
    EXPECT_EQ(index.lineCount(), 3);
    EXPECT_EQ(index.lineSlice(1, 0, 10), QStringLiteral("b"));
}

TEST(ResponseLineIndex, WrapLayoutAndRows)
{
    app();
    ResponseLineIndex index;
    bool lines = false;
    int wrapped = 0;
    QObject::connect(&index, &ResponseLineIndex::linesReady, [&] { lines = true; });
    QObject::connect(&index, &ResponseLineIndex::wrapReady, [&](int revision) { wrapped = revision; });
    index.rebuildLines(1, QStringLiteral("abcdefghij\n\nxy"));
    ASSERT_TRUE(wait_for(lines));
    // With no wrap there is one row per line, so the three lines give 3 rows.
    EXPECT_EQ(index.rowCount(), 3);
    EXPECT_EQ(index.rowLength(0), 10);

    // false means a layout has to be built and will arrive through wrapReady; both requests are
    // pending at once.
    EXPECT_FALSE(index.rebuildWrap(1, 3));
    EXPECT_FALSE(index.rebuildWrap(2, 4));
    bool latest = false;
    QObject::connect(&index, &ResponseLineIndex::wrapReady, [&](int revision) { latest = revision == 2; });
    ASSERT_TRUE(wait_for(latest));
    EXPECT_EQ(wrapped, 2) << "the layout for 3 columns was dropped";
    EXPECT_EQ(index.columns(), 4);
    EXPECT_EQ(index.rowCount(), 5);
    EXPECT_EQ(index.rowLine(2), 0);
    EXPECT_EQ(index.rowStart(2), 8);
    EXPECT_EQ(index.rowLength(2), 2);
    EXPECT_FALSE(index.rowIsFirstSegment(2));
    EXPECT_TRUE(index.rowIsFirstSegment(3));
    EXPECT_EQ(index.rowLine(4), 2);

    // Asking again for the columns already laid out returns true at once, with nothing to build.
    EXPECT_TRUE(index.rebuildWrap(3, 4)) << "the same layout is current";
    // Zero columns turns wrapping off straight away: one row per line again, so 3 rows.
    EXPECT_TRUE(index.rebuildWrap(4, 0));
    EXPECT_EQ(index.rowCount(), 3);
    EXPECT_EQ(index.columns(), 0);

    // A new text while wrapping comes with its layout in one step.
    EXPECT_FALSE(index.rebuildWrap(5, 2));
    lines = false;
    // The line revision counts apart from the wrap revision. The pending 2-column wrap is applied
    // to "abcde" as rows of 2, 2 and 1.
    index.rebuildLines(2, QStringLiteral("abcde"));
    ASSERT_TRUE(wait_for(lines));
    EXPECT_EQ(index.columns(), 2);
    EXPECT_EQ(index.rowCount(), 3);
    EXPECT_EQ(index.rowLength(2), 1);
}

TEST(ResponseLineIndex, CopiesExactly)
{
    app();
    ResponseLineIndex index;
    bool lines = false;
    QObject::connect(&index, &ResponseLineIndex::linesReady, [&] { lines = true; });
    const QString text = QString::fromUtf8("abc\r\ndef\r\n\xF0\x9F\x98\x80z");
    index.rebuildLines(1, text);
    ASSERT_TRUE(wait_for(lines));
    ASSERT_TRUE(index.copyToClipboard(index.lineStart(0), index.lineStart(1)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc\r\n"));
    // An end past the text is clamped and the whole text is copied.
    ASSERT_TRUE(index.copyToClipboard(0, 1000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    ASSERT_TRUE(index.copyToClipboard(index.lineStart(2), index.lineStart(2) + index.lineLength(2)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("\xF0\x9F\x98\x80z"));
    // An empty range and a reversed one copy nothing and return false.
    EXPECT_FALSE(index.copyToClipboard(4, 4));
    EXPECT_FALSE(index.copyToClipboard(6, 2));
}

TEST(ResponseLineIndex, JoinsItsThreadBeforeItGoes)
{
    app();
    // Destroyed while a large table is being built, and while its result waits in the queue:
    // the thread is stopped and joined, the text released, and nothing runs on the freed object.
    QString text(40 * 1000 * 1000, u'x');
    // A line feed at every seventh unit makes about 5.7 million lines, which keeps the build
    // running while the index is destroyed.
    for (qsizetype i = 0; i < text.size(); i += 7) text[i] = u'\n';
    for (int wait_ms : {0, 300}) {
        auto index = std::make_unique<ResponseLineIndex>();
        index->rebuildLines(1, text);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        index.reset();
        QCoreApplication::processEvents();
        // isDetached means this QString alone holds its data, so neither the index nor its thread
        // kept a reference to the text.
        EXPECT_TRUE(text.isDetached()) << "no longer shared";
    }
}
