#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "kit/kit.h"
#include "support/kit_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::kit;
using namespace vx::host;

using PaletteTest = KitTest;

PaletteData ramp() {
    PaletteData p{};
    for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4), 7};
    return p;
}

PaletteData shown() {
    PaletteData p{};
    PALGET(p, 0, 255);
    return p;
}

TEST_F(PaletteTest, SetAndGetTouchOnlyTheirRange) {
    const PaletteData before = shown();
    PALSET(ramp(), 10, 20);
    const PaletteData after = shown();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(after[i], i >= 10 && i <= 20 ? ramp()[i] : before[i]) << i;
    PaletteData read{};
    PALGET(read, 15, 16);
    EXPECT_EQ(read[15], ramp()[15]);
    EXPECT_EQ(read[14], RGB{});
    PALSET(ramp(), -5, 300);  // clamped to the palette
    EXPECT_EQ(shown(), ramp());
}

TEST_F(PaletteTest, RotateMovesColoursUpOrDownAndLeavesTheArray) {
    const PaletteData source = ramp();
    PALSET(source, 0, 255);
    PALROTATE(source, 1, 255, 1);
    PaletteData now = shown();
    EXPECT_EQ(now[0], source[0]);
    EXPECT_EQ(now[1], source[255]);  // the first takes the colour of the last
    EXPECT_EQ(now[2], source[1]);    // every other the colour of the entry below it
    EXPECT_EQ(now[255], source[254]);
    EXPECT_EQ(source, ramp());
    PALROTATE(source, 1, 255, -1);
    now = shown();
    EXPECT_EQ(now[1], source[2]);
    EXPECT_EQ(now[255], source[1]);
}

TEST_F(PaletteTest, CyclingByReadingBackComesRoundAfterAFullTurn) {
    // The colour-cycling use: rotate by one, read back, again.
    PaletteData cycling = ramp();
    PALSET(cycling, 0, 255);
    PALROTATE(cycling, 1, 255, 1);
    PALGET(cycling, 1, 255);
    PALROTATE(cycling, 1, 255, -1);
    PALGET(cycling, 1, 255);
    EXPECT_EQ(cycling, ramp());
    for (int i = 0; i < 255; ++i) {
        PALROTATE(cycling, 1, 255, 1);
        PALGET(cycling, 1, 255);
    }
    EXPECT_EQ(cycling, ramp());
}

TEST_F(PaletteTest, FadesEndExactlyAtTheTargetOrBlack) {
    const PaletteData target = ramp();
    for (const int speed : {16, 128, 1}) {
        PALSET(PaletteData{}, 0, 255);
        PALIOAUTO(target, 0, 255, speed);
        EXPECT_EQ(shown(), target) << speed;
    }
    for (const int speed : {-16, -128}) {
        PALSET(target, 0, 255);
        PALIOAUTO(target, 0, 255, speed);
        EXPECT_EQ(shown(), PaletteData{}) << speed;
    }
    PALSET(target, 0, 255);
    PALIOAUTO(target, 100, 110, -16);
    const PaletteData now = shown();
    EXPECT_EQ(now[99], target[99]);
    EXPECT_EQ(now[105], RGB{});
    EXPECT_EQ(now[111], target[111]);
}

// A screen watched in real time whose every frame takes three refreshes to show, on a
// clock of its own that moves only when the program sleeps or shows a frame.
class SlowScreen final : public Backend {
public:
    static constexpr std::int64_t present_us = 3 * 1000000 / retrace_hz;
    int presents = 0;
    std::int64_t clock = 0;

    bool display_available() override { return true; }
    bool set_mode(int, int) override { return true; }
    void present(const Frame&) override {
        ++presents;
        clock += present_us;
    }
    void pump(InputSink&) override {}
    bool real_time() const override { return true; }
    int refresh_rate() const override { return retrace_hz; }
    std::int64_t now() override { return clock; }
    void sleep(std::int64_t microseconds) override { clock += std::max<std::int64_t>(0, microseconds); }
    void tone(unsigned, std::int64_t) override {}
};

// The exit's fade lasts its second on a screen slower than the refreshes: it leaves
// levels out rather than take four times as long.
TEST_F(PaletteTest, AFadeOnASlowScreenKeepsItsTime) {
    auto owned = std::make_unique<SlowScreen>();
    SlowScreen& screen = *owned;
    use_backend(std::move(owned));
    RES640();
    const PaletteData target = ramp();
    PALSET(target, 0, 255);
    const std::int64_t began = screen.clock;
    const int presents_before = screen.presents;
    PALIOAUTO(target, 0, 255, -16);
    EXPECT_EQ(shown(), PaletteData{});
    const double seconds = static_cast<double>(screen.clock - began) * 1e-6;
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 1.2);
    // About a step every three refreshes.
    EXPECT_LE(screen.presents - presents_before, retrace_hz / 3 + 2);
    EXPECT_GE(screen.presents - presents_before, retrace_hz / 3 - 2);
    use_backend(make_headless_backend());
}

}  // namespace
}  // namespace vx::testing
