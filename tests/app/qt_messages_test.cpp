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
    tarnwick::logging::remove_sink(sink);
    qInstallMessageHandler(nullptr);

    bool unknown_logged = false;
    bool warning_logged = false;
    for (const auto& [level, message] : seen) {
        unknown_logged |= level == tarnwick::logging::Level::Warning && message.find("no_such_slot") != std::string::npos;
        warning_logged |= level == tarnwick::logging::Level::Warning && message == "plain warning";
    }
    EXPECT_TRUE(unknown_logged);
    EXPECT_TRUE(warning_logged);
}
