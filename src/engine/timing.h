// Times of pictures and previews: the difference of two time stamps and its split into
// hours, minutes within the hour and seconds within the minute.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace vx::engine {

// The time stamps of renders and previews, shared by the main menu and the animation.
struct TimeStamps {
    kit::timeb T{};  // before a render (run)
    kit::timeb S{};  // after an animation's render run
    kit::timeb C{};  // before a preview (run)
    kit::timeb D{};  // after it
};
inline constinit TimeStamps time_stamps{};
inline constinit kit::timeb& T = time_stamps.T;
inline constinit kit::timeb& S = time_stamps.S;
inline constinit kit::timeb& C = time_stamps.C;
inline constinit kit::timeb& D = time_stamps.D;

// 1000 * (whole seconds of end - start) + (milliseconds of end - start).
double milliseconds_between(const kit::timeb& start, const kit::timeb& end);
// `stamp` moved later by `milliseconds` (0 or more).
void advance(kit::timeb& stamp, long milliseconds);

struct TimeSplit {
    std::int16_t hours = 0;
    std::int16_t minutes = 0;    // within the hour
    double seconds = 0.0;        // within the minute, with its fraction
    double minutes_value = 0.0;  // the whole duration in minutes
};
TimeSplit split_time(double milliseconds);

// How many times longer a full picture at RESO takes than the 80 * 60 dots of the preview:
// 13.333, 64, 100 or 163.84; 1 when RESO names no resolution.
double resolution_factor();

}  // namespace vx::engine
