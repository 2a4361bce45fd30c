// Writes a few pictures whose pixels and palettes follow simple formulas, for an
// independent reader to check (tests/tools/check_pcx_with_pillow.py repeats the formulas).
#include <cstdio>
#include <string>
#include <vector>

#include "host/atomic_file.h"
#include "kit/kit.h"

namespace {

using vx::kit::PaletteData;
using vx::kit::RGB;

struct Sample {
    const char* name;
    int width;
    int height;
    int (*pixel)(int x, int y);
};

// Keep in step with SAMPLES in check_pcx_with_pillow.py.
const Sample samples[] = {
    {"one_by_one.pcx", 1, 1, [](int, int) { return 200; }},
    {"odd_7x5.pcx", 7, 5, [](int x, int y) { return (x * 37 + y * 91) % 256; }},
    // Upper half walks through every value; lower half has runs of 70, past the 63 limit.
    {"runs_320x200.pcx", 320, 200, [](int x, int y) { return y < 100 ? (x + y) % 256 : ((x / 70) * 61 + y) % 256; }},
    {"blocks_640x480.pcx", 640, 480, [](int x, int y) { return ((x / 8) + (y / 4) * 5) % 256; }},
};

PaletteData sample_palette(int k) {
    PaletteData palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i] = RGB{static_cast<std::uint8_t>((i + k) % 64), static_cast<std::uint8_t>((i * 5 + k) % 64),
                         static_cast<std::uint8_t>((255 - i + 2 * k) % 64)};
    }
    return palette;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    int k = 0;
    for (const Sample& sample : samples) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(sample.width) * sample.height);
        for (int y = 0; y < sample.height; ++y)
            for (int x = 0; x < sample.width; ++x)
                pixels[static_cast<std::size_t>(y) * sample.width + x] = static_cast<std::uint8_t>(sample.pixel(x, y));
        const std::string bytes =
            vx::kit::encode_pcx(pixels.data(), sample.width, sample.height, sample.width, sample_palette(k));
        const std::string path = dir + "/" + sample.name;
        if (bytes.empty() || !vx::host::write_file_atomically(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        ++k;
    }
    return 0;
}
