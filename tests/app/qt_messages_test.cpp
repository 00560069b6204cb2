// Qt's and QML's own messages reach the log, so a QML error or a call of an unknown
// backend method is never lost.
#include "app/qt_messages.h"
#include "backend/backend.h"
#include "base/log.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

TEST(QtMessages, QmlWarningsAndUnknownBackendCallsAreLogged)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    tarnwick::install_qt_message_handler();

    std::vector<std::pair<tarnwick::logging::Level, std::string>> seen;
    const int sink = tarnwick::logging::add_sink(
        [&](tarnwick::logging::Level level, std::string_view message) { seen.emplace_back(level, std::string(message)); });

    backend object;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("backend"), &object);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject { Component.onCompleted: backend.no_such_slot() }", QUrl("file:///t.qml"));
    std::unique_ptr<QObject> root(component.create());
    qWarning("plain warning");
    // A message with no text is still a line of its own: its level, place and time say something.
    qt_message_output(QtCriticalMsg, QMessageLogContext(), QString());
    tarnwick::logging::remove_sink(sink);
    qInstallMessageHandler(nullptr);

    bool unknown_logged = false;
    bool warning_logged = false;
    bool empty_logged = false;
    for (const auto& [level, message] : seen) {
        unknown_logged |= level == tarnwick::logging::Level::Warning && message.find("no_such_slot") != std::string::npos;
        warning_logged |= level == tarnwick::logging::Level::Warning && message == "plain warning";
        empty_logged |= level == tarnwick::logging::Level::Error && message.empty();
    }
    EXPECT_TRUE(unknown_logged);
    EXPECT_TRUE(warning_logged);
    EXPECT_TRUE(empty_logged);
}

namespace {

// What the ending handler of the child below saw, written to its report pipe by hand: the
// handler must not return.
int report_fd = -1;

void report_ending(std::string_view message)
{
    const std::string text = "ended on: " + std::string(message);
    [[maybe_unused]] const ssize_t written = ::write(report_fd, text.data(), text.size());
    ::_exit(0);
}

// Runs `say` in a child with the ending handler set; gives back what the handler reported, or
// "returned" when `say` came back without ending the child.
std::string ending_seen(void (*say)())
{
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        report_fd = ends[1];
        tarnwick::install_qt_message_handler();
        tarnwick::on_qt_ending(&report_ending);
        say();
        [[maybe_unused]] const ssize_t written = ::write(report_fd, "returned", 8);
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    return report;
}

}  // namespace

// Qt ends the program itself after a fatal message (abort) and after saying the X11 connection
// broke (exit): the program's handler runs first, from the message, before any exit function.
// Other warnings end nothing.
TEST(QtMessages, MessagesAfterWhichQtEndsTheProgramReachTheEndingHandler)
{
    EXPECT_EQ(ending_seen([] { qFatal("Failed to create RHI (backend 2)"); }), "ended on: Failed to create RHI (backend 2)");
    EXPECT_EQ(ending_seen([] { qWarning("The X11 connection broke (error 1). Did the X11 server die?"); }),
              "ended on: The X11 connection broke (error 1). Did the X11 server die?");
    EXPECT_EQ(ending_seen([] { qWarning("The X11 connection is fine"); }), "returned");
}

// Messages held while the display is opened are logged only when released, in order; a release
// that drops them gives back the warnings' texts for the one line that says what failed.
TEST(QtMessages, HeldMessagesAreLoggedOrFoldedOnRelease)
{
    tarnwick::install_qt_message_handler();
    std::vector<std::string> seen;
    const int sink = tarnwick::logging::add_sink([&](tarnwick::logging::Level, std::string_view message) {
        seen.emplace_back(message);
    });
    tarnwick::hold_qt_messages();
    qInfo("plugin found");
    qWarning("could not connect");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(tarnwick::release_qt_messages(true), (std::vector<std::string>{"could not connect"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"plugin found", "could not connect"}));

    tarnwick::hold_qt_messages();
    qWarning("first");
    qCritical("second");
    EXPECT_EQ(tarnwick::release_qt_messages(false), (std::vector<std::string>{"first", "second"}));
    qWarning("after");
    EXPECT_EQ(seen, (std::vector<std::string>{"plugin found", "could not connect", "after"}));
    tarnwick::logging::remove_sink(sink);
    qInstallMessageHandler(nullptr);
}
