/*
 * Turns time stamps into durations and back, splits durations for display, and scales preview
 * times to the size named by RESO.
 */
#include "engine/timing.h"

#include <cmath>

#include "engine/image_params.h"

namespace vx::engine {

double milliseconds_between(const kit::timeb& start, const kit::timeb& end) {
    return 1000.0 * (static_cast<double>(end.time) - start.time) + (end.millitm - start.millitm);
}

// The milliseconds carry into the seconds: 900 plus 250 gives 1150, so one second is added and 150
// stay.
void advance(kit::timeb& stamp, long milliseconds) {
    const long total = stamp.millitm + milliseconds;
    stamp.time = static_cast<std::int32_t>(stamp.time + total / 1000);
    stamp.millitm = static_cast<std::uint16_t>(total % 1000);
}

// For 3725500 ms, s is 3725.5 and whole_minutes 62, giving 1 hour, 2 minutes and 5.5 seconds.
TimeSplit split_time(double milliseconds) {
    TimeSplit split;
    const double s = milliseconds / 1000;
    split.minutes_value = s / 60;
    split.hours = static_cast<std::int16_t>(std::trunc(s / 3600));
    const long whole_minutes = static_cast<long>(std::trunc(split.minutes_value));
    split.seconds = s - 60.0 * whole_minutes;
    split.minutes = static_cast<std::int16_t>(whole_minutes - 60L * split.hours);
    return split;
}

double resolution_factor() {
    if (RESO.compare(B_TEXT1, 8) == 0) return 13.333;
    if (RESO.compare(B_TEXT2, 8) == 0) return 64.0;
    if (RESO.compare(B_TEXT3, 8) == 0) return 100.0;
    if (RESO.compare(B_TEXT4, 8) == 0) return 163.84;
    return 1.0;
}

}  // namespace vx::engine
