// SIGINT (Ctrl+C), SIGTERM and SIGHUP end the program as Quit does. The handler only
// notes the signal; the program acts on it at its next input poll (or while it waits
// for the window), where it ends through its exit handler with status 128 + the signal's
// number. Files being written are finished or removed as usual, never cut short.
#pragma once

#include <atomic>

namespace vx::host {

// Installs the handlers once. A signal that was ignored when the program started (as
// under nohup) stays ignored.
void install_stop_signals();

// Raised by the first of those signals: work that makes no input polls stops by it.
const std::atomic<bool>& stop_requested();

// The number of that signal, 0 before one came.
int stop_signal();

// When a signal came: ends the program with status 128 + its number (std::exit, so the
// exit handler runs), and says on standard error, after the exit handler, why it ended.
// Does nothing on later calls, once the end has begun.
void end_if_stop_signal();

// Forgets a signal that came (the handlers stay installed), for a fresh program.
void reset_stop_signals();

}  // namespace vx::host
