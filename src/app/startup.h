// Start-up and shut-down of the whole system.
#pragma once

#include <memory>

class QQmlEngine;
class QSocketNotifier;

namespace tarnwick {

// Everything before the Qt application exists: logging, configuration folder, crash reporter,
// hash state, settings and workspaces, libcurl and the worker. Returns false when start-up
// must end here; `exit_status` is then the status to exit with. A copy started while another
// runs on the same configuration folder ends here too (status 0), having asked that one to
// show its window, and touches none of the folder's files.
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

// Makes SIGTERM (what a logout sends), SIGINT and SIGHUP end the event loop without asking the
// window first (closing it by hand asks about unsaved tabs), so that shut-down runs in order
// and the saver thread finishes its writing; a signal that whoever started the program
// ignores stays ignored. The handler only writes to a
// pipe; the returned notifier (made after the application object) reads it and quits. Signals
// that come while no notifier watches are acted on by the next one made.
std::unique_ptr<QSocketNotifier> quit_on_termination_signals();
// Gives the termination signals their default actions again once the event loop is over and
// nothing reads the pipe: a second Ctrl+C during a shut-down that hangs ends the program.
void end_on_termination_signals();

// Everything after the event loop: the worker is stopped and joined before anything it
// touches is freed, the saves are finished (finish_saves) before the application object goes;
// the loggers close last. The stores themselves are left to the end of the process.
void shut_down_backend();
void shut_down_core();

// The program: start-up, the window, the event loop and shut-down; gives the exit status.
int run_program(int argc, char** argv);

// Ends the process with `status` once run_program is over, without destroying what it still
// holds (the stores): the system takes it back at once. Standard output is flushed first.
[[noreturn]] void end_process(int status);

}  // namespace tarnwick
