// Small text helpers for protocol words (header names, media types, schemes), which compare
// without regard to case in ASCII only.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// `text` with A-Z turned into a-z; every other byte as it is.
inline std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace tarnwick
