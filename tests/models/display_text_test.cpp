// A text held as UTF-8 reads as the same UTF-16 units as the text converted whole.
#include "models/display_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tarnwick;

namespace {

// Wraps the bytes in a shared string so the DisplayText made by DisplayText::utf8 points into
// storage that the shared pointer keeps alive, not into the caller's string.
DisplayText held_as_utf8(const std::string& bytes)
{
    auto owner = std::make_shared<const std::string>(bytes);
    return DisplayText::utf8(owner, *owner);
}

// Characters of one to four bytes in a random order, some of them line feeds and byte order marks.
std::string random_text(std::size_t characters, unsigned seed)
{
    const char* pieces[] = {"a", "\n", "\xC3\xA9", "\xE6\x9D\xB1", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "z"};
    std::mt19937 random(seed);
    // Starts with one ASCII character so a byte order mark drawn first never sits at the very
    // front, where holds_as_utf8 turns the text down (see the second test).
    std::string text = "x";
    // The generator is seeded, so each seed gives the same text on every run; each draw adds one
    // whole character.
    for (std::size_t i = 0; i < characters; ++i) text += pieces[random() % std::size(pieces)];
    return text;
}

}  // namespace

TEST(DisplayText, Utf8ReadsAsItsConversion)
{
    const std::string cases[] = {
        "",
        "a",
        "\xC3\xA9",
        "\xF0\x9F\x98\x80",
        "a\xEF\xBB\xBF" "b",  // a byte order mark inside the text is a character
        "\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80x\n",
        random_text(300, 1),
        random_text(5000, 2),  // past several marks, pairs across them
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 40));
        // Every case must qualify for the UTF-8 form, or the comparisons below would not exercise
        // it.
        ASSERT_TRUE(holds_as_utf8(bytes));
        const QString whole = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        const DisplayText text = held_as_utf8(bytes);
        ASSERT_EQ(text.size(), whole.size());
        EXPECT_TRUE(text.toString() == whole);
        EXPECT_TRUE(text == DisplayText(whole));
        EXPECT_EQ(text.held_bytes(), bytes.size());
        const qsizetype n = whole.size();
        // Texts over 400 units are sampled at every 37th start to keep the nested loops short;
        // shorter texts are checked at every start.
        const qsizetype step = n > 400 ? 37 : 1;
        for (qsizetype from = 0; from < n; from += step) {
            // Counts of 1 to 3 cut next to and inside surrogate pairs; 700 overruns short tails
            // and is clamped on the next line; n - from reaches the end.
            for (const qsizetype count : {qsizetype{1}, qsizetype{2}, qsizetype{3}, qsizetype{700}, n - from}) {
                const qsizetype c = std::min(count, n - from);
                ASSERT_TRUE(text.mid(from, c) == whole.mid(from, c)) << from << " " << c;
            }
            const qsizetype window = std::min<qsizetype>(n - from, 600);
            // The expected value comes from a slice, so it is relative to from and is -1 when no
            // line feed lies in the window of at most 600 units.
            ASSERT_EQ(text.index_of('\n', from, window), QStringView(whole).sliced(from, window).indexOf(u'\n')) << from;
        }
    }
}

TEST(DisplayText, OnlyTextThatConvertsUnchangedIsHeldAsUtf8)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool holds;
    };
    const Case cases[] = {
        {"plain", "caf\xC3\xA9", true},
        {"a byte order mark first, which a conversion drops", "\xEF\xBB\xBF" "a", false},
        {"a byte that is not UTF-8", "caf\xE9", false},
        {"a cut character", "\xE6\x9D", false},
        {"an encoded surrogate", "\xED\xA0\x80", false},
        {"an overlong form", "\xC0\xAF", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(holds_as_utf8(c.bytes), c.holds) << c.name;
}
