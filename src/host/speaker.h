// The PC speaker: one tone at a time. Every change goes, with its time on the program's
// clock, to the backend (the window's sound device, or a test's record) and to the
// sound file of VORBELIX_AUDIO when one is being written: one stream of events.
#pragma once

#include <cstdint>

namespace vx::host {

void sound(unsigned hertz);  // from now on
void nosound();
// From time `at` on the program's clock (not before the last change), for tones paced
// ahead of the clock.
void sound_at(unsigned hertz, std::int64_t at);

// The tone sounding now, 0 for silence.
unsigned speaker_frequency();

}  // namespace vx::host
