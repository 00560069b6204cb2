#include "editor/undo_stack.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using Kind = UndoStack::Kind;

namespace {

// Typing joins while it goes on where it stopped; erasing joins backwards and forwards; any
// other edit or a break starts a step of its own.
TEST(UndoStack, JoinsRunsOfTypingAndErasing)
{
    UndoStack stack;
    EXPECT_TRUE(stack.record(0, "", "a", 0, 0, Kind::Typing));
    EXPECT_FALSE(stack.record(1, "", "b", 1, 1, Kind::Typing));
    EXPECT_FALSE(stack.record(2, "", "c", 2, 2, Kind::Typing));
    EXPECT_TRUE(stack.record(5, "", "x", 5, 5, Kind::Typing));  // elsewhere
    stack.breakJoin();
    EXPECT_TRUE(stack.record(6, "", "y", 6, 6, Kind::Typing));
    // Backspace twice, then Delete twice, at one place.
    EXPECT_TRUE(stack.record(9, "q", "", 10, 10, Kind::Erasing));
    EXPECT_FALSE(stack.record(8, "p", "", 9, 9, Kind::Erasing));
    EXPECT_FALSE(stack.record(8, "r", "", 8, 8, Kind::Erasing));
    EXPECT_TRUE(stack.record(0, "abc", "Z", 0, 3, Kind::Other));
    EXPECT_TRUE(stack.record(1, "", "w", 1, 1, Kind::Other));

    std::vector<UndoStack::Step> steps;
    while (auto step = stack.takeUndo()) steps.push_back(*step);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].added, "w");
    EXPECT_EQ(steps[1].removed, "abc");
    EXPECT_EQ(steps[1].cursorBefore, 3);
    EXPECT_EQ(steps[2].position, 8);
    EXPECT_EQ(steps[2].removed, "pqr");
    EXPECT_EQ(steps[2].cursorBefore, 10);
    EXPECT_EQ(steps[3].added, "y");
    EXPECT_EQ(steps[4].added, "x");
    EXPECT_EQ(steps[5].added, "abc");
    EXPECT_EQ(steps[5].cursorBefore, 0);
}

TEST(UndoStack, RedoKeepsStepsUntilANewEdit)
{
    UndoStack stack;
    stack.record(0, "", "one", 0, 0, Kind::Other);
    stack.record(3, "", "two", 3, 3, Kind::Other);
    ASSERT_EQ(stack.takeUndo()->added, "two");
    ASSERT_EQ(stack.takeUndo()->added, "one");
    EXPECT_FALSE(stack.takeUndo());
    EXPECT_FALSE(stack.canUndo());
    EXPECT_TRUE(stack.canRedo());
    ASSERT_EQ(stack.takeRedo()->added, "one");
    EXPECT_TRUE(stack.canUndo());
    // Typing after an undo neither joins the redone step nor keeps the rest to redo.
    stack.record(3, "", "t", 3, 3, Kind::Typing);
    EXPECT_FALSE(stack.canRedo());
    ASSERT_EQ(stack.takeUndo()->added, "t");
    EXPECT_TRUE(stack.clear());
    EXPECT_FALSE(stack.clear());
    EXPECT_FALSE(stack.canUndo() || stack.canRedo());
}

}  // namespace
