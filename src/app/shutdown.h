// The exit handler: every exit after the configuration was read passes here once.
#pragma once

namespace vx::app {

// On an ordinary exit: the mouse and the stored picture released, the screen faded out,
// the text mode back. After a failed start: why it failed; in "info" mode: the system report.
void END();

}  // namespace vx::app
