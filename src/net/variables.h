// Placeholders ("{{name}}") in request texts, replaced at send time by the variables of the
// selected environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/records.h"

namespace tarnwick {

// `text` without the Unicode White_Space characters at either end (tab to carriage return,
// space, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// Bytes that are not valid UTF-8 count as text and stop the trimming.
std::string_view trim_unicode_white_space(std::string_view text);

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

// Replaces every "{{name}}" whose trimmed name matches a variable of `environment` (see
// VariableIndex). The value goes in as stored; inserted values are not scanned again.
// Placeholders that match nothing, and an opening "{{" without a closing "}}", stay as written.
// Returns nullopt, without allocating, when nothing was replaced: the caller then keeps `text`.
std::optional<std::string> resolve_environment_variables(std::string_view text, const VariableIndex& environment);

// The substituted text, or `text` itself when nothing was replaced.
std::string substitute_variables(std::string_view text, const VariableIndex& environment);

}  // namespace tarnwick
