// A termination signal ends the event loop even where the window would refuse to close (it
// asks about unsaved tabs first): a logout does not wait for an answer.
#include "app/startup.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

class RefusingWindow : public QWindow {
public:
    int close_requests = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++close_requests;
        event->ignore();
    }
};

}  // namespace

TEST(TerminationSignals, EndTheLoopWhileTheWindowRefusesToClose)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    RefusingWindow window;
    window.resize(100, 100);
    window.show();
    const std::unique_ptr<QSocketNotifier> notifier = tarnwick::quit_on_termination_signals();
    ASSERT_NE(notifier, nullptr);

    bool timed_out = false;
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(20000, [&] {
        timed_out = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(window.close_requests, 0);
    std::signal(SIGTERM, SIG_DFL);
}
