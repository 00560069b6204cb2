/*
 * Drives PlainTextEditor through Qt's accessibility interfaces as an assistive tool would. The
 * tests read the text by ranges and by line, word and character, along with the cursor, the
 * selection and character boxes. They make edits that must arrive as the user's own, and they
 * check that a huge text is withheld as a whole value. Each test builds its own window through
 * Shown.
 */
#include "editor/plain_text_editor.h"
#include "support/gui_application.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>


using namespace tarnwick;

namespace {

// Members initialise in declaration order: the shared GUI application exists before the window,
// and the editor is created as a child of the window's content item.
struct Shown {
    QGuiApplication& app = test::gui_application();
    QQuickWindow window;
    PlainTextEditor* editor = new PlainTextEditor(window.contentItem());

    Shown()
    {
        window.resize(400, 200);
        editor->setSize(QSizeF(400, 200));
        window.show();
    }
};

// The editor is an editable text whose text, cursor and selection are read by ranges and lines.
TEST(EditorAccessible, ReadsTheTextCursorAndSelection)
{
    Shown shown;
    // The offsets are "first line" 0-9, "\r\n" 10-11, "second word" 12-22, "\r" 23 and "third"
    // 24-28.
    shown.editor->setText(QStringLiteral("first line\r\nsecond word\rthird"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown.editor);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_TRUE(face->state().editable);
    EXPECT_TRUE(face->state().multiLine);
    ASSERT_TRUE(face->parent());
    EXPECT_EQ(face->parent()->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Value), shown.editor->text());

    QAccessibleTextInterface* text = face->textInterface();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->characterCount(), shown.editor->length());
    EXPECT_EQ(text->text(6, 10), QStringLiteral("line"));
    int start = 0;
    int end = 0;
    // A line comes back with its ending: offset 15 lies in "second word", whose range 12 to 24
    // takes in the "\r" at 23.
    EXPECT_EQ(text->textAtOffset(15, QAccessible::LineBoundary, &start, &end), QStringLiteral("second word\r"));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(12, 24));
    EXPECT_EQ(text->textAtOffset(20, QAccessible::WordBoundary, &start, &end), QStringLiteral("word"));
    EXPECT_EQ(text->textAfterOffset(15, QAccessible::LineBoundary, &start, &end), QStringLiteral("third"));
    EXPECT_EQ(text->textBeforeOffset(15, QAccessible::LineBoundary, &start, &end), QStringLiteral("first line\r\n"));
    // The "\r\n" pair counts as one character, so offset 10 returns both units.
    EXPECT_EQ(text->textAtOffset(10, QAccessible::CharBoundary, &start, &end), QStringLiteral("\r\n"));

    shown.editor->select(6, 10);
    EXPECT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(6, 10));
    EXPECT_EQ(text->cursorPosition(), 10);
    // Moving the cursor through the interface also drops the selection, as the count of 0 below
    // shows.
    text->setCursorPosition(3);
    EXPECT_EQ(shown.editor->cursorPosition(), 3);
    EXPECT_EQ(text->selectionCount(), 0);
    text->setSelection(0, 0, 5);
    EXPECT_EQ(shown.editor->selectedText(), QStringLiteral("first"));
    // A character's box lies within the editor's on the screen.
    const QRect box = text->characterRect(12);
    EXPECT_TRUE(face->rect().contains(box.center())) << box.x() << "," << box.y();
    // Offset 12 starts "second word", and looking up the centre of its box must lead back to it.
    EXPECT_EQ(text->offsetAtPoint(box.center()), 12);
}

// An edit made through the interface is the user's: told as an edit and undone as one. (That
// each change is announced is checked over AT-SPI by atspi_test.py: Qt tells nothing where no
// bridge is active.)
TEST(EditorAccessible, EditsAsTheUser)
{
    Shown shown;
    shown.editor->setText(QStringLiteral("abc"));
    // The spy starts after setText, so the count of 3 below covers only the three edits made
    // through the interface.
    QSignalSpy edited(shown.editor, &PlainTextEditor::edited);
    QAccessibleEditableTextInterface* edit = QAccessible::queryAccessibleInterface(shown.editor)->editableTextInterface();
    ASSERT_TRUE(edit);
    edit->insertText(1, QStringLiteral("XY"));
    EXPECT_EQ(shown.editor->text(), QStringLiteral("aXYbc"));
    edit->deleteText(0, 1);
    edit->replaceText(0, 2, QStringLiteral("z"));
    EXPECT_EQ(shown.editor->text(), QStringLiteral("zbc"));
    ASSERT_EQ(edited.count(), 3);
    EXPECT_EQ(edited.at(2), (QVariantList{0, 2, QStringLiteral("z")}));
    EXPECT_TRUE(shown.editor->canUndo());
    // One undo takes back only the replace, so each interface edit is its own undo step.
    shown.editor->undo();
    EXPECT_EQ(shown.editor->text(), QStringLiteral("XYbc"));
}

// A text of megabytes is not handed out whole as the value.
TEST(EditorAccessible, AHugeTextIsReadByRanges)
{
    Shown shown;
    // The text is 2^20 units of 'x', then "\n", then "end" starting at (1 << 20) + 1, so (1 << 20)
    // + 2 falls inside "end".
    shown.editor->setText(QString(1 << 20, u'x') + QStringLiteral("\nend"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown.editor);
    EXPECT_TRUE(face->text(QAccessible::Value).isEmpty());
    int start = 0;
    int end = 0;
    EXPECT_EQ(face->textInterface()->textAtOffset((1 << 20) + 2, QAccessible::LineBoundary, &start, &end), QStringLiteral("end"));
}

}  // namespace
