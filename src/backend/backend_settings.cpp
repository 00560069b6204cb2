/*
 * Builds and tears down the backend object and holds its simple settings: sidebar tab, theme,
 * timeout and redirects. It also gives the version string and hands out the global list models as
 * plain `QObject`s. The theme, timeout and redirect setters write the config at once through
 * `save_config`. The sidebar tab is only stored and emitted, not saved.
 */
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/import_export.h"
#include "base/build_info.h"

using namespace tarnwick;

backend* backend_object = nullptr;

backend::backend(QObject* parent) : QObject(parent) {}
// An import running on its own thread reports to this object: it is stopped first.
backend::~backend() { stop_imports(); }

int backend::get_sidebar_tab() { return static_cast<int>(state.sidebar_tab); }

void backend::set_sidebar_tab(int tab)
{
    state.sidebar_tab = tab;
    // The emitted value is read back from the state, so listeners get what was stored.
    emit sidebar_tab_changed(static_cast<int>(state.sidebar_tab));
}

int backend::get_theme() { return static_cast<int>(state.config.theme); }

void backend::set_theme(int theme)
{
    // The value is saved before `theme_changed` is emitted.
    state.config.theme = static_cast<Theme>(theme);
    save_config();
    emit theme_changed(static_cast<int>(state.config.theme));
}

int backend::get_timeout_ms() { return static_cast<int>(state.config.timeout_ms); }

void backend::set_timeout_ms(int timeout_ms)
{
    state.config.timeout_ms = timeout_ms;
    save_config();
}

bool backend::get_follow_redirects() { return state.config.follow_redirects; }

void backend::set_follow_redirects(bool follow_redirects)
{
    state.config.follow_redirects = follow_redirects;
    save_config();
}

QString backend::get_version()
{
    // The version reads as the app version, a hyphen, then the build commit.
    return QString::fromUtf8(app_version) + QLatin1Char('-') + QString::fromUtf8(build_commit());
}

QObject* backend::get_tabs() { return global_models.tabs; }
QObject* backend::get_collections() { return global_models.collections; }
QObject* backend::get_workspaces() { return global_models.workspaces; }
QObject* backend::get_environments() { return global_models.environments; }
QObject* backend::get_environment_editor_variables_model() { return global_models.environment_editor_variables; }
QObject* backend::get_selected_environment_variables_model() { return global_models.selected_environment_variables; }
