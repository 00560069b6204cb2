#include "app/qt_messages.h"

#include "base/log.h"

#include <QString>
#include <QtGlobal>

#include <string>

namespace tarnwick {
namespace {

void handle_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message)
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
    const QByteArray text = message.toUtf8();
    // Qt gives the whole signature ("void Foo::bar(int)"); the line shows only the name.
    std::string function = context.function ? context.function : "qt";
    if (const auto paren = function.find('('); paren != std::string::npos) function.resize(paren);
    if (const auto blank = function.rfind(' '); blank != std::string::npos) function.erase(0, blank + 1);
    const logging::Location where{context.file ? context.file : "qt", context.line, function.c_str()};
    logging::log(level, where, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

}  // namespace

void install_qt_message_handler() { qInstallMessageHandler(handle_qt_message); }

}  // namespace tarnwick
