#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tarnwick {

// The editor's undo and redo history. Each step holds what one edit removed and added at a
// place, and the selection before it; typing at the end of the last typed run, or erasing next
// to the last erased run, joins that step until something else happens between.
class UndoStack {
public:
    // How an edit may join the one before it.
    enum class Kind { Other, Typing, Erasing };
    struct Step {
        int position = 0;
        QString removed;
        QString added;
        int anchorBefore = 0;
        int cursorBefore = 0;
        Kind kind = Kind::Other;
    };

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // Records an edit about to be made: `removed` is the text it takes away at `position`.
    // Empties the redo history. Returns whether canUndo or canRedo changed.
    bool record(int position, const QString& removed, const QString& added, int anchor, int cursor, Kind kind);
    // Ends the joining of edits: the next edit is a step of its own.
    void breakJoin() { m_mayJoin = false; }
    // The last step taken off the undo history (kept for redo), or the last redone step taken
    // off the redo history (kept for undo).
    std::optional<Step> takeUndo() { return take(m_undo, m_redo); }
    std::optional<Step> takeRedo() { return take(m_redo, m_undo); }
    // Forgets everything; returns whether there was anything.
    bool clear();

private:
    std::optional<Step> take(std::vector<Step>& from, std::vector<Step>& to);

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    bool m_mayJoin = false;
};

}  // namespace tarnwick
