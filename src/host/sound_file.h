// The speaker written into a WAV file (VORBELIX_AUDIO): 16-bit mono samples at 44.1 kHz,
// rendered by the same synthesizer as the window's sound device from the speaker's tone
// changes, in the program's time. Headless, where the clock is virtual, the file holds
// the sound as a user would have heard it, however fast the run went.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/tone_synth.h"

namespace vx::host {

constexpr int sound_file_rate = 44100;

// The 44 bytes that start a 16-bit mono PCM WAV file of `samples` samples at `rate`.
std::array<std::uint8_t, 44> wav_header(std::uint32_t samples, int rate);

// The samples a WAV file's 32-bit sizes can hold.
constexpr std::uint64_t wav_most_samples = (0xFFFFFFFFULL - 36) / 2;

// Turns timed tone changes into samples as the program goes on: every sample that no
// later change can touch goes to the sink at once, so nothing piles up in memory.
class ToneRecorder {
public:
    // Takes finished samples, in order; false when they could not be kept (the recorder
    // then stops).
    using Sink = std::function<bool(const std::int16_t* samples, std::size_t count)>;

    // The first sample starts at `start_us`; at most `most_samples` are made.
    ToneRecorder(int rate, std::int64_t start_us, std::uint64_t most_samples, Sink sink);

    // From `at_us` on, `hertz` (0 for silence). A change before the previous one counts
    // at the previous one's time; one outside the recording at its nearer end.
    void change(unsigned hertz, std::int64_t at_us);
    // Renders up to `end_us` (not before the last change) and lets a sound still playing
    // fade out. No change is taken afterwards.
    void finish(std::int64_t end_us);

    std::uint64_t samples() const { return made_; }
    bool failed() const { return failed_; }
    // Whether the recording ran into its most samples with more to come: it then holds
    // those and takes no change any more.
    bool full() const { return full_; }
    // The samples that lie wholly before `at_us` (clamped to the recording).
    std::uint64_t samples_before(std::int64_t at_us) const;

private:
    std::int64_t clamped(std::int64_t at_us) const;
    void render_to(std::uint64_t count);

    int rate_;
    std::int64_t start_us_;
    std::uint64_t most_;
    std::int64_t last_us_;
    std::uint64_t made_ = 0;
    bool failed_ = false;
    bool full_ = false;
    bool finished_ = false;
    ToneSynth synth_;
    Sink sink_;
    std::vector<std::int16_t> buffer_;
};

// VORBELIX_AUDIO: starts writing the speaker into `path` from `start_us` on, through a
// hidden temporary file beside it. False, with the reason in `error`, when that file
// cannot be made or the target is something that may not be replaced (a folder, a
// device, a file the user may not write). The file holds at most `most_samples` (what
// its header can state unless a test asks for fewer); a run that goes on past them is
// told so once on standard error and keeps the file of its first samples.
//
// It is finished when the program exits, after the exit handler; when it could not be
// written whole, an exit that would have had status 0 has status 1.
bool start_sound_file(const std::string& path, std::int64_t start_us, std::string& error,
                      std::uint64_t most_samples = wav_most_samples);
// Whether a sound file is being written.
bool sound_file_open();
// Hands it a change of the speaker.
void sound_file_tone(unsigned hertz, std::int64_t at_us);
// Renders up to `end_us`, completes the header and renames the file into place; a file
// that could not be written whole is removed and the reason said on standard error.
// False in that case. Nothing happens when no file is being written.
bool finish_sound_file(std::int64_t end_us);
// Drops a file being written, leaving no temporary file behind (a fresh program's state).
void reset_sound_file();

}  // namespace vx::host
