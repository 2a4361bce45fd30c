/*
 * Supplies wall-clock stamps shifted by the skipped waits, and pauses that go through the kit.
 */
#include "host/clock.h"

#include <ctime>

#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

void ftime(kit::timeb* stamp) {
    const std::int64_t skipped_us = kit::skipped_waits_us();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += static_cast<time_t>(skipped_us / 1000000);
    now.tv_nsec += static_cast<long>(skipped_us % 1000000) * 1000;
    // Both parts are below one second, so one carry is enough: 900 ms plus 250 ms leaves 150 ms.
    if (now.tv_nsec >= 1000000000L) {
        now.tv_nsec -= 1000000000L;
        ++now.tv_sec;
    }
    tm local{};
    localtime_r(&now.tv_sec, &local);
    stamp->time = static_cast<std::int32_t>(now.tv_sec);
    stamp->millitm = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
    // Minutes west of UTC: an offset of 3600 seconds east becomes -60.
    stamp->timezone = static_cast<std::int16_t>(-local.tm_gmtoff / 60);
    stamp->dstflag = static_cast<std::int16_t>(local.tm_isdst > 0 ? 1 : 0);
}

void delay(int ms) { kit::sleep_responsive(ms); }

}  // namespace vx::host
