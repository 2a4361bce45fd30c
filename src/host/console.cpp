#include "host/console.h"

#include <unistd.h>

#include <cstdio>

namespace vx::host {

void clrscr() {
    std::fflush(stdout);
    // Files and pipes get the text only, never terminal control sequences.
    if (isatty(STDOUT_FILENO) == 1) {
        std::fputs("\033[H\033[2J", stdout);
        std::fflush(stdout);
    }
}

}  // namespace vx::host
