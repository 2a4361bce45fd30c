/*
 * Drops repeats of the tone already sounding, then sends each real change to the backend and the
 * sound file with one shared time.
 */
#include "host/speaker.h"

#include <algorithm>

#include "host/clock.h"
#include "host/reset.h"
#include "host/sound_file.h"
#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

namespace {

struct Speaker {
    unsigned hertz = 0;
    std::int64_t changed_at = 0;
};
Speaker speaker;

}  // namespace

void sound_at(unsigned hertz, std::int64_t at) {
    if (hertz == speaker.hertz) return;
    // Changes stay in time order, whatever the caller's clock did.
    at = std::max(at, speaker.changed_at);
    speaker.hertz = hertz;
    speaker.changed_at = at;
    backend().tone(hertz, at);
    sound_file_tone(hertz, at);
}

void sound(unsigned hertz) { sound_at(hertz, now_us()); }

void nosound() { sound(0); }

unsigned speaker_frequency() { return speaker.hertz; }

// Zeroing the last change time as well lets a clock that starts over give early times again.
void reset_speaker() { speaker = Speaker{}; }

}  // namespace vx::host
