#include "host/tone_synth.h"

#include <algorithm>
#include <cmath>

namespace vx::host {

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return -floor_div(-a, b); }

// The integral from 0 to `phase` (in cycles) of a square wave that is +1 for the first
// half of each cycle and -1 for the second; every whole cycle adds nothing.
double square_integral(double phase) {
    const double f = phase - std::floor(phase);
    return f < 0.5 ? f : 1.0 - f;
}

}  // namespace

ToneSynth::ToneSynth(int sample_rate, std::int64_t start_us)
    : rate_(std::max(sample_rate, 1)),
      start_us_(start_us),
      ramp_samples_(std::max(1, static_cast<int>((ramp_us * rate_ + 500'000) / 1'000'000))),
      last_at_us_(start_us) {}

std::int64_t ToneSynth::position_us() const { return start_us_ + floor_div(sample_ * 1'000'000, rate_); }

void ToneSynth::change(const ToneChange& next) {
    if (next_change_ == changes_.size()) {
        changes_.clear();  // keeps the room already there
        next_change_ = 0;
    } else if (next_change_ >= 4096 && next_change_ * 2 >= changes_.size()) {
        changes_.erase(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(next_change_));
        next_change_ = 0;
    }
    last_at_us_ = std::max(last_at_us_, next.at_us);
    changes_.push_back({next.hertz, last_at_us_});
}

// Plays `hertz` for `fraction` of a sample and returns the integral of the unit square
// wave over that time, in samples. A tone the rate cannot carry is left out; while a
// sound fades, the last carried tone fills its place.
double ToneSynth::play(unsigned hertz, double fraction) {
    unsigned tone = hertz;
    if (carried(hertz)) {
        last_carried_ = hertz;
    } else {
        tone = gain_ > 0 ? last_carried_ : 0;
        if (tone == 0) return 0.0;
    }
    const double cycles_per_sample = static_cast<double>(tone) / rate_;
    const double start = square_integral(phase_);
    const double end_phase = phase_ + cycles_per_sample * fraction;
    const double end = square_integral(end_phase);
    phase_ = end_phase - std::floor(end_phase);
    return (end - start) / cycles_per_sample;
}

std::int16_t ToneSynth::next_sample() {
    const std::int64_t begin = sample_ * ticks_per_sample;
    const std::int64_t end = begin + ticks_per_sample;
    ++sample_;
    if (gain_ == 0) phase_ = 0.0;  // every sound starts at the front of a cycle

    double integral = 0.0;
    double audible = 0.0;
    std::int64_t at = begin;
    while (true) {
        const bool due = next_change_ < changes_.size() && ticks(changes_[next_change_].at_us) < end;
        const std::int64_t until = due ? std::max(at, ticks(changes_[next_change_].at_us)) : end;
        if (until > at) {
            const double fraction = static_cast<double>(until - at) / ticks_per_sample;
            if (carried(hertz_)) audible += fraction;
            integral += play(hertz_, fraction);
            at = until;
        }
        if (!due) break;
        hertz_ = changes_[next_change_++].hertz;
    }

    gain_ = audible >= 0.5 ? std::min(gain_ + 1, ramp_samples_) : std::max(gain_ - 1, 0);
    if (gain_ == 0) return 0;
    const double value = std::round(level * integral * gain_ / ramp_samples_);
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

void ToneSynth::render(std::int16_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (gain_ == 0 && !carried(hertz_)) {
            // Silence until the sample that holds the next change.
            std::size_t quiet = count - done;
            if (next_change_ < changes_.size()) {
                const std::int64_t holding = floor_div(ticks(changes_[next_change_].at_us), ticks_per_sample);
                quiet = static_cast<std::size_t>(
                    std::clamp<std::int64_t>(holding - sample_, 0, static_cast<std::int64_t>(quiet)));
            }
            std::fill(out + done, out + done + quiet, std::int16_t{0});
            done += quiet;
            sample_ += static_cast<std::int64_t>(quiet);
            if (done == count) break;
        }
        out[done++] = next_sample();
    }
}

void ToneSynth::move_to(std::int64_t at_us) {
    sample_ = ceil_div(ticks(at_us), ticks_per_sample);
    const std::int64_t begin = sample_ * ticks_per_sample;
    while (next_change_ < changes_.size() && ticks(changes_[next_change_].at_us) < begin) {
        hertz_ = changes_[next_change_++].hertz;
        if (carried(hertz_)) last_carried_ = hertz_;
    }
}

bool ToneSynth::silent_until(std::int64_t at_us) const {
    if (gain_ != 0 || carried(hertz_)) return false;
    return next_change_ == changes_.size() || changes_[next_change_].at_us >= at_us;
}

}  // namespace vx::host
