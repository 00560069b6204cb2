#pragma once

namespace tarnwick {
// Routes Qt's and QML's own messages (warnings, errors, console output) into the logger.
void install_qt_message_handler();
}
