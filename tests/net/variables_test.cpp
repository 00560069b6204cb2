#include "net/variables.h"

#include <gtest/gtest.h>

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
