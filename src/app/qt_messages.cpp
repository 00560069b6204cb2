/*
 * Routes Qt's messages into the logger, mapping each Qt message type to a logging level. While
 * holding is set, messages are kept in a list instead, until release_qt_messages logs or drops
 * them. kept_mutex guards holding and kept. After a fatal message, or a warning that starts with
 * the X11 broken-connection text, the ending handler runs in the logging thread, whether or not
 * the message was kept.
 */
#include "app/qt_messages.h"

#include "base/log.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// Owns copies of file and function names so kept messages outlive Qt's context.
struct KeptMessage {
    logging::Level level;
    std::string file;
    int line;
    std::string function;
    std::string text;
};

// Atomic because it is read in whichever thread logs.
std::atomic<QtEndingHandler> ending_handler = nullptr;
std::mutex kept_mutex;
bool holding = false;
std::vector<KeptMessage> kept;

// What Qt's X11 platform says before it calls exit() on a broken connection.
constexpr std::string_view connection_broke = "The X11 connection broke";

// The location points into the message's own strings, valid only during this call.
void log_message(const KeptMessage& message)
{
    const logging::Location where{message.file.c_str(), message.line, message.function.c_str()};
    logging::log(message.level, where, message.text);
}

void handle_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    using logging::Level;
    Level level = Level::Debug;
    switch (type) {
    case QtDebugMsg: level = Level::Debug; break;
    case QtInfoMsg: level = Level::Info; break;
    case QtWarningMsg: level = Level::Warning; break;
    case QtCriticalMsg: level = Level::Error; break;
    case QtFatalMsg: level = Level::Fatal; break;
    }
    const QByteArray bytes = text.toUtf8();
    // Qt gives the whole signature ("void Foo::bar(int)"); the line shows only the name.
    std::string function = context.function ? context.function : "qt";
    // "void Foo::bar(int)" becomes "void Foo::bar", then "Foo::bar" below.
    if (const auto paren = function.find('('); paren != std::string::npos) function.resize(paren);
    if (const auto blank = function.rfind(' '); blank != std::string::npos) function.erase(0, blank + 1);
    KeptMessage message{level, context.file ? context.file : "qt", context.line, std::move(function),
                        std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
    const bool ends = type == QtFatalMsg || (type == QtWarningMsg && message.text.starts_with(connection_broke));
    bool kept_back = false;
    {
        // Only the check and push are locked; logging happens outside the lock.
        std::lock_guard lock(kept_mutex);
        if (holding) {
            kept.push_back(std::move(message));
            kept_back = true;
        }
    }
    if (!kept_back) log_message(message);
    if (!ends) return;
    if (const QtEndingHandler handler = ending_handler.load())
        handler(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

void install_qt_message_handler() { qInstallMessageHandler(handle_qt_message); }

void on_qt_ending(QtEndingHandler handler) { ending_handler = handler; }

void hold_qt_messages()
{
    std::lock_guard lock(kept_mutex);
    holding = true;
}

std::vector<std::string> release_qt_messages(bool log)
{
    std::vector<KeptMessage> taken;
    {
        std::lock_guard lock(kept_mutex);
        holding = false;
        // Swapping empties kept under the lock, so the logging below needs no lock.
        taken.swap(kept);
    }
    std::vector<std::string> said;
    for (const KeptMessage& message : taken) {
        if (log) log_message(message);
        if (message.level >= logging::Level::Warning) said.push_back(message.text);
    }
    return said;
}

}  // namespace tarnwick
