// The program's clock, time stamps and delays.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace vx::platform {

// The program's clock in microseconds (the backend's: real in a window, virtual headless,
// where it moves only when the program sleeps). Pacing (refreshes, fades, delays, colour
// cycling, the click repeat, the pixel sound) goes by it.
std::int64_t now_us();
// Lets time pass on it (headless: at once).
void sleep_us(std::int64_t microseconds);
// True when the clock is the real one (a window), false when it is virtual (headless).
bool clock_is_real();

// The time of day in whole seconds and milliseconds. Headless it runs ahead of the real
// time of day by every wait skipped so far, so a time measured with it is what the user
// would have waited: the real work plus the pauses.
void ftime(timeb* stamp);
// A pause for the user's ears (beeps), keeping the window alive.
void delay(int ms);

}  // namespace vx::platform
