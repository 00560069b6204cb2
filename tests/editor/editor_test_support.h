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
    static QGuiApplication instance(argc, argv);
    return instance;
}

}  // namespace tarnwick::test
