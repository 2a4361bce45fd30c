// The sound file's input: a record of the speaker's tone changes, (hertz, time) pairs in
// any order and at any time, rendered into WAV samples. Whatever the record holds, every
// sample is within the speaker's level, the samples handed over are exactly those before
// the latest change, the count stops at the file's limit, and a finished recording ends
// in silence with a header that describes it.
//
// Input: byte 0 picks the sample rate; bytes 1..4 the start (milliseconds, signed); then
// records of 6 bytes: hertz (16 bits) and a step in time (32 bits, signed microseconds,
// from the previous change); INT32_MIN and INT32_MAX as a step jump to the ends of the
// clock. The last record's step, if any bytes are left over, is the end.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz_support.h"
#include "host/sound_file.h"
#include "kit/kit.h"

namespace {
using namespace vx::kit;
using namespace vx::host;
using vx::fuzz::check;

constexpr std::uint64_t most_samples = 1 << 14;  // a third of a second at 44.1 kHz: quick runs, the limit often met

std::int32_t read32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return static_cast<std::int32_t>(value);
}

std::int64_t step(std::int64_t from, std::int32_t by) {
    if (by == std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int64_t>::min();
    if (by == std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int64_t>::max();
    const __int128 to = static_cast<__int128>(from) + by;
    if (to > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (to < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(to);
}

// The samples wholly before `at`, worked out apart from the recorder.
std::uint64_t expected_before(std::int64_t at, std::int64_t start, int rate) {
    if (at <= start) return 0;
    const __int128 whole = (static_cast<__int128>(at) - start) * rate / 1'000'000;
    return whole > static_cast<__int128>(most_samples) ? most_samples : static_cast<std::uint64_t>(whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const int rates[] = {8000, 11025, 22050, 44100, 48000, 96000, 1, 3};
    const int rate = rates[data[0] % 8];
    const std::int64_t start = static_cast<std::int64_t>(read32(data + 1)) * 1000;

    std::uint64_t handed = 0;
    int16_t last_sample = 0;
    bool within_level = true;
    ToneRecorder recorder(rate, start, most_samples, [&](const std::int16_t* samples, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (samples[i] > ToneSynth::level || samples[i] < -ToneSynth::level) within_level = false;
        }
        handed += count;
        if (count > 0) last_sample = samples[count - 1];
        return true;
    });

    std::int64_t at = start;
    std::int64_t latest = start;
    std::size_t offset = 5;
    for (; offset + 6 <= size; offset += 6) {
        const unsigned hertz = static_cast<unsigned>(data[offset]) | (static_cast<unsigned>(data[offset + 1]) << 8);
        at = step(at, read32(data + offset + 2));
        recorder.change(hertz, at);
        latest = std::max(latest, at);
        check(within_level, "every sample within the speaker's level");
        check(handed == recorder.samples(), "the recorder counts what it handed over");
        check(handed == expected_before(latest, start, rate), "exactly the samples before the latest change");
    }
    std::int64_t end = at;
    if (size - offset >= 4) end = step(at, read32(data + offset));
    recorder.finish(end);
    latest = std::max(latest, end);

    const std::uint64_t ramp = static_cast<std::uint64_t>(ToneSynth(rate, 0).ramp_samples());
    const std::uint64_t whole = std::min(most_samples, expected_before(latest, start, rate) + ramp + 1);
    check(within_level, "every sample within the speaker's level");
    check(!recorder.failed(), "a sink that keeps everything never fails");
    check(handed == whole && recorder.samples() == whole, "the recording runs to its end and its fade");
    if (whole < most_samples) check(last_sample == 0, "a finished recording ends in silence");

    const auto header = wav_header(static_cast<std::uint32_t>(handed), rate);
    std::uint32_t riff = 0;
    std::uint32_t data_size = 0;
    std::memcpy(&riff, header.data() + 4, 4);
    std::memcpy(&data_size, header.data() + 40, 4);
    check(std::memcmp(header.data(), "RIFF", 4) == 0 && std::memcmp(header.data() + 36, "data", 4) == 0,
          "the header's blocks are named");
    check(data_size == 2 * handed && riff == 36 + data_size, "the header's sizes describe the samples");
    return 0;
}
