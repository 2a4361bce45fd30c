#include "platform/clock.h"

#include <ctime>

#include "platform/display.h"

namespace vx::platform {

void ftime(timeb* stamp) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    stamp->time = static_cast<std::int32_t>(now.tv_sec);
    stamp->millitm = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
    stamp->timezone = static_cast<std::int16_t>(-local.tm_gmtoff / 60);
    stamp->dstflag = static_cast<std::int16_t>(local.tm_isdst > 0 ? 1 : 0);
}

void delay(int ms) { sleep_responsive(ms); }

}  // namespace vx::platform
