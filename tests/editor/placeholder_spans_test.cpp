/*
 * Checks that PlaceholderSpans, updated through edits, matches a fresh next_placeholder scan of
 * the whole text after each edit. The helper edit applies a change to the text, reports it to the
 * spans as a position and counts, and asserts the match through shown's text form. Hand-picked
 * edits pin exact results, seeded random edits of brace-dense texts cover the rest, and
 * first_ending_after is checked on two pairs.
 */
#include "editor/placeholder_spans.h"

#include <gtest/gtest.h>

#include <QString>

#include <random>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// What a send's scan finds in `text` now.
std::vector<PlaceholderSpan> scanned(const QString& text)
{
    // Views the QString's UTF-16 units in place, so span offsets are the same as QString indices.
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    std::vector<PlaceholderSpan> found;
    for (auto span = next_placeholder(units, 0); span; span = next_placeholder(units, span->end)) found.push_back(*span);
    return found;
}

// Both the outer range and the name range appear in the output, so a mismatch in either one fails
// the comparison.
std::string shown(const QString& text, const std::vector<PlaceholderSpan>& spans)
{
    std::string out;
    for (const PlaceholderSpan& span : spans)
        out += std::to_string(span.start) + "-" + std::to_string(span.end) + ":" +
               text.mid(static_cast<qsizetype>(span.name_start), static_cast<qsizetype>(span.name_end - span.name_start))
                   .toStdString() +
               " ";
    return out;
}

// Applies the edit to the text and to the spans, which must then be those found afresh.
void edit(QString& text, PlaceholderSpans& spans, int position, int removed, const QString& added)
{
    text.replace(position, removed, added);
    spans.edit(text, static_cast<std::size_t>(position), static_cast<std::size_t>(removed), static_cast<std::size_t>(added.size()));
    ASSERT_EQ(shown(text, spans.pairs()), shown(text, scanned(text))) << text.toStdString();
}

TEST(PlaceholderSpans, EditsBeforeInsideAndAfter)
{
    struct Case {
        const char* tag;
        int position;
        int removed;
        const char* added;
        const char* expected;
    };
    // The spans start at 2-7, 10-17 and 18-23, ends exclusive; the name of "{{ y }}" is shown
    // without its blanks.
    const QString start = QStringLiteral("a {{x}} b {{ y }}\n{{z}} c");
    // For example, removing the "}" at 5 leaves "x} b {{ y" between the first "{{" and the next
    // "}}" at 14-15, so the inner "{{" opens nothing and the span is 2-16.
    const Case cases[] = {
        {"typed before every one", 0, 0, "qq", "4-9:x 12-19:y 20-25:z "},
        {"a line before them", 0, 0, "\n\n", "4-9:x 12-19:y 20-25:z "},
        {"typed inside a name", 4, 0, "w", "2-8:wx 11-18:y 19-24:z "},
        {"a name's blank gone", 12, 1, "", "2-7:x 10-16:y 17-22:z "},
        {"the first pair's braces parted", 3, 0, " ", "11-18:y 19-24:z "},
        {"a closing brace gone", 5, 1, "", "2-16:x} b {{ y 17-22:z "},
        {"a lone brace before", 1, 0, "{", "3-8:x 11-18:y 19-24:z "},
        {"a pair opened before", 0, 0, "{{", "0-9:a {{x 12-19:y 20-25:z "},
        {"a pair closed inside", 4, 0, "}}", "2-6: 12-19:y 20-25:z "},
        {"typed after the last", 25, 0, " {{w}}", "2-7:x 10-17:y 18-23:z 26-31:w "},
        {"the middle one's braces replaced", 10, 7, "{{", "2-7:x 10-18:{{z "},
        {"everything gone", 0, 25, "", ""},
        {"a whole text pasted over", 0, 25, "{{{a}}}", "0-6:{a "},
    };
    // Each case starts from a fresh text and reset spans, which are checked before the edit, so
    // any failure belongs to that one edit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QString text = start;
        PlaceholderSpans spans;
        spans.reset(text);
        ASSERT_EQ(shown(text, spans.pairs()), "2-7:x 10-17:y 18-23:z ");
        edit(text, spans, c.position, c.removed, QString::fromUtf8(c.added));
        EXPECT_EQ(shown(text, spans.pairs()), c.expected);
    }
}

// Many random edits of texts dense in braces: after each the spans are those found afresh.
TEST(PlaceholderSpans, RandomEditsMatchAFreshScan)
{
    std::mt19937 random(38);
    // The alphabet is mostly braces, with blanks, a newline and an ideographic space, so pairs
    // form and break often.
    const QString alphabet = QStringLiteral("{{}} a\n{}x\u3000");
    const auto piece = [&](int most) {
        QString out;
        for (int n = static_cast<int>(random() % static_cast<unsigned>(most + 1)); n > 0; --n)
            out += alphabet[static_cast<qsizetype>(random() % static_cast<unsigned>(alphabet.size()))];
        return out;
    };
    for (int round = 0; round < 200; ++round) {
        QString text = piece(60);
        PlaceholderSpans spans;
        spans.reset(text);
        ASSERT_EQ(shown(text, spans.pairs()), shown(text, scanned(text)));
        for (int step = 0; step < 40; ++step) {
            const int position = static_cast<int>(random() % static_cast<unsigned>(text.size() + 1));
            // The removal is capped at 4 and at the units left after position, so it never runs
            // past the end.
            const int removed = static_cast<int>(random() % static_cast<unsigned>(std::min<qsizetype>(4, text.size() - position) + 1));
            edit(text, spans, position, removed, piece(3));
            // An ASSERT that fails inside edit only returns from edit, so the test stops here
            // rather than editing on from a wrong state.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(PlaceholderSpans, FirstEndingAfter)
{
    PlaceholderSpans spans;
    spans.reset(QStringLiteral("{{a}} {{b}}"));
    // Returns the index of the first span ending after the offset. The ends are 5 and 11, so 4
    // gives 0, 5 gives 1, and 11 gives 2, the count.
    EXPECT_EQ(spans.first_ending_after(0), 0u);
    EXPECT_EQ(spans.first_ending_after(4), 0u);
    EXPECT_EQ(spans.first_ending_after(5), 1u);
    EXPECT_EQ(spans.first_ending_after(11), 2u);
}

}  // namespace
}  // namespace tarnwick
