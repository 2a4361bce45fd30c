// The display palette: 256 entries of 0..63 per component.
#include <algorithm>
#include <cstdlib>

#include "kit/clock.h"
#include "kit/display.h"
#include "kit/video.h"

namespace vx::kit {

namespace {

bool clamp_range(int& first, int& last) {
    first = std::max(first, 0);
    last = std::min(last, 255);
    return first <= last;
}

PaletteData make_default_palette() {
    PaletteData p{};
    // The sixteen text colours, then a grey ramp, then a 6x6x6 colour cube, then more greys.
    static constexpr std::uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) p[i] = {ega[i][0], ega[i][1], ega[i][2]};
    for (int i = 0; i < 16; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 63 / 15);
        p[16 + i] = {v, v, v};
    }
    for (int i = 0; i < 216; ++i) {
        const auto level = [](int n) { return static_cast<std::uint8_t>(n * 63 / 5); };
        p[32 + i] = {level(i / 36), level(i / 6 % 6), level(i % 6)};
    }
    for (int i = 0; i < 8; ++i) {
        const auto v = static_cast<std::uint8_t>(8 + i * 6);
        p[248 + i] = {v, v, v};
    }
    return p;
}

RGB scaled(const RGB& c, int numerator, int denominator) {
    return {static_cast<std::uint8_t>(c.r * numerator / denominator),
            static_cast<std::uint8_t>(c.g * numerator / denominator),
            static_cast<std::uint8_t>(c.b * numerator / denominator)};
}

}  // namespace

const PaletteData& default_palette() {
    static const PaletteData palette = make_default_palette();
    return palette;
}

void PALSET(const PaletteData& palette, int first, int last) {
    if (!clamp_range(first, last)) return;
    std::copy(palette.begin() + first, palette.begin() + last + 1, display.palette.begin() + first);
    note_palette_changed();
}

void PALGET(PaletteData& palette, int first, int last) {
    if (!clamp_range(first, last)) return;
    std::copy(display.palette.begin() + first, display.palette.begin() + last + 1, palette.begin() + first);
}

void PALROTATE(const PaletteData& palette, int first, int last, int shift) {
    if (!clamp_range(first, last)) return;
    // With shift +1 every entry takes the colour of the entry below it, the first that of the last.
    const int count = last - first + 1;
    const int offset = ((shift % count) + count) % count;
    for (int j = 0; j < count; ++j) display.palette[first + (j + offset) % count] = palette[first + j];
    note_palette_changed();
}

void PALIOAUTO(const PaletteData& palette, int first, int last, int speed) {
    if (!clamp_range(first, last) || speed == 0) return;
    // Speed 16 takes about a second, twice the speed half as long, 128 and more at once.
    const int magnitude = std::abs(speed);
    const int steps = magnitude < 128 ? retrace_hz * 16 / magnitude : 0;
    // A step a refresh. Where showing a step takes longer than a refresh (a slow or busy
    // machine) the fade leaves levels out rather than last longer.
    const std::int64_t began = now_us();
    for (int step = 1; step < steps; ++step) {
        const auto due = static_cast<int>((now_us() - began) * retrace_hz / 1000000) + 1;
        step = std::clamp(due, step, steps - 1);
        const int level = speed > 0 ? step : steps - step;
        for (int i = first; i <= last; ++i) display.palette[i] = scaled(palette[i], level, steps);
        note_palette_changed();
        wait_refresh();
    }
    for (int i = first; i <= last; ++i) display.palette[i] = speed > 0 ? palette[i] : RGB{};
    note_palette_changed();
    refresh_display(true);
}

}  // namespace vx::kit
