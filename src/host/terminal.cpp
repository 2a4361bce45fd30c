/*
 * Asks POSIX isatty about standard error and reads the standard library's steady clock as
 * fractional seconds.
 */
#include "host/terminal.h"

#include <unistd.h>

#include <chrono>

namespace vx::host {

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace vx::host
