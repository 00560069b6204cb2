/*
 * Resolves "{{name}}" placeholders in request texts against the variables of the selected
 * environment. environment_for_substitution picks that environment, and VariableIndex maps each
 * trimmed name to its stored value. resolve_environment_variables then walks the placeholders with
 * next_placeholder, copying the text between matches and inserting values. The index keeps views
 * and pointers into the environment, so the environment must stay unchanged while an index is
 * used.
 */
#include "variables.h"

namespace tarnwick {
namespace {

unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Length of the white-space character encoded at `pos`, 0 when there is none.
std::size_t white_space_at(std::string_view s, std::size_t pos)
{
    // Callers pass pos < s.size(), so `left` is at least 1.
    const std::size_t left = s.size() - pos;
    const unsigned char b0 = byte_at(s, pos);
    if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
    // U+0085 and U+00A0 are encoded as C2 85 and C2 A0. A lone 0xC2 at the end is not white space.
    if (left >= 2 && b0 == 0xC2) {
        const unsigned char b1 = byte_at(s, pos + 1);
        return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
    }
    // A cut three-byte character, such as E3 80 at the end, is kept as text and stops the
    // trimming.
    if (left < 3) return 0;
    const unsigned char b1 = byte_at(s, pos + 1);
    const unsigned char b2 = byte_at(s, pos + 2);
    if (b0 == 0xE1) return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;                  // U+1680
    if (b0 == 0xE3) return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;                  // U+3000
    if (b0 != 0xE2) return 0;
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
        return 3;                                                               // U+2000-200A, 2028, 2029, 202F
    return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;                                  // U+205F
}

}  // namespace

std::string_view trim_unicode_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = white_space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    text.remove_prefix(begin);
    // Every white-space encoding starts with a byte that cannot continue another character,
    // so a match at the end is a whole character there.
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        // Tries lengths 1, 2 and 3 from the end. For "x" E3 80 80, n=1 and n=2 land on
        // continuation bytes and give 0, while n=3 lands on E3, gives 3 and is removed.
        for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
            if (white_space_at(text, text.size() - n) == n) {
                text.remove_suffix(n);
                trimmed = true;
                break;
            }
        }
    }
    return text;
}

const Environment* environment_for_substitution(const Workspace* workspace)
{
    if (workspace == nullptr || workspace->selected_environment_id < 0) return nullptr;
    for (const Environment& environment : workspace->environments)
        if (environment.id == workspace->selected_environment_id) return &environment;
    return nullptr;
}

VariableIndex::VariableIndex(const Environment* environment)
{
    if (environment == nullptr) return;
    // In list order, so a later usable variable of a name replaces an earlier one.
    for (const EnvironmentVariableField& field : environment->variables) {
        // Blank values are skipped before the name is read, so a blank later duplicate does not
        // hide an earlier usable value.
        if (!field.enabled || trim_unicode_white_space(field.value.view()).empty()) continue;
        const std::string_view name = trim_unicode_white_space(field.variable.view());
        // The key views the field's own name storage.
        if (!name.empty()) values_.insert_or_assign(name, &field.value.str());
    }
}

const std::string* VariableIndex::find(std::string_view name) const
{
    const auto found = values_.find(name);
    return found == values_.end() ? nullptr : found->second;
}

std::u16string_view trim_unicode_white_space(std::u16string_view text)
{
    const auto white = [](char16_t c) {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
               (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
               c == 0x3000;
    };
    while (!text.empty() && white(text.front())) text.remove_prefix(1);
    while (!text.empty() && white(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::string> resolve_environment_variables(std::string_view text, const VariableIndex& environment)
{
    const std::size_t len = text.size();
    // These cases cannot replace anything, so they return before any scan or allocation.
    if (len < 2 || text.find("{{") == std::string_view::npos || environment.empty()) return std::nullopt;

    std::string out;
    bool replaced = false;
    std::size_t mark = 0;
    // The scan resumes after each span, including unmatched ones, so braces of a skipped
    // placeholder are never paired again.
    for (auto span = next_placeholder(text, 0); span; span = next_placeholder(text, span->end)) {
        if (!span->named()) continue;
        const std::string* value = environment.find(text.substr(span->name_start, span->name_end - span->name_start));
        if (value == nullptr) continue;
        // Reserves only once something matches, so a text without matches allocates nothing.
        if (!replaced) out.reserve(len);
        // For "a{{x}}b" with x = "1", the span is [1, 6). The loop appends "a", then "1", and sets
        // mark to 6; the tail then adds "b", giving "a1b".
        out.append(text.substr(mark, span->start - mark));
        out.append(*value);
        mark = span->end;
        replaced = true;
    }
    if (!replaced) return std::nullopt;
    out.append(text.substr(mark));
    return out;
}

std::string substitute_variables(std::string_view text, const VariableIndex& environment)
{
    // Moves the resolved string out instead of copying it.
    if (auto result = resolve_environment_variables(text, environment)) return std::move(*result);
    return std::string(text);
}

}  // namespace tarnwick
