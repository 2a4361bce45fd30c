#include "kit/clock.h"

#include "kit/backend.h"

namespace vx::kit {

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

std::int64_t skipped_waits_us() { return skipped_us; }

void reset_clock() { skipped_us = 0; }

}  // namespace vx::kit
