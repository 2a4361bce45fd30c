#include "ui/keep_in_view.h"

#include "host/clock.h"
#include "host/keyboard.h"
#include "host/mouse.h"

namespace vx::ui {

namespace {

// Waits while `more` says so and the clock is before `until`; false when a key or a
// press of the left button (beyond `presses` so far) ended the wait.
template <class More>
bool wait_in_view(std::int64_t until, std::uint32_t presses, More more) {
    // Each key test is an input poll, which lets the core rest while nothing happens.
    while (kit::now_us() < until && more()) {
        if (host::kbhit() != 0 || kit::last_press(1).count != presses) return false;
    }
    return true;
}

}  // namespace

bool keep_in_view(std::int64_t microseconds) {
    return wait_in_view(kit::now_us() + microseconds, kit::last_press(1).count, [] { return true; });
}

bool keep_preview_in_view(engine::Estimate& estimate, std::int64_t shown_us, std::int64_t timed_us) {
    const std::int64_t from = kit::now_us();
    const std::uint32_t presses = kit::last_press(1).count;
    // A millisecond of the real clock for the probe before every poll: headless an idle
    // poll moves the virtual clock by a millisecond and takes no real time, so the probe
    // gets about the hold's time there too.
    const auto give_time = [&] {
        estimate.give_time(1);
        return true;
    };
    return wait_in_view(from + shown_us, presses, give_time) &&
           wait_in_view(from + timed_us, presses, [&] { return estimate.timing() && give_time(); });
}

}  // namespace vx::ui
