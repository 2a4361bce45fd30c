// The PC speaker: one tone at a time.
#pragma once

namespace vx::platform {

void sound(unsigned hertz);
void nosound();

// The tone sounding now, 0 for silence (the headless backend keeps it too, for tests).
unsigned speaker_frequency();

}  // namespace vx::platform
