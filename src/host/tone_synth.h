// The PC speaker as sound samples: a square wave that follows timed tone changes.
// Whoever plays the speaker (the window's sound device, a WAV file) feeds it the
// changes in time order and asks for samples; it needs no sound library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::host {

// From `at_us` on (microseconds on the program's clock) the speaker sounds `hertz`,
// or nothing for 0.
struct ToneChange {
    unsigned hertz = 0;
    std::int64_t at_us = 0;
    friend bool operator==(const ToneChange&, const ToneChange&) = default;
};

class ToneSynth {
public:
    // A quarter of full scale: clearly audible, never harsh.
    static constexpr int level = 8192;
    // Every sound fades in and out over this time, so that starts and stops do not click.
    static constexpr std::int64_t ramp_us = 2000;

    // The first sample starts at `start_us`.
    ToneSynth(int sample_rate, std::int64_t start_us);

    int sample_rate() const { return rate_; }
    // Samples of one ramp, and the largest change of level one ramp step makes.
    int ramp_samples() const { return ramp_samples_; }
    int ramp_step() const { return (level + ramp_samples_ - 1) / ramp_samples_; }
    // Start of the next sample to render, rounded down to the microsecond.
    std::int64_t position_us() const;

    // Adds a change. Changes come in time order; one earlier than the previous counts
    // at the previous one's time, one before the next sample at that sample.
    void change(const ToneChange& next);
    void change(unsigned hertz, std::int64_t at_us) { change({hertz, at_us}); }
    std::size_t pending() const { return changes_.size() - next_change_; }
    void reserve(std::size_t count) { changes_.reserve(count); }

    // Writes the next `count` samples. The pitch of a sample is what sounded during
    // it: several changes within one sample blend, with the phase running on.
    void render(std::int16_t* out, std::size_t count);

    // Makes the next sample start at `at_us` (later or earlier) without sound in
    // between: changes before then take effect, and a sound still fading goes on
    // fading. Keeps a player in step with the program's clock.
    void move_to(std::int64_t at_us);

    // True while nothing sounds, nothing fades and no change comes before `at_us`:
    // moving up to then loses nothing anyone could hear.
    bool silent_until(std::int64_t at_us) const;

    // Whether the sample rate can carry `hertz` (below half the rate, not 0).
    bool carried(unsigned hertz) const { return hertz != 0 && 2ULL * hertz < static_cast<unsigned long long>(rate_); }

private:
    // Time in ticks: one sample is `ticks_per_sample` ticks.
    static constexpr std::int64_t ticks_per_sample = 1'000'000;
    std::int64_t ticks(std::int64_t at_us) const { return (at_us - start_us_) * rate_; }
    std::int16_t next_sample();
    double play(unsigned hertz, double fraction);

    int rate_;
    std::int64_t start_us_;
    int ramp_samples_;
    std::int64_t sample_ = 0;  // index of the next sample
    std::vector<ToneChange> changes_;
    std::size_t next_change_ = 0;
    std::int64_t last_at_us_;
    unsigned hertz_ = 0;         // what sounds at the start of the next sample
    unsigned last_carried_ = 0;  // the last carried tone: a fade-out goes on with it
    int gain_ = 0;               // 0..ramp_samples_
    double phase_ = 0.0;         // cycles, 0..1
};

}  // namespace vx::host
