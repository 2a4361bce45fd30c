/*
 * Passes clock reads and sleeps on to the backend in force, and builds a time stamp from the
 * system's time of day plus the waits a virtual clock skipped.
 */
#include "platform/clock.h"

#include <ctime>

#include "platform/display.h"
#include "platform/reset.h"

namespace vx::platform {

namespace {
std::int64_t skipped_us = 0;  // virtual waits so far, on a backend without real time
}

std::int64_t now_us() { return backend().now(); }

bool clock_is_real() { return backend().real_time(); }

void sleep_us(std::int64_t microseconds) {
    if (microseconds <= 0) return;
    if (!backend().real_time()) skipped_us += microseconds;
    backend().sleep(microseconds);
}

void ftime(timeb* stamp) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += static_cast<time_t>(skipped_us / 1000000);
    now.tv_nsec += static_cast<long>(skipped_us % 1000000) * 1000;
    // Both parts are below a second, so one carry is enough: 0.7 s plus 0.6 s gives one second
    // more and 300 ms.
    if (now.tv_nsec >= 1000000000L) {
        now.tv_nsec -= 1000000000L;
        ++now.tv_sec;
    }
    tm local{};
    localtime_r(&now.tv_sec, &local);
    stamp->time = static_cast<std::int32_t>(now.tv_sec);
    stamp->millitm = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
    // Minutes west of Greenwich, so an offset of 3600 s east becomes -60.
    stamp->timezone = static_cast<std::int16_t>(-local.tm_gmtoff / 60);
    stamp->dstflag = static_cast<std::int16_t>(local.tm_isdst > 0 ? 1 : 0);
}

void delay(int ms) { sleep_responsive(ms); }

void reset_clock() { skipped_us = 0; }

}  // namespace vx::platform
