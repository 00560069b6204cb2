#include "editor/layout_cache.h"
#include "editor/text_lines.h"
#include "support/gui_application.h"

#include <QFontDatabase>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// A text and its cache edited together, as the editor edits them.
struct Edited {
    QGuiApplication& app = test::gui_application();
    TextLines lines;
    LayoutCache cache{lines};

    explicit Edited(const QString& text)
    {
        cache.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        cache.setTabStopDistance(32);
        lines.setText(text);
    }
    void replace(int position, int removed, const QString& added)
    {
        const int offset = position - lines.lineStart(lines.lineOf(position));
        const auto change = lines.replace(position, removed, added);
        if (change.linesMoved) cache.clear();
        else cache.lineEdited(change.line, offset, removed, static_cast<int>(added.size()) - removed);
    }
    // Every line laid out, as when scrolled through.
    void showAll()
    {
        for (int line = 0; line < lines.lineCount(); ++line) cache.cursorX(lines.lineEnd(line));
    }
};

// Each line's end and width against a layout made with Qt's own `QTextLayout` of the line's
// text alone, never through the cache.
void expect_like_a_fresh_layout(Edited& edited)
{
    for (int line = 0; line < edited.lines.lineCount(); ++line) {
        QTextLayout fresh(edited.lines.lineText(line).toString(), edited.cache.font());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTabStopDistance(edited.cache.tabStopDistance());
        fresh.setTextOption(option);
        fresh.beginLayout();
        fresh.createLine();
        fresh.endLayout();
        const qreal width = fresh.lineAt(0).naturalTextWidth();
        EXPECT_NEAR(edited.cache.cursorX(edited.lines.lineEnd(line)), width, 0.01) << "line " << line;
        EXPECT_NEAR(edited.cache.lineWidth(line), width, 0.01) << "line " << line;
        const int middle = edited.lines.lineStart(line) + edited.lines.lineLength(line) / 2;
        EXPECT_NEAR(edited.cache.cursorX(middle), fresh.lineAt(0).cursorToX(middle - edited.lines.lineStart(line)), 0.01)
            << "line " << line;
    }
}

// Lines laid out before an edit on another line, then the edits undone in turn: every line is
// still where a fresh layout puts it (CJK, tabs and letters of other widths than the digits).
TEST(LayoutCache, LinesLaidOutEarlierFollowEditsAndTheirUndoing)
{
    QStringList parts{"aaaa"};
    for (int i = 0; i < 39; ++i) parts << QStringLiteral("filler %1").arg(i, 2, 10, QLatin1Char('0'));
    parts << QString::fromUtf8("中文中文中文中文") << QStringLiteral("\t\t\"key\": 1,") << QString::fromUtf8("ŴıŴıŴı")
          << QStringLiteral("tail");
    const QString text = parts.join(u'\n');
    Edited edited(text);
    edited.showAll();
    const int cjkEnd = edited.lines.lineEnd(40);
    edited.replace(cjkEnd, 0, "Z");
    edited.replace(edited.lines.lineEnd(41), 0, "Z");
    edited.replace(edited.lines.lineEnd(42), 0, "Z");
    edited.showAll();
    edited.replace(0, 0, "bb");
    edited.showAll();
    expect_like_a_fresh_layout(edited);
    // Undone, newest first, while the lines stay laid out.
    edited.replace(0, 2, "");
    edited.replace(edited.lines.lineEnd(42) - 1, 1, "");
    edited.replace(edited.lines.lineEnd(41) - 1, 1, "");
    edited.replace(cjkEnd, 1, "");
    EXPECT_EQ(edited.lines.text(), text);
    expect_like_a_fresh_layout(edited);
    // An edit in the middle of a laid-out CJK line, and one that makes a line and takes it away.
    edited.replace(edited.lines.lineStart(40) + 2, 1, QString::fromUtf8("字字"));
    edited.replace(edited.lines.lineStart(2), 0, "\n");
    edited.showAll();
    edited.replace(edited.lines.lineStart(2) - 1, 1, "");
    expect_like_a_fresh_layout(edited);
}

// A line of megabytes is laid out in pieces: a place and the place at its x are one, across the
// seams and after an edit in one piece has moved the ones after it.
TEST(LayoutCache, PlacesAcrossThePiecesOfALongLine)
{
    QString mixed;
    for (int i = 0; i < 90; ++i) mixed += QString::fromUtf8("é") + QString(99, u'y');
    Edited edited("head\n" + mixed + "\nend");
    const int start = edited.lines.lineStart(1);
    const auto check = [&edited, start] {
        qreal before = -1;
        for (int at : {0, 1, 2047, 2048, 2049, 4096, 5000, 8990, 100000}) {
            const int position = start + std::min(at, edited.lines.lineLength(1));
            const qreal x = edited.cache.cursorX(position);
            EXPECT_EQ(edited.cache.positionOnLine(1, x), position) << at;
            EXPECT_GT(x, before) << at;
            before = x;
        }
    };
    check();
    ASSERT_GT(edited.cache.pieces(1).size(), 1u);
    edited.replace(start + 10, 0, QString::fromUtf8("中"));
    edited.replace(start + 3000, 5, "");
    check();
    EXPECT_EQ(edited.cache.nextPosition(start + 2047, false), start + 2048);
    EXPECT_EQ(edited.cache.previousPosition(start + 2048, false), start + 2047);
    EXPECT_EQ(edited.cache.nextPosition(edited.lines.lineEnd(1), false), edited.lines.lineStart(2));
}

}  // namespace
