// Broken invariants that must never happen stop the program with the failed condition.
#pragma once

#include <cstddef>

namespace tarnwick {
[[noreturn]] void fail_check(const char* file, int line, const char* condition);
}

// Stops the program (one line on standard error, then abort) when `condition` is false.
#define TW_REQUIRE(condition) \
    ((condition) ? static_cast<void>(0) : ::tarnwick::fail_check(__FILE__, __LINE__, #condition))
// The same with a message of its own in place of the condition's text.
#define TW_REQUIRE_MSG(condition, message) \
    ((condition) ? static_cast<void>(0) : ::tarnwick::fail_check(__FILE__, __LINE__, message))

namespace tarnwick {
// The element at `index` of a list; an index outside it stops the program with `condition`
// (the rule in words, e.g. "the header row exists").
template <class List>
auto& checked_row(List& list, long long index, const char* condition)
{
    TW_REQUIRE_MSG(index >= 0 && static_cast<unsigned long long>(index) < list.size(), condition);
    return list[static_cast<std::size_t>(index)];
}
}  // namespace tarnwick
