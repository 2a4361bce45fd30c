/*
 * Remembers the current pitch and passes only changes to the backend, stamped with its clock;
 * silence is 0.
 */
#include "platform/speaker.h"

#include "platform/display.h"

namespace vx::platform {

namespace {
unsigned current = 0;
}

void sound(unsigned hertz) {
    if (hertz == current) return;
    current = hertz;
    backend().tone(hertz, backend().now());
}

void nosound() { sound(0); }

unsigned speaker_frequency() { return current; }

}  // namespace vx::platform
