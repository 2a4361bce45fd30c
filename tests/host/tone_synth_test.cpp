#include "host/tone_synth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vx::host {
namespace {

using Samples = std::vector<std::int16_t>;

Samples render(ToneSynth& synth, std::size_t count) {
    Samples out(count, 12345);
    synth.render(out.data(), out.size());
    return out;
}

std::size_t samples_of(int rate, double seconds) { return static_cast<std::size_t>(rate * seconds + 0.5); }

// Sign changes between non-zero samples from `first` to `last` (exclusive).
int crossings(const Samples& samples, std::size_t first = 0, std::size_t last = SIZE_MAX) {
    last = std::min(last, samples.size());
    int count = 0;
    int sign = 0;
    for (std::size_t i = first; i < last; ++i) {
        const int s = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
        if (s == 0) continue;
        if (sign != 0 && s != sign) ++count;
        sign = s;
    }
    return count;
}

struct Span {
    std::size_t first = 0;
    std::size_t last = 0;  // the last non-zero sample
    bool any = false;
};

Span sounding(const Samples& samples) {
    Span span;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        if (!span.any) span.first = i;
        span.last = i;
        span.any = true;
    }
    return span;
}

// Inside a steady square wave every sample is at full level except the one sample
// that holds an edge: no dip, no ramp, no gap.
void expect_full_level(const Samples& samples, std::size_t first, std::size_t last, const char* what) {
    int below = 0;
    for (std::size_t i = first; i < last; ++i) {
        const int magnitude = std::abs(samples[i]);
        EXPECT_LE(magnitude, ToneSynth::level) << what << " at " << i;
        if (magnitude >= ToneSynth::level - 1) {
            below = 0;
        } else if (++below > 1) {
            ADD_FAILURE() << what << ": two samples in a row below full level at " << i;
            return;
        }
    }
}

TEST(ToneSynth, SteadyTonesHaveTheirPitchAndLevel) {
    struct Case {
        int rate;
        unsigned hertz;
    };
    const Case cases[] = {{44100, 100},  {44100, 440},  {44100, 800},   {48000, 1000},
                          {48000, 3000}, {44100, 5000}, {44100, 10000}, {22050, 1000}};
    for (const Case& c : cases) {
        ToneSynth synth(c.rate, 0);
        synth.change(c.hertz, 0);
        const Samples out = render(synth, samples_of(c.rate, 1.0));
        const int expected = 2 * static_cast<int>(c.hertz);
        EXPECT_NEAR(crossings(out), expected, 2) << c.hertz << " Hz at " << c.rate;
        const auto [low, high] = std::minmax_element(out.begin(), out.end());
        EXPECT_EQ(*high, ToneSynth::level) << c.hertz;
        EXPECT_EQ(*low, -ToneSynth::level) << c.hertz;
        if (c.hertz * 20 <= static_cast<unsigned>(c.rate)) {
            expect_full_level(out, static_cast<std::size_t>(synth.ramp_samples()), out.size(), "steady tone");
        }
    }
}

TEST(ToneSynth, LevelIsAQuarterOfFullScale) {
    EXPECT_GE(ToneSynth::level, 32767 / 5);
    EXPECT_LE(ToneSynth::level, 32767 / 3);
}

TEST(ToneSynth, ABeepLastsItsTimeAndFadesInAndOutWithoutAClick) {
    for (const int rate : {44100, 48000}) {
        ToneSynth synth(rate, 0);
        synth.change(800, 100'000);
        synth.change(0, 200'000);
        const Samples out = render(synth, samples_of(rate, 0.3));
        const Span span = sounding(out);
        ASSERT_TRUE(span.any);
        const int ramp = synth.ramp_samples();
        const int step = synth.ramp_step();
        EXPECT_NEAR(static_cast<double>(span.first), rate * 0.1, 1.0) << rate;
        // The fade out ends a ramp after the stop: what the fade in takes from the beep's
        // start the fade out gives back, so it sounds as long as it was asked to.
        EXPECT_NEAR(static_cast<double>(span.last), rate * 0.2 + ramp - 2, 1.0) << rate;

        EXPECT_LE(std::abs(out[span.first]), step) << "start";
        EXPECT_LE(std::abs(out[span.last]), step) << "stop";
        for (int i = 0; i < ramp; ++i) {
            EXPECT_LE(std::abs(out[span.first + i]), (i + 1) * step) << "fade in, sample " << i;
            EXPECT_LE(std::abs(out[span.last - i]), (i + 1) * step) << "fade out, sample " << i;
        }
        expect_full_level(out, span.first + ramp, static_cast<std::size_t>(rate * 0.2) - 1, "beep");
        EXPECT_NEAR(crossings(out), 2 * 800 * 0.1, 3);
    }
}

TEST(ToneSynth, AChangeOfToneKeepsThePhase) {
    // At 1000 Hz, a quarter of a cycle into the eleventh cycle, the tone drops to 500 Hz.
    // The positive half goes on for the rest of its half cycle at the new pitch:
    // 0.25 ms + 0.5 ms. Starting the new tone afresh would give 0.25 ms + 1 ms.
    const int rate = 44100;
    ToneSynth synth(rate, 0);
    synth.change(1000, 0);
    synth.change(500, 10'250);
    const Samples out = render(synth, samples_of(rate, 0.05));
    const auto change = static_cast<std::size_t>(rate * 0.01025);
    std::size_t begin = change;
    while (out[begin - 1] > 0) --begin;
    std::size_t end = change;
    while (out[end] > 0) ++end;
    EXPECT_NEAR(static_cast<double>(end - begin), rate * 0.00075, 1.5);
    expect_full_level(out, static_cast<std::size_t>(synth.ramp_samples()), out.size(), "across the change");
    EXPECT_NEAR(crossings(out), 2 * (10.25 + 500 * 0.03975), 2);
}

TEST(ToneSynth, TonesFollowEachOtherWithoutAGap) {
    const int rate = 48000;
    ToneSynth synth(rate, 0);
    const unsigned tones[] = {440, 880, 330, 1200, 600, 440};
    for (std::size_t i = 0; i < std::size(tones); ++i) synth.change(tones[i], static_cast<std::int64_t>(i) * 100'000);
    synth.change(0, 600'000);
    const Samples out = render(synth, samples_of(rate, 0.7));
    expect_full_level(out, static_cast<std::size_t>(synth.ramp_samples()), samples_of(rate, 0.6) - 1, "tune");
    for (std::size_t i = 0; i < std::size(tones); ++i) {
        // The middle of each note, away from the notes either side.
        const std::size_t first = samples_of(rate, i * 0.1 + 0.01);
        const std::size_t last = samples_of(rate, i * 0.1 + 0.09);
        EXPECT_NEAR(crossings(out, first, last), 2 * tones[i] * 0.08, 2) << tones[i];
    }
}

TEST(ToneSynth, ManyChangesWithinOneSampleBlendTheirPitch) {
    // A change every 5 microseconds, four or five to a sample: half the time 1000 Hz,
    // half 2000 Hz, so the sound runs at 1500 Hz.
    const int rate = 44100;
    ToneSynth synth(rate, 0);
    for (std::int64_t at = 0; at < 1'000'000; at += 5) synth.change((at / 5) % 2 == 0 ? 1000 : 2000, at);
    const Samples out = render(synth, samples_of(rate, 1.0));
    EXPECT_NEAR(crossings(out), 2 * 1500, 4);
    expect_full_level(out, static_cast<std::size_t>(synth.ramp_samples()), out.size(), "blend");
}

TEST(ToneSynth, PixelRateTonesStayWithinTheLevel) {
    // Tones as a drawn picture gives them: one per pixel, 16 microseconds apart, spread
    // over the whole 16-bit range, many of them above what the rate carries.
    const int rate = 44100;
    ToneSynth synth(rate, 0);
    unsigned k = 1;
    for (std::int64_t at = 0; at < 500'000; at += 16) {
        k = (k * 37 + 11) % 700;
        synth.change((k * 100) % 65536, at);
    }
    synth.change(0, 500'000);
    const Samples out = render(synth, samples_of(rate, 0.6));
    for (const std::int16_t s : out) ASSERT_LE(std::abs(s), ToneSynth::level);
    EXPECT_GT(crossings(out), 100);
    const Span span = sounding(out);
    ASSERT_TRUE(span.any);
    EXPECT_LE(std::abs(out[span.first]), synth.ramp_step());
    EXPECT_LE(std::abs(out[span.last]), synth.ramp_step());
}

TEST(ToneSynth, TonesTheRateCannotCarryAreLeftOut) {
    struct Case {
        int rate;
        unsigned hertz;
        bool heard;
    };
    const Case cases[] = {{44100, 22050, false}, {44100, 22049, true}, {44100, 30000, false},
                          {48000, 65535, false}, {96000, 30000, true}, {8000, 4000, false}};
    for (const Case& c : cases) {
        ToneSynth synth(c.rate, 0);
        EXPECT_EQ(synth.carried(c.hertz), c.heard) << c.hertz << " at " << c.rate;
        synth.change(c.hertz, 0);
        const Samples out = render(synth, samples_of(c.rate, 0.1));
        EXPECT_EQ(sounding(out).any, c.heard) << c.hertz << " at " << c.rate;
    }
}

TEST(ToneSynth, AnUncarriedToneFadesTheSoundOutAndBriefOnesAreSkipped) {
    const int rate = 44100;
    ToneSynth synth(rate, 0);
    synth.change(1000, 0);
    // A one-microsecond blip of 30 kHz every 100 microseconds changes nothing.
    for (std::int64_t at = 100; at < 200'000; at += 100) {
        synth.change(30000, at);
        synth.change(1000, at + 1);
    }
    synth.change(30000, 200'000);  // from here on nothing that can be heard
    const Samples out = render(synth, samples_of(rate, 0.3));
    expect_full_level(out, static_cast<std::size_t>(synth.ramp_samples()), samples_of(rate, 0.2) - 1, "blips");
    EXPECT_NEAR(crossings(out, 0, samples_of(rate, 0.2)), 2 * 1000 * 0.2, 2);
    const Span span = sounding(out);
    EXPECT_NEAR(static_cast<double>(span.last), rate * 0.2 + synth.ramp_samples() - 2, 1.0);
    EXPECT_LE(std::abs(out[span.last]), synth.ramp_step());
}

TEST(ToneSynth, RendersTheSameInAnyPieces) {
    const int rate = 48000;
    const auto feed = [](ToneSynth& synth) {
        synth.change(700, 3'000);
        for (std::int64_t at = 20'000; at < 40'000; at += 30) synth.change(static_cast<unsigned>(200 + at % 5000), at);
        synth.change(0, 40'000);
        synth.change(1200, 40'010);
        synth.change(0, 90'000);
    };
    ToneSynth whole(rate, 0);
    feed(whole);
    const Samples expected = render(whole, samples_of(rate, 0.1));

    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{480}, std::size_t{1024}}) {
        ToneSynth pieces(rate, 0);
        feed(pieces);
        Samples out;
        while (out.size() < expected.size()) {
            const Samples part = render(pieces, std::min(piece, expected.size() - out.size()));
            out.insert(out.end(), part.begin(), part.end());
        }
        EXPECT_EQ(out, expected) << "pieces of " << piece;
    }
}

TEST(ToneSynth, KeepsTimeOnTheProgramsClock) {
    ToneSynth synth(44100, 5'000'000);
    EXPECT_EQ(synth.position_us(), 5'000'000);
    render(synth, 44100);
    EXPECT_EQ(synth.position_us(), 6'000'000);
    render(synth, 441);
    EXPECT_EQ(synth.position_us(), 6'010'000);
}

TEST(ToneSynth, LateChangesSoundFromTheNextSample) {
    const int rate = 44100;
    ToneSynth synth(rate, 0);
    render(synth, samples_of(rate, 0.1));
    synth.change(800, 50'000);  // already past: starts at once, with its fade in
    synth.change(0, 110'000);
    synth.change(600, 105'000);  // earlier than the change before it: counts at 110 ms
    const Samples out = render(synth, samples_of(rate, 0.05));
    EXPECT_NE(out[0], 0);
    EXPECT_LE(std::abs(out[0]), synth.ramp_step());
    expect_full_level(out, static_cast<std::size_t>(synth.ramp_samples()), out.size(), "800 Hz, then 600 Hz");
    EXPECT_NEAR(crossings(out, 0, samples_of(rate, 0.01)), 2 * 800 * 0.01, 2);
    EXPECT_NEAR(crossings(out, samples_of(rate, 0.01), out.size()), 2 * 600 * 0.04, 2);
}

TEST(ToneSynth, MovesAlongWithoutLosingWhatIsHeard) {
    const int rate = 48000;
    ToneSynth synth(rate, 0);
    synth.change(500, 50'000);
    EXPECT_TRUE(synth.silent_until(40'000));
    EXPECT_TRUE(synth.silent_until(50'000));
    EXPECT_FALSE(synth.silent_until(50'001));

    synth.move_to(40'000);
    EXPECT_EQ(synth.position_us(), 40'000);
    Samples out = render(synth, samples_of(rate, 0.02));
    EXPECT_EQ(sounding(out).first, samples_of(rate, 0.01));
    EXPECT_FALSE(synth.silent_until(1'000'000));

    // Moving on while a tone sounds keeps it sounding, at full level and in phase.
    synth.move_to(500'000);
    EXPECT_EQ(synth.position_us(), 500'000);
    out = render(synth, samples_of(rate, 0.01));
    expect_full_level(out, 0, out.size(), "after moving on");

    // A change passed over still takes effect: here silence, faded out.
    synth.change(0, 600'000);
    synth.move_to(700'000);
    out = render(synth, samples_of(rate, 0.01));
    const Span span = sounding(out);
    ASSERT_TRUE(span.any);
    EXPECT_EQ(span.last, static_cast<std::size_t>(synth.ramp_samples() - 2));
    EXPECT_TRUE(synth.silent_until(10'000'000));

    // And back: the next sample starts earlier.
    synth.move_to(650'000);
    EXPECT_EQ(synth.position_us(), 650'000);
}

}  // namespace
}  // namespace vx::host
