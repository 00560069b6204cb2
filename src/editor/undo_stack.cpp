/*
 * Keeps the undo and redo lists of steps, merging a typing or erasing edit into the previous step
 * of the same kind while m_mayJoin allows, while take moves a step between the lists and ends
 * joining.
 */
#include "undo_stack.h"

namespace tarnwick {

bool UndoStack::record(int position, const QString& removed, const QString& added, int anchor, int cursor, Kind kind)
{
    bool joined = false;
    if (m_mayJoin && !m_undo.empty() && kind != Kind::Other && m_undo.back().kind == kind) {
        Step& last = m_undo.back();
        // For example, if the last step at 5 added "ab", typing at 7 extends that step.
        if (kind == Kind::Typing && removed.isEmpty() && last.position + last.added.size() == position) {
            last.added += added;
            joined = true;
        } else if (kind == Kind::Erasing && added.isEmpty() && last.added.isEmpty()) {
            // Backspace: the removed run ends where the last one began, so the step grows
            // leftwards and takes the new position.
            if (position + removed.size() == last.position) {
                last.removed.prepend(removed);
                last.position = position;
                joined = true;
            } else if (position == last.position) {
                last.removed.append(removed);
                joined = true;
            }
        }
    }
    if (!joined) m_undo.push_back({position, removed, added, anchor, cursor, kind});
    const bool hadRedo = !m_redo.empty();
    m_redo.clear();
    m_mayJoin = kind != Kind::Other;
    // A joined edit leaves canUndo true, so only a cleared redo list changes state.
    return !joined || hadRedo;
}

std::optional<UndoStack::Step> UndoStack::take(std::vector<Step>& from, std::vector<Step>& to)
{
    if (from.empty()) return std::nullopt;
    Step step = std::move(from.back());
    from.pop_back();
    to.push_back(step);
    m_mayJoin = false;
    return step;
}

bool UndoStack::clear()
{
    const bool had = canUndo() || canRedo();
    m_undo.clear();
    m_redo.clear();
    m_mayJoin = false;
    return had;
}

}  // namespace tarnwick
