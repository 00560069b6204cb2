// Placeholders ("{{name}}") in request texts, replaced at send time by the variables of the
// selected environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/records.h"

namespace tarnwick {

// `text` without the Unicode White_Space characters at either end (tab to carriage return,
// space, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// Bytes that are not valid UTF-8 count as text and stop the trimming.
std::string_view trim_unicode_white_space(std::string_view text);

// The environment that placeholders are resolved against: the workspace's selected one, or
// nullptr when there is no workspace, the selected id is negative or names no environment.
const Environment* environment_for_substitution(const Workspace* workspace);

// Replaces every "{{name}}" whose trimmed name matches a variable of `environment`: the last
// enabled variable of that (trimmed) name whose value is not blank. The value goes in as
// stored; inserted values are not scanned again. Placeholders that match nothing, and an
// opening "{{" without a closing "}}", stay as written.
// Returns nullopt, without allocating, when nothing was replaced: the caller then keeps `text`.
std::optional<std::string> resolve_environment_variables(std::string_view text, const Environment* environment);

// The substituted text, or `text` itself when nothing was replaced.
std::string substitute_variables(std::string_view text, const Environment* environment);

}  // namespace tarnwick
