#include "host/sound_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wav_reader.h"

namespace vx::host {
namespace {

using testing::parse_wav;
using testing::read_whole;
using Samples = std::vector<std::int16_t>;

TEST(WavHeader, DescribesSixteenBitMonoPcm) {
    const auto header = wav_header(44100, 44100);
    std::string bytes(header.begin(), header.end());
    bytes.append(2 * 44100, '\0');
    const testing::Wav wav = parse_wav(bytes);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.samples.size(), 44100U);
    const std::uint8_t start[] = {'R', 'I', 'F', 'F', 0xAC, 0x58, 0x01, 0x00, 'W', 'A', 'V', 'E'};
    EXPECT_TRUE(std::equal(std::begin(start), std::end(start), header.begin()));
    // An empty file is a valid one too; sizes past what 32 bits hold are cut to the most.
    const auto empty = wav_header(0, 44100);
    EXPECT_TRUE(parse_wav(std::string(empty.begin(), empty.end())).valid);
    const auto most = wav_header(0xFFFFFFFFu, 44100);
    EXPECT_EQ(testing::le32(std::string(most.begin(), most.end()), 40), 2 * wav_most_samples);
}

struct Recording {
    Samples samples;
    std::vector<std::size_t> chunks;
    bool refuse = false;
    ToneRecorder::Sink sink() {
        return [this](const std::int16_t* s, std::size_t n) {
            samples.insert(samples.end(), s, s + n);
            chunks.push_back(n);
            return !refuse;
        };
    }
};

// The same changes through a synthesizer rendering all at once.
Samples rendered_at_once(const std::vector<ToneChange>& changes, std::size_t count) {
    ToneSynth synth(sound_file_rate, 1000);
    for (const ToneChange& c : changes) synth.change(c);
    Samples out(count);
    synth.render(out.data(), out.size());
    return out;
}

TEST(ToneRecorder, HandsOverEverySampleNoLaterChangeCanTouchAndTheSameAsAtOnce) {
    const std::vector<ToneChange> changes = {{800, 1000},    {1200, 51'000},  {0, 151'000},
                                             {440, 300'000}, {3000, 300'017}, {0, 400'000}};
    Recording got;
    ToneRecorder recorder(sound_file_rate, 1000, wav_most_samples, got.sink());
    for (const ToneChange& c : changes) {
        recorder.change(c.hertz, c.at_us);
        // Everything before the change is out; nothing after it.
        EXPECT_EQ(got.samples.size(), recorder.samples_before(c.at_us));
        EXPECT_EQ(got.samples.size(), static_cast<std::size_t>((c.at_us - 1000) * 44100 / 1'000'000));
    }
    recorder.finish(500'000);
    const std::size_t whole =
        499'000LL * 44100 / 1'000'000 + static_cast<std::size_t>(ToneSynth(44100, 0).ramp_samples()) + 1;
    ASSERT_EQ(got.samples.size(), whole);
    EXPECT_EQ(recorder.samples(), whole);
    EXPECT_EQ(got.samples, rendered_at_once(changes, whole));
    // Nothing sounds at the end, and a change after the finish is not taken.
    EXPECT_EQ(got.samples.back(), 0);
    recorder.change(800, 600'000);
    EXPECT_EQ(got.samples.size(), whole);
}

TEST(ToneRecorder, ASoundCutOffAtTheEndFadesOut) {
    Recording got;
    ToneRecorder recorder(sound_file_rate, 0, wav_most_samples, got.sink());
    recorder.change(500, 0);
    recorder.finish(100'000);
    const auto heard = testing::soundings(got.samples, 10);
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0].first, 0U);
    EXPECT_NEAR(static_cast<double>(heard[0].last), 4410.0 + ToneSynth(44100, 0).ramp_samples(), 2.0);
    EXPECT_NEAR(heard[0].hertz(44100), 500.0, 5.0);
}

TEST(ToneRecorder, TimesOutOfOrderOrOutOfTheRecordingAreKeptWithinIt) {
    Recording got;
    ToneRecorder recorder(sound_file_rate, 1'000'000, 8820, got.sink());  // at most 0.2 s
    recorder.change(700, -5'000'000);                                     // before the start: from the start
    EXPECT_EQ(got.samples.size(), 0U);
    recorder.change(0, 1'050'000);
    recorder.change(900, 1'020'000);  // back in time: at the previous change's time
    EXPECT_EQ(got.samples.size(), 2205U);
    recorder.change(0, INT64_MAX);  // far in the future: the end of the recording
    EXPECT_EQ(got.samples.size(), 8820U);
    recorder.finish(INT64_MIN);
    EXPECT_EQ(recorder.samples(), 8820U);
    const auto heard = testing::soundings(got.samples, 10);
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0].first, 0U);
    EXPECT_GT(heard[0].last, 8000U);  // 900 Hz from 50 ms on, to the end
}

TEST(ToneRecorder, StopsWhenTheSinkCannotKeepTheSamples) {
    Recording got;
    got.refuse = true;
    ToneRecorder recorder(sound_file_rate, 0, wav_most_samples, got.sink());
    recorder.change(800, 0);
    recorder.change(0, 1'000'000);
    EXPECT_TRUE(recorder.failed());
    EXPECT_EQ(got.chunks.size(), 1U);
    recorder.finish(2'000'000);
    EXPECT_EQ(got.chunks.size(), 1U);
}

TEST(SoundFileWriting, IsHiddenUntilCompleteAndLeavesNothingWhenDropped) {
    testing::TempDir dir;
    std::string error;
    ASSERT_TRUE(start_sound_file("beep.wav", 2'000'000, error)) << error;
    EXPECT_TRUE(sound_file_open());
    sound_file_tone(800, 2'100'000);
    sound_file_tone(0, 2'200'000);
    // Only the hidden temporary file is there while the program runs.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) names.push_back(entry.path().filename());
    ASSERT_EQ(names.size(), 1U);
    EXPECT_EQ(names[0].rfind(".beep.wav.", 0), 0U);
    ASSERT_TRUE(finish_sound_file(2'500'000));
    EXPECT_FALSE(sound_file_open());
    EXPECT_FALSE(std::filesystem::exists(dir.path / names[0]));
    const testing::Wav wav = parse_wav(read_whole(dir.path / "beep.wav"));
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.samples.size(), 22050U + ToneSynth(44100, 0).ramp_samples() + 1);
    const auto heard = testing::soundings(wav.samples, 10);
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_NEAR(heard[0].first, 4410.0, 1.0);
    EXPECT_NEAR(heard[0].seconds(44100), 0.1, 0.003);

    // A run that ends without finishing (a test's fresh start) leaves no file at all.
    ASSERT_TRUE(start_sound_file("other.wav", 0, error)) << error;
    sound_file_tone(800, 0);
    reset_sound_file();
    EXPECT_FALSE(sound_file_open());
    names.clear();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"beep.wav"});
    EXPECT_TRUE(finish_sound_file(0));  // nothing to finish
}

// A file at its most samples (0.2 s here, 13.5 hours in a run) is a whole WAV of the
// first samples, and says so once, when the recording first has more than it can hold.
TEST(SoundFileWriting, AtItsMostSamplesIsAWholeFileOfTheStartAndSaysSoOnce) {
    constexpr std::uint64_t most = 8820;
    const std::string line =
        "vorbelix: VORBELIX_AUDIO: long.wav is as long as a WAV file can be (0.2 s); the rest is not recorded\n";
    const std::size_t faded = static_cast<std::size_t>(ToneSynth(44100, 0).ramp_samples()) + 1;
    struct Case {
        const char* what;
        std::vector<ToneChange> changes;
        std::int64_t end_us;
        std::string said_while_running;
        std::string said_at_the_end;
        std::size_t samples;
    };
    const Case cases[] = {
        {"tones past the end",
         {{800, 1000}, {0, 151'000}, {600, 181'000}, {0, 301'000}, {900, 401'000}, {0, 501'000}},
         9'000'000,
         line,
         "",
         most},
        {"a change at the very end", {{800, 1000}, {300, 201'000}, {0, 201'010}}, 300'000, line, "", most},
        {"a run that ends past the end", {{800, 1000}, {0, 101'000}}, 9'000'000, "", line, most},
        {"a fade that has no room", {{800, 1000}}, 200'000, "", line, most},
        {"a run that ends within", {{800, 1000}, {0, 101'000}}, 151'000, "", "", 6615 + faded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        std::string error;
        ASSERT_TRUE(start_sound_file("long.wav", 1000, error, most)) << error;
        ::testing::internal::CaptureStderr();
        for (const ToneChange& change : c.changes) sound_file_tone(change.hertz, change.at_us);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said_while_running);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(finish_sound_file(c.end_us));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said_at_the_end);
        // Its header's sizes are those of the data (parse_wav checks), and the data is
        // what the synthesizer makes of the same changes.
        const testing::Wav wav = parse_wav(read_whole(dir.path / "long.wav"));
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.samples.size(), c.samples);
        std::vector<ToneChange> with_end = c.changes;
        with_end.push_back({0, c.end_us});
        EXPECT_EQ(wav.samples, rendered_at_once(with_end, c.samples));
    }
}

}  // namespace
}  // namespace vx::host
