/*
 * Checks the arithmetic behind an animation run without opening a menu: the values of each frame,
 * the file names, the times and the frame count. The functions under test work on global state, so
 * a test sets the globals, calls a function and reads the globals back. Values come from begin_run
 * and then compute_frame_values for one STEP after another; names come from locate_base_name and
 * then write_frame_name.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "anim/animation_menu.h"
#include "anim/animation_model.h"
#include "engine/animation_values.h"
#include "engine/image_params.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/timing.h"

namespace vx::testing {
namespace {

using namespace vx::anim;
using namespace vx::engine;

class AnimationModelTest : public ::testing::Test {
protected:
    // The globals outlive a test, so fresh values are put in before each one; otherwise the
    // results would depend on the order in which the tests run.
    void SetUp() override {
        animation_frames = AnimationFrames{};
        animation_run = AnimationRun{};
        image_params = ImageParams{};
        program_state = ProgramState{};
        renderer_state = RendererState{};
    }
};

TEST_F(AnimationModelTest, FrameValuesOfTheInitialAnimation) {
    begin_run();
    // The zoom goes from 2 to 64, a ratio of 32, in 25 equal factors: 32^(1/25) is 2^(1/5), the
    // factor expected for frame 1 below.
    EXPECT_EQ(ZOOMANIMFACTOR, std::pow(32.0, 1.0 / 25));
    compute_frame_values();  // frame 1 is one step past the start
    EXPECT_DOUBLE_EQ(ZOOM, 2 * std::pow(2.0, 1.0 / 5));
    // One step adds (147 - 58) / 25 = 3.56 to the 58 of the start; frame 2 has 58 + 7.12 = 65.12.
    EXPECT_DOUBLE_EQ(ITER, 61.56);
    EXPECT_EQ(P, -1.626665);
    STEP = 2;
    compute_frame_values();
    EXPECT_DOUBLE_EQ(ZOOM, 2 * std::pow(2.0, 2.0 / 5));
    EXPECT_DOUBLE_EQ(ITER, 65.12);
    for (STEP = 3; STEP <= 25; ++STEP) compute_frame_values();
    // The zoom is built from a rounded root, so the end is met within a tolerance, while the
    // iterations come out exact.
    EXPECT_NEAR(ZOOM, 64, 1e-12);
    EXPECT_EQ(ITER, 147);  // ((147 - 58) / 25) * 25 + 58
    // The order of the operations: the difference divided first, then multiplied.
    EXPECT_EQ(ITER, ((147.0 - 58.0) / 25) * 25 + 58.0);
}

// The frame values with arguments are the run's own: frame k has the same bits whether
// a run starts at frame 1 or a range starts at k.
TEST_F(AnimationModelTest, FrameValuesWithArgumentsAreTheRunsWhereverARangeStarts) {
    // The cases include a run of 1000 frames, long enough for small rounding differences to add
    // up, and a run of a single frame.
    struct Case {
        AnimationFrames sets;
        unsigned long frames;
    } cases[] = {
        {AnimationFrames{}, 25},
        {{-0.743643887, 0.131825904, 1.0, 100.0, 1.0, -0.74364388703, 0.13182590420, 1e9, 2000.0, 1.0}, 1000},
        {{0.3, -0.2, 3.0, 10.5, 0.5, -1.9, 1.7, 0.25, 900.25, 7.0}, 7},
        {{1.0, 1.0, 5.0, 50.0, 2.0, 1.0, 1.0, 5.0, 50.0, 2.0}, 1},
    };
    for (const auto& c : cases) {
        animation_frames = c.sets;
        NRFRAMES = c.frames;
        const FrameValues start{PANIMSTART, QANIMSTART, ZOOMANIMSTART, ITERANIMSTART, GANIMSTART};
        const FrameValues stop{PANIMSTOP, QANIMSTOP, ZOOMANIMSTOP, ITERANIMSTOP, GANIMSTOP};
        // Compared bit for bit: a multiplier that differed in its last place would give different
        // zooms later in the run.
        EXPECT_EQ(animation_zoom_multiplier(start.zoom, stop.zoom, c.frames), zoom_multiplier());
        begin_run();
        // begin_run leaves STEP at 1, and k and STEP must advance together, since one function is
        // told the frame and the other reads it from STEP.
        for (unsigned long k = 1; k <= c.frames; ++k, ++STEP) {
            compute_frame_values();
            // A range that begins here computes its first frame on its own.
            const FrameValues alone = frame_values_at(start, stop, c.frames, k);
            // Exact equality on purpose; a tolerance would hide a frame that depends on where its
            // range began.
            EXPECT_EQ(alone.p, P) << k;
            EXPECT_EQ(alone.q, Q) << k;
            EXPECT_EQ(alone.zoom, ZOOM) << k;
            EXPECT_EQ(alone.iter, ITER) << k;
            EXPECT_EQ(alone.g, G) << k;
        }
    }
}

// The edges of the formulas: a zoom ratio of 1, whose root must be exactly 1, a run of one frame,
// and start and end sets that are alike.
TEST_F(AnimationModelTest, EqualZoomsOneFrameAndEqualSets) {
    ZOOMANIMSTOP = ZOOMANIMSTART;
    begin_run();
    EXPECT_EQ(ZOOMANIMFACTOR, 1.0);
    compute_frame_values();
    EXPECT_EQ(ZOOM, ZOOMANIMSTART);

    // Brings back the differing zooms, which the part above had made equal.
    animation_frames = AnimationFrames{};
    NRFRAMES = 1;
    begin_run();
    compute_frame_values();
    EXPECT_EQ(ITER, ITERANIMSTOP);  // frame 1 of 1 is the end set
    EXPECT_EQ(ZOOM, ZOOMANIMSTOP);
    EXPECT_EQ(frame_digits(1), 1);

    P = 0.25;
    Q = -0.5;
    ITER = 80;
    ZOOM = 3;
    G = 2;
    // Both sets take the same current image, so every difference is 0 and each of the seven frames
    // must give the values back unchanged, without rounding.
    set_start();
    set_end();
    NRFRAMES = 7;
    begin_run();
    for (STEP = 1; STEP <= 7; ++STEP) {
        compute_frame_values();
        EXPECT_EQ(P, 0.25);
        EXPECT_EQ(Q, -0.5);
        EXPECT_EQ(ITER, 80);
        EXPECT_EQ(ZOOM, 3);
        EXPECT_EQ(G, 2);
    }
}

// The part after the last separator is cut so that it and the digits fit in 8 characters. The
// digits are as many as the frame count has, not the step: SEQUENCE with 120 frames needs 3, keeps
// 8 - 3 = 5 letters and becomes SEQUE007 for step 7.
TEST_F(AnimationModelTest, FrameFileNames) {
    struct Case {
        const char* base;
        unsigned long frames;
        unsigned short step;
        const char* name;
    } cases[] = {
        {"C:\\ANIM\\FRAME", 25, 1, "C:\\ANIM\\FRAME01.pcx"},
        {"C:\\ANIM\\FRAME", 25, 25, "C:\\ANIM\\FRAME25.pcx"},
        {"C:\\ANIM\\SEQUENCE", 120, 7, "C:\\ANIM\\SEQUE007.pcx"},
        {"C:\\ANIM\\SEQUENCE", 120, 120, "C:\\ANIM\\SEQUE120.pcx"},
        {"FRAME", 9, 9, "FRAME9.pcx"},
        {"FRAME", 10, 10, "FRAME10.pcx"},
        {"FRAME", 100, 1, "FRAME001.pcx"},
        {"SEQUENC", 50, 1, "SEQUEN01.pcx"},       // 7 + 2 is more than 8
        {"\\test.pcx", 25, 3, "\\test.p03.pcx"},  // the extension stays inside the name part
        {"\\FRAME", 100, 100, "\\FRAME100.pcx"},
        {"", 25, 1, "01.pcx"},
        {"F", 10000, 9999, "F09999.pcx"},
        {"LONGNAME", 10000, 1, "LON00001.pcx"},
        {"C:FRAME", 25, 2, "C:FRAM02.pcx"},  // a drive without a backslash is part of the name part
        {"C:\\ANIM\\FRAME25.pcx", 25, 1, "C:\\ANIM\\FRAME201.pcx"},  // the second run on the last frame's name
        {"anim/frame", 25, 1, "anim/frame01.pcx"},                   // '/' separates folders too
        {"anim/sequence", 120, 7, "anim/seque007.pcx"},
        {"c:\\pictures/anim\\sequence", 120, 9, "c:\\pictures/anim\\seque009.pcx"},
        {"c:\\anim/", 25, 3, "c:\\anim/03.pcx"},
    };
    for (const auto& c : cases) {
        std::string padded = c.base;
        // Pads the name with blanks to 50 characters. The sizes are unsigned, so the comparison
        // keeps a longer name from wrapping round to a huge count.
        padded += std::string(50 > padded.size() ? 50 - padded.size() : 0, ' ');
        FILEE.assign(padded.c_str());
        NRFRAMES = c.frames;
        STEP = c.step;
        // The name is measured before the number goes in. The result replaces the base name in
        // FILEE, which is why each case assigns it anew.
        locate_base_name();
        write_frame_name();
        EXPECT_EQ(std::string(FILEE.c_str()), c.name) << c.base << " " << c.frames;
    }
    // The longest name the rules form: a 51-character base name with a short name part and five digits.
    const std::string base = "\\" + std::string(46, 'd') + "\\ABC";
    // 1 + 46 + 1 + 3 characters. ABC and five digits make exactly 8, so nothing is cut and the
    // result has 51 + 9 = 60 characters.
    ASSERT_EQ(base.size(), 51U);
    FILEE.assign(base.c_str());
    NRFRAMES = 65535;
    STEP = 7;
    locate_base_name();
    write_frame_name();
    EXPECT_EQ(std::string(FILEE.c_str()), base + "00007.pcx");
}

TEST_F(AnimationModelTest, BaseNamePositions) {
    FILEE.assign("C:\\ANIM\\FRAME                                     ");
    locate_base_name();
    // FNAMECNT is the length without the padding, and PATH the place of the last separator counted
    // from 1: the second backslash is character 8.
    EXPECT_EQ(FNAMECNT, 13);
    EXPECT_EQ(PATH, 8);
    FILEE.assign("anim/frame                                        ");
    locate_base_name();
    EXPECT_EQ(FNAMECNT, 10);
    EXPECT_EQ(PATH, 5);
    FILEE.assign("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxy");  // 51, no blank
    locate_base_name();
    EXPECT_EQ(FNAMECNT, 51);
    // 0 stands for a name without a folder.
    EXPECT_EQ(PATH, 0);
}

TEST_F(AnimationModelTest, Times) {
    // In milliseconds: 3600000 for the hour, 120000 for two minutes and 5400 left over.
    const auto split = split_time(3725400);
    EXPECT_EQ(split.hours, 1);
    EXPECT_EQ(split.minutes, 2);
    EXPECT_NEAR(split.seconds, 5.4, 1e-9);
    RESO.assign("1024*768");
    // The preview run's frames stand for a quarter of a second.
    estimate_animation_time(250.0);
    EXPECT_EQ(HTIME3, 0);
    EXPECT_EQ(TEMP_TIME8, 0);
    // 0.25 s times 1024 * 768 / 4800, which is 163.84.
    EXPECT_NEAR(ELAPSED_TIME3, 40.96, 1e-9);
    // Seconds and milliseconds: from 10.900 to 12.100 is 1.2 s, although the milliseconds alone go
    // down.
    T = {10, 900};
    S = {12, 100};
    measure_animation_time();
    EXPECT_NEAR(ELAPSED_TIME4, 1.2, 1e-12);
    EXPECT_EQ(HTIME4, 0);
}

// 1 and 65535 are the ends of the valid range. The -3 arrives as the unsigned 4294967293 and is
// refused as too large, like 70000; 0 is refused with a message of its own.
TEST_F(AnimationModelTest, FrameCountsAsTyped) {
    struct Case {
        unsigned long candidate;
        unsigned long frames;
        int message;
    } cases[] = {{120, 120, 0},   {0, 25, 5},        {static_cast<std::uint32_t>(-3), 25, 35},
                 {70000, 25, 35}, {65535, 65535, 0}, {1, 1, 0}};
    for (const auto& c : cases) {
        // Set again for each case, so that a refused count shows as the untouched 25 and no
        // message is left from the case before.
        NRFRAMES = 25;
        ERRORMSG = 0;
        take_frame_count(c.candidate);
        EXPECT_EQ(NRFRAMES, c.frames) << c.candidate;
        EXPECT_EQ(ERRORMSG, c.message) << c.candidate;
    }
}

}  // namespace
}  // namespace vx::testing
