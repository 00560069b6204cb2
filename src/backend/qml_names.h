// The names the QML uses for roles and kinds (import Tarnwick.Models), so no QML file reads a
// role or compares a kind by its number. The role enumerations and the tab kinds are published
// where they are declared; the kinds of the stored records are named here, each member taking
// the number of the record's own member, and the rules of which rows an authorization
// replaces are offered as one object.
#pragma once

#include "store/records.h"

#include <QObject>
#include <QVariantList>
#include <QString>

class QWindow;

namespace tarnwick {

namespace qml_kinds {
template <class Kind>
constexpr int number(Kind kind)
{
    return static_cast<int>(kind);
}
}  // namespace qml_kinds

// `AuthType` in QML.
namespace qml_auth_types {
Q_NAMESPACE
enum class AuthType : int {
    InheritFromParent = qml_kinds::number(tarnwick::AuthType::InheritFromParent),
    Basic = qml_kinds::number(tarnwick::AuthType::Basic),
    Token = qml_kinds::number(tarnwick::AuthType::Token),
    ApiKey = qml_kinds::number(tarnwick::AuthType::ApiKey),
};
Q_ENUM_NS(AuthType)
}  // namespace qml_auth_types

// `ApiKeyAddTo` in QML.
namespace qml_api_key_add_to {
Q_NAMESPACE
enum class ApiKeyAddTo : int {
    Header = qml_kinds::number(tarnwick::ApiKeyAddTo::Header),
    QueryParam = qml_kinds::number(tarnwick::ApiKeyAddTo::QueryParam),
};
Q_ENUM_NS(ApiKeyAddTo)
}  // namespace qml_api_key_add_to

// `BodyType` in QML.
namespace qml_body_types {
Q_NAMESPACE
enum class BodyType : int {
    None = qml_kinds::number(tarnwick::BodyType::None),
    Text = qml_kinds::number(tarnwick::BodyType::Text),
    JSON = qml_kinds::number(tarnwick::BodyType::JSON),
    HTML = qml_kinds::number(tarnwick::BodyType::HTML),
    XML = qml_kinds::number(tarnwick::BodyType::XML),
    Form = qml_kinds::number(tarnwick::BodyType::Form),
    X_WWW_Form_Urlencoded = qml_kinds::number(tarnwick::BodyType::X_WWW_Form_Urlencoded),
    File = qml_kinds::number(tarnwick::BodyType::File),
};
Q_ENUM_NS(BodyType)
}  // namespace qml_body_types

// `RequestStatus` in QML.
namespace qml_request_status {
Q_NAMESPACE
enum class RequestStatus : int {
    Initial = qml_kinds::number(tarnwick::RequestStatus::Initial),
    Running = qml_kinds::number(tarnwick::RequestStatus::Running),
    Success = qml_kinds::number(tarnwick::RequestStatus::Success),
    Error = qml_kinds::number(tarnwick::RequestStatus::Error),
};
Q_ENUM_NS(RequestStatus)
}  // namespace qml_request_status

// `RequestOptionsTab` in QML: the stored page of the request editor's options bar.
namespace qml_options_tabs {
Q_NAMESPACE
enum class RequestOptionsTab : int {
    Parameters = qml_kinds::number(tarnwick::RequestOptionsTab::Parameters),
    Body = qml_kinds::number(tarnwick::RequestOptionsTab::Body),
    Authorization = qml_kinds::number(tarnwick::RequestOptionsTab::Authorization),
    Headers = qml_kinds::number(tarnwick::RequestOptionsTab::Headers),
};
Q_ENUM_NS(RequestOptionsTab)
}  // namespace qml_options_tabs

// `ResponseTab` in QML: the stored page of the response area (Body is the raw text).
namespace qml_response_tabs {
Q_NAMESPACE
enum class RequestResponseTab : int {
    Pretty = qml_kinds::number(tarnwick::RequestResponseTab::Pretty),
    Body = qml_kinds::number(tarnwick::RequestResponseTab::Body),
    Headers = qml_kinds::number(tarnwick::RequestResponseTab::Headers),
};
Q_ENUM_NS(RequestResponseTab)
}  // namespace qml_response_tabs

// `AuthorizationRules` in QML (a singleton): which rows of the header and query tables the
// effective authorization replaces, by the rules the send follows. Each answer is the name of
// what the authorization writes in place of the row, or an empty text when it keeps the row.
// The row's key is taken with white space around it removed.
class AuthorizationRules : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QString replacingHeader(int authType, const QString& apiKeyName, int apiKeyAddTo, const QString& key) const;
    Q_INVOKABLE QString replacingQueryParam(int authType, const QString& apiKeyName, int apiKeyAddTo,
                                            const QString& key) const;
};

// `Placeholders` in QML (a singleton): the "{{name}}" placeholders of a field's text as a send
// finds them, so that a box marks exactly what a send replaces. `find(text)` lists them in
// order as {start, end (exclusive), key}: UTF-16 positions with the braces, and the name trimmed
// of white space. Placeholders that name nothing (blanks only) are left out.
class Placeholders : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantList find(const QString& text) const;
};

// `PrimarySelection` in QML (a singleton): the text selected last anywhere on a system that
// keeps such a selection apart from the clipboard (X11), which a middle click pastes; empty
// elsewhere.
class PrimarySelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QString text() const;
};

// `WindowPlacement` in QML (a singleton): puts a window that is not shown yet inside the
// available area of the screen its centre is on (of its own screen when on none), shrinking it
// only where it is larger than that area. A size stored at another scale factor, or a place on
// a screen no longer there, comes back whole on the screen.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void fitToScreen(QWindow* window) const;
};

// Registers the names above, the tab kinds, the side bar's pages and the roles of every model
// under Tarnwick.Models 1.0 (once per process).
void register_qml_names();

}  // namespace tarnwick
