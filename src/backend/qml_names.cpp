/*
 * Publishes C++ names and helper objects to QML under Tarnwick.Models 1.0 and implements the small
 * singletons declared with them. register_qml_names runs once per process. It registers each
 * enumeration namespace as uncreatable, so QML reads its values but cannot create it. It then
 * registers the singletons, each built by its own factory, and three creatable item types. The
 * authorization helpers rebuild an Authorization from the numbers the tab publishes and ask the
 * shared replace rules. Placeholders scans UTF-16 text with the same placeholder scanner.
 */
#include "backend/qml_names.h"

#include "backend/app_state.h"
#include "backend/tabs_model.h"
#include "backend/dialog_keys.h"
#include "backend/local_files.h"
#include "editor/plain_text_editor.h"
#include "models/folder_entries.h"
#include "models/collection_tree_model.h"
#include "models/request_models.h"
#include "models/workspace_models.h"
#include "net/transfer.h"
#include "net/variables.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace tarnwick {
namespace {

constexpr const char* uri = "Tarnwick.Models";

// The effective authorization as the editor shows it, from the values the tab publishes.
Authorization shown_authorization(int type, const QString& api_key_name, int add_to)
{
    // Only the type, the API key's name and its placement are set; every other field keeps its
    // default.
    Authorization auth;
    // The ints are cast straight back, because the QML enums take the record enums' numbers;
    // AuthType.ApiKey in QML becomes AuthType::ApiKey here.
    auth.type = static_cast<AuthType>(type);
    auth.api_key_key.set(api_key_name.toUtf8().toStdString());
    auth.api_key_add_to = static_cast<ApiKeyAddTo>(add_to);
    return auth;
}

void register_names(const QMetaObject& names, const char* qml_name)
{
    // The reason text is what QML reports when a script tries to create one of these types.
    qmlRegisterUncreatableMetaObject(names, uri, 1, 0, qml_name, QStringLiteral("names only"));
}

}  // namespace

QString AuthorizationRules::replacingHeader(int authType, const QString& apiKeyName, int apiKeyAddTo,
                                            const QString& key) const
{
    const Authorization auth = shown_authorization(authType, apiKeyName, apiKeyAddTo);
    if (!authorization_replaces_header(auth, key.trimmed().toStdString())) return {};
    // An API key replaces the header it names itself; any other replacing type writes the
    // "Authorization" header.
    return auth.type == AuthType::ApiKey ? apiKeyName : QStringLiteral("Authorization");
}

QString AuthorizationRules::replacingQueryParam(int authType, const QString& apiKeyName, int apiKeyAddTo,
                                                const QString& key) const
{
    const Authorization auth = shown_authorization(authType, apiKeyName, apiKeyAddTo);
    return authorization_replaces_query_param(auth, key.trimmed().toStdString()) ? apiKeyName : QString();
}

QVariantList Placeholders::find(const QString& text) const
{
    // Views the QString's own UTF-16 buffer, so the spans found are already the UTF-16 positions
    // QML uses.
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    QVariantList found;
    // Each search resumes at the previous span's end, so spans never overlap; "{{a}}{{b}}" gives
    // 0–5 and then 5–10.
    for (auto span = next_placeholder(units, 0); span; span = next_placeholder(units, span->end)) {
        // A span with no name, such as "{{ }}", is left out, but the search still moves past it.
        if (!span->named()) continue;
        found.append(QVariantMap{
            {QStringLiteral("start"), static_cast<int>(span->start)},
            {QStringLiteral("end"), static_cast<int>(span->end)},
            {QStringLiteral("key"), text.mid(static_cast<qsizetype>(span->name_start),
                                             static_cast<qsizetype>(span->name_end - span->name_start))},
        });
    }
    return found;
}

QString PrimarySelection::text() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a separate selection the answer is empty, never the clipboard's text.
    return clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
}

void WindowPlacement::fitToScreen(QWindow* window) const
{
    if (!window) return;
    const QRect wanted = window->geometry();
    QScreen* screen = QGuiApplication::screenAt(wanted.center());
    // No screen lies under the wanted centre, for example when the stored place was on a screen
    // that is gone, so the window's own screen is used.
    if (!screen) screen = window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // Only a dimension larger than the area shrinks; the corner is then clamped inside. In an area
    // 1920 wide, a window 800 wide at x 1500 gets x = clamp(1500, 0, 1120) = 1120.
    const int width = std::min(wanted.width(), area.width());
    const int height = std::min(wanted.height(), area.height());
    const int x = std::clamp(wanted.x(), area.left(), area.left() + area.width() - width);
    const int y = std::clamp(wanted.y(), area.top(), area.top() + area.height() - height);
    // A window that fits keeps a place of the system's choosing when none was stored.
    const QRect fitted(x, y, width, height);
    // Geometry is written only when fitting changed it, so a window that already fits is left
    // untouched.
    if (fitted != wanted) window->setGeometry(fitted);
}

void register_qml_names()
{
    static bool registered = false;  // every engine of a test run publishes the backend again
    if (registered) return;
    registered = true;
    register_names(tab_roles::staticMetaObject, "TabRole");
    register_names(tab_kinds::staticMetaObject, "TabKind");
    register_names(side_bar_pages::staticMetaObject, "SideBarPage");
    register_names(tree_roles::staticMetaObject, "TreeRole");
    register_names(workspace_roles::staticMetaObject, "WorkspaceRole");
    register_names(environment_roles::staticMetaObject, "EnvironmentRole");
    register_names(variable_roles::staticMetaObject, "VariableRole");
    register_names(param_roles::staticMetaObject, "ParamRole");
    register_names(path_param_roles::staticMetaObject, "PathParamRole");
    register_names(response_header_roles::staticMetaObject, "ResponseHeaderRole");
    register_names(form_field_roles::staticMetaObject, "FormFieldRole");
    register_names(qml_auth_types::staticMetaObject, "AuthType");
    register_names(qml_api_key_add_to::staticMetaObject, "ApiKeyAddTo");
    register_names(qml_body_types::staticMetaObject, "BodyType");
    register_names(qml_request_status::staticMetaObject, "RequestStatus");
    register_names(qml_options_tabs::staticMetaObject, "RequestOptionsTab");
    register_names(qml_response_tabs::staticMetaObject, "ResponseTab");
    // Each factory creates a new object whenever the engine asks for the singleton.
    qmlRegisterSingletonType<AuthorizationRules>(uri, 1, 0, "AuthorizationRules",
                                                 [](QQmlEngine*, QJSEngine*) { return new AuthorizationRules; });
    qmlRegisterSingletonType<Placeholders>(uri, 1, 0, "Placeholders",
                                           [](QQmlEngine*, QJSEngine*) { return new Placeholders; });
    qmlRegisterSingletonType<PrimarySelection>(uri, 1, 0, "PrimarySelection",
                                               [](QQmlEngine*, QJSEngine*) { return new PrimarySelection; });
    qmlRegisterSingletonType<WindowPlacement>(uri, 1, 0, "WindowPlacement",
                                              [](QQmlEngine*, QJSEngine*) { return new WindowPlacement; });
    qmlRegisterSingletonType<LocalFiles>(uri, 1, 0, "LocalFiles", [](QQmlEngine*, QJSEngine*) { return new LocalFiles; });
    // These three types can be created in QML, unlike the name-only namespaces above.
    qmlRegisterType<PlainTextEditor>(uri, 1, 0, "PlainTextEditor");
    qmlRegisterType<FolderEntries>(uri, 1, 0, "FolderEntries");
    qmlRegisterType<DialogKeys>(uri, 1, 0, "DialogKeys");
}

}  // namespace tarnwick
