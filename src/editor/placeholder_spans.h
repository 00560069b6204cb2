// The placeholders of an editor's text, kept edit by edit.
#pragma once

#include "net/variables.h"

#include <QStringView>

#include <cstddef>
#include <optional>
#include <vector>

namespace tarnwick {

// The "{{name}}" placeholders of a text as a send finds them (next_placeholder), kept up to
// date as the text is edited without reading it whole again: the places where "{{" and "}}"
// start are kept in sorted arrays that move along with an edit as the line starts do, and a
// change pairs the braces again only from the last placeholder before it until the pairing
// meets the old one again. So a key costs about the same in a text of megabytes or of tens of
// thousands of placeholders as in a short one. Positions are UTF-16 units.
class PlaceholderSpans {
public:
    // Everything found afresh in `text`.
    void reset(QStringView text);
    // `text` is the text after `removed` units at `position` were replaced by `added` units.
    void edit(QStringView text, std::size_t position, std::size_t removed, std::size_t added);

    // Every pair of braces in text order, those that name nothing (blanks only) included: they
    // take part in the pairing as in a send.
    const std::vector<PlaceholderSpan>& pairs() const { return pairs_; }
    // The index of the first pair that ends after `position`: the pairs that reach into
    // [position, …) follow it in order.
    std::size_t first_ending_after(std::size_t position) const;

private:
    // The pair a scan standing at `from` finds next.
    std::optional<PlaceholderSpan> next_pair(QStringView text, std::size_t from) const;

    std::vector<std::size_t> opens_;   // where each "{{" starts ("{{{" gives two)
    std::vector<std::size_t> closes_;  // where each "}}" starts
    std::vector<PlaceholderSpan> pairs_;
};

}  // namespace tarnwick
