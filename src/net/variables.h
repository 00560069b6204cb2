// Placeholders ("{{name}}") in request texts, replaced at send time by the variables of the
// selected environment.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "store/records.h"

namespace tarnwick {

// `text` without the Unicode White_Space characters at either end (tab to carriage return,
// space, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// Bytes that are not valid UTF-8 count as text and stop the trimming.
std::string_view trim_unicode_white_space(std::string_view text);
// The same for UTF-16 text: each of these characters is one unit there.
std::u16string_view trim_unicode_white_space(std::u16string_view text);

// The rule that pairs braces into placeholders, as a send scans a text from `from` (a place
// where no placeholder is open): the next "{{", closed by the first "}}" that starts two or
// more characters after it; braces between belong to the name. `next_open(k)` and
// `next_close(k)` give the first place at or after k where "{{" or "}}" starts, or npos. The
// placeholder's span [first, second), or nullopt when no "{{" follows or no "}}" closes the
// next one: the scan ends there, and the rest of the text holds no placeholder.
template <class NextOpen, class NextClose>
std::optional<std::pair<std::size_t, std::size_t>> pair_braces(std::size_t from, NextOpen next_open, NextClose next_close)
{
    const std::size_t open = next_open(from);
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = next_close(open + 2);
    if (close == std::string_view::npos) return std::nullopt;
    return std::pair{open, close + 2};
}

// A placeholder as a send finds it: from its "{{" to the end of its "}}", and the name between
// them trimmed of white space. A name of blanks only is empty: it names nothing.
struct PlaceholderSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t name_start = 0;
    std::size_t name_end = 0;

    bool named() const { return name_end > name_start; }
    bool operator==(const PlaceholderSpan&) const = default;
};

// The span of the placeholder between `start` and `end` (its braces included) of `text`.
template <class Char>
PlaceholderSpan placeholder_span(std::basic_string_view<Char> text, std::size_t start, std::size_t end)
{
    const std::basic_string_view<Char> inside = text.substr(start + 2, end - start - 4);
    const std::basic_string_view<Char> name = trim_unicode_white_space(inside);
    const std::size_t name_start = start + 2 + static_cast<std::size_t>(name.data() - inside.data());
    return {start, end, name_start, name_start + name.size()};
}

// The first placeholder a send finds in `text` when its scan stands at `from`, in UTF-8 bytes
// or UTF-16 units; a scan goes on from the span's end.
template <class Char>
std::optional<PlaceholderSpan> next_placeholder(std::basic_string_view<Char> text, std::size_t from)
{
    static constexpr Char open[] = {Char('{'), Char('{')};
    static constexpr Char close[] = {Char('}'), Char('}')};
    const auto found = pair_braces(
        from, [&](std::size_t k) { return text.find(std::basic_string_view<Char>(open, 2), k); },
        [&](std::size_t k) { return text.find(std::basic_string_view<Char>(close, 2), k); });
    if (!found) return std::nullopt;
    return placeholder_span(text, found->first, found->second);
}

// The environment that placeholders are resolved against: the workspace's selected one, or
// nullptr when there is no workspace, the selected id is negative or names no environment.
const Environment* environment_for_substitution(const Workspace* workspace);

// The variables a placeholder can stand for, by trimmed name: for each name the value of the
// last enabled variable of that name whose value is not blank. Made once for all the texts of
// a send, so a placeholder costs one look-up however many variables the environment holds.
// It points into the environment, which must outlive it unchanged. Made from a pointer (no
// environment: nullptr), so a caller with an environment in hand can pass it directly.
class VariableIndex {
public:
    VariableIndex() = default;
    VariableIndex(const Environment* environment);  // NOLINT: implicit on purpose (see above)

    // The value that the trimmed placeholder name stands for, or nullptr.
    const std::string* find(std::string_view name) const;
    bool empty() const { return values_.empty(); }

private:
    std::unordered_map<std::string_view, const std::string*> values_;
};

// Replaces every placeholder (see next_placeholder) whose trimmed name matches a variable of `environment` (see
// VariableIndex). The value goes in as stored; inserted values are not scanned again.
// Placeholders that match nothing, and an opening "{{" without a closing "}}", stay as written.
// Returns nullopt, without allocating, when nothing was replaced: the caller then keeps `text`.
std::optional<std::string> resolve_environment_variables(std::string_view text, const VariableIndex& environment);

// The substituted text, or `text` itself when nothing was replaced.
std::string substitute_variables(std::string_view text, const VariableIndex& environment);

}  // namespace tarnwick
