#pragma once

#include <QGuiApplication>

namespace tarnwick::test {

// Text layout needs a GUI application (fonts); the offscreen platform serves without a display.
inline QGuiApplication& gui_app()
{
    static int argc = 1;
    static char name[] = "editor_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit, Qt's own globals (input devices, the accessibility cache) may be
    // gone before a static application object would be.
    static QGuiApplication* instance = new QGuiApplication(argc, argv);
    return *instance;
}

}  // namespace tarnwick::test
