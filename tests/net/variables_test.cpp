#include "net/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_test_util.h"

namespace tarnwick {
namespace {

using test::variable;

Environment sample_environment()
{
    Environment environment;
    environment.id = 5;
    environment.variables = {
        variable("id", "42"),
        variable(" spaced ", "v"),
        variable("token", "first"),
        variable("token", "   "),  // blank: does not hide the earlier one
        variable("tok2", "a"),
        variable("tok2", "b", false),  // disabled: does not hide the earlier one
        variable("tok3", "a"),
        variable("tok3", "b"),  // both non-blank: the later one wins
        variable("pad", " x "),
        variable("a", "1"),
        variable("ref", "{{id}}"),
        variable("名前", "値"),
        variable("\u00a0ключ\u3000", "значение ✓"),
        variable("nb", "\u2003"),  // a value of Unicode white space only is blank
    };
    return environment;
}

struct Case {
    const char* text;
    std::optional<std::string> expected;  // nullopt: nothing replaced
};

TEST(ResolveEnvironmentVariables, Table)
{
    const Environment environment = sample_environment();
    const Case cases[] = {
        {"", std::nullopt},
        {"{", std::nullopt},
        {"no placeholder", std::nullopt},
        {"/users/{{id}}/orders", "/users/42/orders"},
        {"{{ id }}", "42"},
        {"{{\t\u00a0id\u3000}}", "42"},
        {"{{spaced}}", "v"},
        {"{{ID}}", std::nullopt},
        {"{{token}}", "first"},
        {"{{tok2}}", "a"},
        {"{{tok3}}", "b"},
        {"[{{pad}}]", "[ x ]"},
        {"{{}}", std::nullopt},
        {"{{   }}", std::nullopt},
        {"{{nope}}", std::nullopt},
        {"{{}} {{nope}} {{ID}}", std::nullopt},
        {"{{nb}}", std::nullopt},
        {"{{a}}{{b}}", "1{{b}}"},
        {"{{nope}}{{a}}", "{{nope}}1"},
        {"{{a}} {{b", "1 {{b"},
        {"{{a {{id}}", std::nullopt},
        {"ab{{c{{d}}", std::nullopt},
        {"{{a}}}", "1}"},
        {"{{{a}}", std::nullopt},
        {"{{a", std::nullopt},
        {"{{}", std::nullopt},
        {"x{{a}}", "x1"},
        {"{{ref}}", "{{id}}"},
        {"{{名前}}/{{ 名前 }}", "値/値"},
        {"{{ключ}}", "значение ✓"},
        {"{{\xa0id}}", std::nullopt},  // a lone byte 0xA0 is not a no-break space
        {"{{\u200bid}}", std::nullopt},  // zero-width space is not white space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(resolve_environment_variables(c.text, &environment), c.expected);
        EXPECT_EQ(substitute_variables(c.text, &environment), c.expected.value_or(c.text));
    }
}

// The placeholders of a text in order, each as "start-end:name", as a send's scan finds them.
template <class Char>
std::vector<std::string> spans_of(std::basic_string_view<Char> text)
{
    std::vector<std::string> found;
    for (auto span = next_placeholder(text, 0); span; span = next_placeholder(text, span->end)) {
        std::string name;
        for (std::size_t i = span->name_start; i < span->name_end; ++i) name += static_cast<char>(text[i]);
        found.push_back(std::to_string(span->start) + "-" + std::to_string(span->end) + ":" + name);
    }
    return found;
}

TEST(NextPlaceholder, SpansInBytesAndUnitsAlike)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"{{a}}", {"0-5:a"}},
        {"{{{x}}}", {"0-6:{x"}},             // the first "}}" closes; the last "}" is text
        {"{{a {{b}}", {"0-9:a {{b"}},        // braces inside belong to the name
        {"ab{{c{{d}}", {"2-10:c{{d"}},
        {"{{a}}}", {"0-5:a"}},
        {"{{}} {{ }}", {"0-4:", "5-10:"}},   // named by nothing, still paired
        {"{{}}}", {"0-4:"}},
        {"{{}", {}},
        {"{{a}}{{b", {"0-5:a"}},             // an unclosed "{{" ends the scan
        {"{{a}{{b}}", {"0-9:a}{{b"}},
        {"x{{ \t key \r\n}}y", {"1-14:key"}},
        {"{{a}}{{b}}", {"0-5:a", "5-10:b"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(spans_of(std::string_view(text)), expected);
        const std::u16string units(text.begin(), text.end());
        EXPECT_EQ(spans_of(std::u16string_view(units)), expected);
    }
}

TEST(TrimUnicodeWhiteSpace, Units)
{
    EXPECT_EQ(trim_unicode_white_space(std::u16string_view(
                  u"\t\n\v\f\r \u0085\u00a0\u1680\u2000\u200a\u2028x y\u2029\u202f\u205f\u3000")),
              u"x y");
    EXPECT_EQ(trim_unicode_white_space(std::u16string_view(u"\u200bx\u180e")), u"\u200bx\u180e");
    EXPECT_EQ(trim_unicode_white_space(std::u16string_view(u"  ")), u"");
}

TEST(VariableIndex, SpellingsOfANameShareOneEntry)
{
    // Names are trimmed before they are indexed: the last usable variable of any spelling wins,
    // and neither a later disabled nor a later blank one hides it.
    Environment environment;
    environment.variables = {variable("id", "1"), variable("\u00a0id ", "2"), variable(" id", "3", false),
                             variable("id\t", " "), variable("  ", "unnamed")};
    const VariableIndex index(&environment);
    EXPECT_EQ(resolve_environment_variables("{{id}}/{{ id }}", index), "2/2");
    EXPECT_EQ(index.find(""), nullptr);
    EXPECT_TRUE(VariableIndex(nullptr).empty());
}

TEST(ResolveEnvironmentVariables, NoEnvironmentReplacesNothing)
{
    EXPECT_EQ(resolve_environment_variables("{{id}}", nullptr), std::nullopt);
    EXPECT_EQ(substitute_variables("{{id}}", nullptr), "{{id}}");
}

TEST(ResolveEnvironmentVariables, FullBuffers)
{
    Environment environment;
    const std::string name(128, 'n');
    const std::string value(1024, 'v');
    environment.variables = {variable(name, value)};
    ASSERT_EQ(environment.variables[0].variable.size(), 128u);
    EXPECT_EQ(resolve_environment_variables("{{" + name + "}}", &environment), value);
    EXPECT_EQ(resolve_environment_variables("{{" + name + "n}}", &environment), std::nullopt);
}

TEST(EnvironmentForSubstitution, SelectedEnvironmentOnly)
{
    Workspace workspace;
    Environment first;
    first.id = 1;
    Environment odd;
    odd.id = -3;  // ids read from a file are kept as read
    workspace.environments = {first, odd};

    EXPECT_EQ(environment_for_substitution(nullptr), nullptr);
    workspace.selected_environment_id = -1;
    EXPECT_EQ(environment_for_substitution(&workspace), nullptr);
    workspace.selected_environment_id = 9;
    EXPECT_EQ(environment_for_substitution(&workspace), nullptr);
    workspace.selected_environment_id = -3;  // any negative id means none
    EXPECT_EQ(environment_for_substitution(&workspace), nullptr);
    workspace.selected_environment_id = 1;
    EXPECT_EQ(environment_for_substitution(&workspace), &workspace.environments[0]);
}

TEST(TrimUnicodeWhiteSpace, Table)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\n\v\f\r x \r\n", "x"},
        {"\u0085\u00a0\u1680x\u2000\u200a\u2028\u2029\u202f\u205f\u3000", "x"},
        {"\u00a0a b\u00a0", "a b"},
        {"\u200bx\u200b", "\u200bx\u200b"},    // zero-width space stays
        {"\xa0x\xc2", "\xa0x\xc2"},            // invalid bytes stop the trim
        {" \xe2\x80 ", "\xe2\x80"},            // a cut sequence is not white space
        {"\u3000", ""},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(trim_unicode_white_space(input), expected) << input;
}

}  // namespace
}  // namespace tarnwick
