// The time of day and pauses, as the program's C library gave them. The program's clock
// itself, which paces everything, is the kit's (kit/clock.h).
#pragma once

#include "kit/kit.h"

namespace vx::host {

// The time of day in whole seconds and milliseconds. Headless it runs ahead of the real
// time of day by every wait skipped so far, so a time measured with it is what the user
// would have waited: the real work plus the pauses.
void ftime(kit::timeb* stamp);
// A pause for the user's ears (beeps), keeping the window alive.
void delay(int ms);

}  // namespace vx::host
