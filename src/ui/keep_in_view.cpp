#include "ui/keep_in_view.h"

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace vx::ui {

bool keep_in_view(std::int64_t microseconds) {
    const std::int64_t until = platform::now_us() + microseconds;
    const std::uint32_t presses = platform::last_press(1).count;
    // Each key test is an input poll, which lets the core rest while nothing happens.
    while (platform::now_us() < until) {
        if (platform::kbhit() != 0 || platform::last_press(1).count != presses) return false;
    }
    return true;
}

}  // namespace vx::ui
