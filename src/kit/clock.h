// The program's clock: the backend's, real in a window and virtual headless, where it
// moves only when the program sleeps. Pacing (refreshes, fades, delays, colour cycling,
// the click repeat, the pixel sound) goes by it.
#pragma once

#include <cstdint>

namespace vx::kit {

std::int64_t now_us();
// Lets time pass on it (headless: at once).
void sleep_us(std::int64_t microseconds);
// True when the clock is the real one (a window), false when it is virtual (headless).
bool clock_is_real();
// The waits skipped so far on a virtual clock, which the time of day runs ahead by.
std::int64_t skipped_waits_us();

}  // namespace vx::kit
