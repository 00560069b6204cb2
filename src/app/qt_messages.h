#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Routes Qt's and QML's own messages (warnings, errors, console output) into the logger.
void install_qt_message_handler();

// Qt ends the program itself after some messages: abort() after a fatal one (no platform could
// be opened, no graphics for the window), exit() after "The X11 connection broke" (the display
// server went away). A function given here runs right after such a message is logged, in the
// thread that logged it and before Qt's own end (so before any exit function), and ends the
// program itself. Null leaves the end to Qt.
using QtEndingHandler = void (*)(std::string_view message);
void on_qt_ending(QtEndingHandler handler);

// From hold_qt_messages on, Qt's messages are kept rather than logged, until
// release_qt_messages logs them (`log`) or drops them; it returns the texts of those kept at
// Warning level or above, in order.
void hold_qt_messages();
std::vector<std::string> release_qt_messages(bool log);

}  // namespace tarnwick
