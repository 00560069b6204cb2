// A copy started on a running copy's configuration folder asks it to show its window: the
// window comes back from the task bar and above the others.
#include "app/single_copy.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

TEST(SingleCopy, AMinimisedOrHiddenWindowIsShownAgain)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    struct Case {
        const char* what;
        Qt::WindowStates states;
        bool visible;
    };
    for (const Case& c : {Case{"minimised", Qt::WindowMinimized, true},
                          Case{"minimised from maximised", Qt::WindowMinimized | Qt::WindowMaximized, true},
                          Case{"hidden", Qt::WindowNoState, false}}) {
        SCOPED_TRACE(c.what);
        QWindow window;
        window.resize(200, 100);
        window.show();
        window.setWindowStates(c.states);
        window.setVisible(c.visible);
        tarnwick::bring_to_front(window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
        EXPECT_EQ(window.windowStates() & Qt::WindowMaximized, c.states & Qt::WindowMaximized);
    }
}
