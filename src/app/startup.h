// Start-up and shut-down of the whole system.
#pragma once

class QQmlEngine;

namespace tarnwick {

// Everything before the Qt application exists: logging, configuration folder, crash reporter,
// hash state, settings and workspaces, libcurl and the worker. Returns false when start-up
// must end here; `exit_status` is then the status to exit with.
bool start_core(int& exit_status);

// Gives the Qt application the names that decide where its settings are kept, and its version.
void name_application();

// Adds the interface fonts that the build carries in the resource tree to the application's
// fonts; a build without them draws in the platform's fonts. Needs the Qt application; the
// second and later calls do nothing.
void load_fonts();

// Creates the global models and the backend object.
void start_backend();

// Publishes the backend object on an engine as its one context property "backend", and the
// native QML types the window uses beside it.
void publish_backend(QQmlEngine& engine);

// Everything after the event loop: the worker is stopped and joined before anything it
// touches is freed; the loggers close last.
void shut_down_backend();
void shut_down_core();

// The program: start-up, the window, the event loop and shut-down.
int run_program(int argc, char** argv);

}  // namespace tarnwick
