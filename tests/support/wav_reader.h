// Reads the 16-bit mono WAV files the program writes, and measures what they sound like.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vx::testing {

struct Wav {
    bool valid = false;
    int rate = 0;
    std::vector<std::int16_t> samples;
    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
};

inline std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

inline std::uint16_t le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Valid only for exactly the plain layout: RIFF, a 16-byte PCM "fmt " block (one channel,
// 16 bits) and a "data" block that runs to the end of the file, sizes all consistent.
inline Wav parse_wav(const std::string& bytes) {
    Wav wav;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0) {
        return wav;
    }
    const std::uint32_t data_size = le32(bytes, 40);
    if (le32(bytes, 4) != bytes.size() - 8 || le32(bytes, 16) != 16 || le16(bytes, 20) != 1 || le16(bytes, 22) != 1 ||
        le16(bytes, 34) != 16 || le16(bytes, 32) != 2 || le32(bytes, 28) != 2 * le32(bytes, 24) ||
        data_size != bytes.size() - 44) {
        return wav;
    }
    wav.rate = static_cast<int>(le32(bytes, 24));
    wav.samples.resize(data_size / 2);
    for (std::size_t i = 0; i < wav.samples.size(); ++i)
        wav.samples[i] = static_cast<std::int16_t>(le16(bytes, 44 + 2 * i));
    wav.valid = true;
    return wav;
}

// A stretch of sound between silences longer than `gap` samples.
struct Sounding {
    std::size_t first = 0;
    std::size_t last = 0;  // the last sample that is not 0
    int crossings = 0;     // sign changes between samples that are not 0
    double seconds(int rate) const { return static_cast<double>(last - first + 1) / rate; }
    // The pitch, from the sign changes: two a cycle.
    double hertz(int rate) const { return crossings / 2.0 / seconds(rate); }
};

inline std::vector<Sounding> soundings(const std::vector<std::int16_t>& samples, std::size_t gap) {
    std::vector<Sounding> found;
    int sign = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        const int s = samples[i] > 0 ? 1 : -1;
        if (found.empty() || i - found.back().last > gap) {
            found.push_back({i, i, 0});
            sign = s;
        }
        Sounding& now = found.back();
        if (s != sign) ++now.crossings;
        sign = s;
        now.last = i;
    }
    return found;
}

// The pitch in each window of `width` samples that sounds throughout.
inline std::vector<double> pitches(const Wav& wav, std::size_t width) {
    std::vector<double> found;
    for (std::size_t at = 0; at + width <= wav.samples.size(); at += width) {
        std::size_t zeros = 0;
        int count = 0;
        int sign = 0;
        for (std::size_t i = at; i < at + width; ++i) {
            const std::int16_t v = wav.samples[i];
            if (v == 0) {
                ++zeros;
                continue;
            }
            const int s = v > 0 ? 1 : -1;
            if (sign != 0 && s != sign) ++count;
            sign = s;
        }
        // A sample may fall on 0 where the wave turns; a window of pauses is no pitch.
        if (zeros * 20 < width) found.push_back(count / 2.0 * wav.rate / static_cast<double>(width));
    }
    return found;
}

}  // namespace vx::testing
