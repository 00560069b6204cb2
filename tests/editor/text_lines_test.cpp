#include "editor/text_lines.h"

#include <gtest/gtest.h>

#include <random>

using namespace tarnwick;

namespace {

std::vector<std::pair<int, int>> lines_of(const TextLines& lines)
{
    std::vector<std::pair<int, int>> found;
    for (int line = 0; line < lines.lineCount(); ++line) found.emplace_back(lines.lineStart(line), lines.lineEnd(line));
    return found;
}

// "\r\n", a lone "\r" and a lone "\n" each end one line, which holds none of them.
TEST(TextLines, EachKindOfLineEndEndsOneLine)
{
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> lines;
    };
    const Case cases[] = {
        {"", {{0, 0}}},
        {"one\rtwo\rthree", {{0, 3}, {4, 7}, {8, 13}}},
        {"a\r\nb\rc\nd", {{0, 1}, {3, 4}, {5, 6}, {7, 8}}},
        {"\r\r\n\n\r", {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 5}}},
        {"x\r", {{0, 1}, {2, 2}}},
        {"a\nbc\n", {{0, 1}, {2, 4}, {5, 5}}},
        {"\n\n", {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        TextLines lines;
        lines.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(lines_of(lines), c.lines) << QByteArray(c.text).toPercentEncoding().constData();
    }
}

// Random edits of a text of line ends and letters: the index kept through each edit is the index
// of the edited text made afresh, and an edit that moved no line says so truly.
TEST(TextLines, AnEditKeepsTheIndexOfTheTextAfterIt)
{
    std::mt19937 random(7);
    // Half the rounds without "\r", where the line starts are found by a search for "\n" alone.
    QString alphabet;
    const auto some = [&](int most) {
        QString text;
        for (int n = std::uniform_int_distribution<int>(0, most)(random); n > 0; --n)
            text += alphabet.at(std::uniform_int_distribution<int>(0, static_cast<int>(alphabet.size()) - 1)(random));
        return text;
    };
    for (int round = 0; round < 200; ++round) {
        alphabet = round % 2 ? QStringLiteral("ab\r\n") : QStringLiteral("ab\n");
        TextLines lines;
        lines.setText(some(20));
        for (int edit = 0; edit < 20; ++edit) {
            const int position = std::uniform_int_distribution<int>(0, lines.length())(random);
            const int removed = std::uniform_int_distribution<int>(0, std::min(3, lines.length() - position))(random);
            const QString added = some(3);
            const auto before = lines_of(lines);
            const int line = lines.lineOf(position);
            const TextLines::Change change = lines.replace(position, removed, added);
            TextLines fresh;
            fresh.setText(lines.text());
            ASSERT_EQ(lines_of(lines), lines_of(fresh)) << lines.text().toUtf8().toPercentEncoding().constData();
            EXPECT_EQ(change.line, line);
            int widest = 0;
            for (int i = 0; i < fresh.lineCount(); ++i) widest = std::max(widest, fresh.lineLength(i));
            EXPECT_EQ(lines.widestUnits(), widest);
            if (!change.linesMoved) {
                // Only the edited line's end and the lines after it moved, each by the change in length.
                const auto after = lines_of(lines);
                ASSERT_EQ(after.size(), before.size());
                const int delta = static_cast<int>(added.size()) - removed;
                for (std::size_t i = 0; i < after.size(); ++i) {
                    const int shift = static_cast<int>(i) > line ? delta : 0;
                    EXPECT_EQ(after[i].first, before[i].first + shift);
                    EXPECT_EQ(after[i].second, before[i].second + (static_cast<int>(i) >= line ? delta : 0));
                }
            }
        }
    }
}

}  // namespace
