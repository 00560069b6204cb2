// The one application object of a test program whose tests need Qt's event loop or its GUI
// parts (fonts, the clipboard): made by the first test that asks, on the offscreen platform
// unless another is set. A program has only one, whichever of its files asks for it.
#pragma once

#include <QGuiApplication>

namespace tarnwick::test {

inline QGuiApplication& gui_application()
{
    static int argc = 1;
    static char name[] = "tarnwick_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit, Qt's own globals (input devices, the accessibility cache) may be
    // gone before a static application object would be.
    static QGuiApplication* instance = new QGuiApplication(argc, argv);
    return *instance;
}

}  // namespace tarnwick::test
