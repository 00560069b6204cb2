// Shows the body's text area alone, focused, with a known text and cursor, for atspi_test.py to
// read through AT-SPI; ends when its standard input closes.
#include "backend/qml_names.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tarnwick::register_qml_names();
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Window
import "qrc:///"
Window {
    width: 500
    height: 300
    visible: true
    TarnTextArea {
        anchors.fill: parent
        placeholderText: "Enter request body here"
        text: "first line\nsecond line"
        Component.onCompleted: {
            textArea.forceActiveFocus()
            textArea.cursorPosition = 6
        }
    }
}
)");
    if (engine.rootObjects().isEmpty()) return 1;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });
    std::puts("shown");
    std::fflush(stdout);
    return app.exec();
}
