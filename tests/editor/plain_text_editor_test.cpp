#include "editor/plain_text_editor.h"
#include "support/gui_application.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// Counts the times the text is laid out and drawn into its image.
class CountingEditor : public PlainTextEditor {
public:
    using PlainTextEditor::PlainTextEditor;
    int drawn = 0;

protected:
    void updatePolish() override
    {
        ++drawn;
        PlainTextEditor::updatePolish();
    }
};

// The cursor blinks, and moves where nothing is selected, without the text being drawn again:
// it is an item of its own, placed at the cursor.
TEST(PlainTextEditor, TheCursorBlinksAndMovesWithoutDrawingTheText)
{
    test::gui_application();
    QQuickWindow window;
    window.resize(300, 200);
    auto* editor = new CountingEditor(window.contentItem());
    editor->setSize(QSizeF(300, 200));
    editor->setText(QStringLiteral("first\nsecond"));
    window.show();
    editor->forceActiveFocus();
    ASSERT_TRUE(editor->hasActiveFocus());
    ASSERT_EQ(editor->childItems().size(), 1);
    QQuickItem* caret = editor->childItems().front();
    QSignalSpy blinks(caret, &QQuickItem::visibleChanged);
    // Laid out once for the text and the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->drawn > 0 && caret->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    const int drawn = editor->drawn;
    ASSERT_TRUE(QTest::qWaitFor([&] { return blinks.count() >= 2; }, 10000)) << "the cursor does not blink";
    editor->setCursorPosition(8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caret->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->drawn, drawn) << "the text was drawn again for the cursor";
    EXPECT_EQ(QRectF(caret->position(), caret->size()), editor->cursorRectangle());
    // A selection is drawn into the text's image.
    editor->select(0, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->drawn > drawn; }, 5000));
}

}  // namespace
