// Full-screen pictures through START_FRACTAL on the headless kit, driven by input scripts.
#include <gtest/gtest.h>

#include <array>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/passes.h"
#include "engine/row_handoff.h"
#include "engine/view.h"
#include "host/pictures.h"
#include "kit/display.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;

// After the passes the wait holds the picture until a space.
constexpr const char* space_after_picture = "idle 5\nkey space\n";
// A script that never runs out while the program needs no input.
constexpr const char* no_input = "wait 1000000\n";

class RendererTest : public EngineTest {
protected:
    // The colour the reference formula gives each pixel, through the walk's plane values.
    std::vector<int> reference_colours() {
        derive_view();
        const auto passes = plan_passes(P, Q, RANGEX, RANGEY, MAXX, MAXY);
        std::vector<int> colours((MAXX + 1) * (MAXY + 1));
        for (const auto& pass : passes)
            for (std::size_t j = 0; j < pass.rows.size(); ++j)
                for (std::size_t i = 0; i < pass.columns.size(); ++i) {
                    Orbit orbit;
                    calc_point(fractal_type(), pass.columns[i], pass.rows[j], ITER, G, orbit);
                    colours[(pass.first_row + 2 * j) * (MAXX + 1) + pass.first_column + 2 * i] = colour_index(orbit.K);
                }
        // The pixel above the bottom-right corner takes the corner's colour.
        colours[(MAXY - 1) * (MAXX + 1) + MAXX] = colours[MAXY * (MAXX + 1) + MAXX];
        return colours;
    }

    std::vector<int> screen() const {
        std::vector<int> pixels;
        for (int y = 0; y <= MAXY; ++y)
            for (int x = 0; x <= MAXX; ++x) pixels.push_back(GETPOINT(x, y));
        return pixels;
    }
};

TEST_F(RendererTest, EveryFormulaGivesTheReferenceColourOfEveryPixel) {
    struct Case {
        const char* fractal;
        double p, q, zoom, iter, g;
    } cases[] = {
        {"Mandelbrot    ", -0.5, 0, 1, 60, 1}, {"Mandelbrot    ", -0.74364, 0.13182, 300, 200.5, 1},  // fractional cap
        {"Mandelbrot zX ", 0, 0, 1, 30, 2.5},  {"Mandelbrot z4 ", 0, 0, 1, 40, 1},
        {"Mandelbrot fun", 0, 0, 1.5, 40, 1},  {"Mandelbrot cos", 0, 0, 1, 30, 1},
    };
    for (const auto& c : cases) {
        FRACTAL.assign(c.fractal);
        P = c.p;
        Q = c.q;
        ZOOM = c.zoom;
        ITER = c.iter;
        G = c.g;
        RESO.assign("320*200 ");
        BOKSTAV = 'k';
        ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
        EXPECT_EQ(MAXX, 319);
        const auto expected = reference_colours();
        EXPECT_EQ(screen(), expected) << c.fractal;
        EXPECT_EQ(PALE, PALETTE1);
    }
}

TEST_F(RendererTest, PicturesAreByteForByteTheOnePixelWalksWithSoundOnAndOff) {
    struct Case {
        const char* fractal;
        double p, q, zoom, iter, g;
        const char* reso;
        int showanim;
    } cases[] = {
        {"Mandelbrot    ", -0.5, 0, 1, 50, 1, "320*200 ", 0},
        {"Mandelbrot    ", -0.74364, 0.13182, 300, 200.5, 1, "640*480 ", 1},  // fractional cap, frame label
        {"Mandelbrot    ", -0.1, 0, 8, 300, 1, "320*200 ", 0},                // all inside
        {"Mandelbrot zX ", 0.3, -0.2, 2, 30, 2.5, "320*200 ", 1},
        {"Mandelbrot z4 ", 0, 0, 1, 40, 1, "800*600 ", 0},
        {"Mandelbrot fun", 0, 0, 1.5, 40, 1, "320*200 ", 0},
        {"Mandelbrot cos", 0, 0, 1, 30, 1, "320*200 ", 0},
        {"Mandelbrot    ", -0.5, 0, 1, 40, 1, "1024*768", 1},
    };
    // The one-pixel walk, the fast path, and the fast path taking up a picture computed
    // ahead (as an animation's frames are; with the pixel sound none is).
    enum Way { walk, fast, ahead };
    for (const auto& c : cases)
        for (const int music : {0, 1}) {
            std::vector<std::uint8_t> pictures[3];
            for (const Way way : {walk, fast, ahead}) {
                const PixelPath path = way == walk ? PixelPath::reference : PixelPath::fast;
                image_params = ImageParams{};
                FRACTAL.assign(c.fractal);
                P = c.p;
                Q = c.q;
                ZOOM = c.zoom;
                ITER = c.iter;
                G = c.g;
                RESO.assign(c.reso);
                MUSIC = music;
                SHOWANIM = c.showanim;
                STEP = 12;
                BOKSTAV = 'k';
                use_pixel_path(path);
                if (way == ahead) prepare_next_picture();
                ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
                pictures[way].assign(display.pixels.begin(), display.pixels.begin() + display.width * display.height);
            }
            EXPECT_EQ(pictures[fast].size(), static_cast<std::size_t>((MAXX + 1) * (MAXY + 1))) << c.reso;
            EXPECT_TRUE(pictures[walk] == pictures[fast]) << c.fractal << " at " << c.reso << ", sound " << music;
            EXPECT_TRUE(pictures[walk] == pictures[ahead]) << c.fractal << " at " << c.reso << ", sound " << music;
        }
    SHOWANIM = 0;
}

TEST_F(RendererTest, FastPathLeavesWhatTheOnePixelWalkLeaves) {
    // The pixel, its count and colour, and the plane values the walk stops at; the
    // iterate of the last pixel (X, Y, A, B, M) is nobody's business and not recomputed.
    for (const int music : {0, 1}) {
        image_params = ImageParams{};
        ITER = 80;
        P = -0.7;
        ZOOM = 2;
        MUSIC = music;
        RESO.assign("640*480 ");
        use_pixel_path(PixelPath::fast);
        BOKSTAV = 'k';
        ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
        const auto fast_screen = screen();
        const WorkingValues fast = working_values;
        working_values = WorkingValues{};
        use_pixel_path(PixelPath::reference);
        BOKSTAV = 'k';
        ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
        EXPECT_EQ(screen(), fast_screen) << music;
        for (const auto& [a, b] : {std::pair{fast.K, K}, {fast.P1, P1}, {fast.Q1, Q1}, {fast.COLOR, COLOR}})
            EXPECT_EQ(a, b) << music;
        EXPECT_EQ(fast.XCORD, XCORD);
        EXPECT_EQ(fast.YCORD, YCORD);
        EXPECT_EQ(YCORD, 480);
        EXPECT_EQ(XCORD, 1);  // pass 4 starts its rows at column 1
        EXPECT_NE(K, 0);
    }
}

// The row of a pass that pixel (x, y) lies in.
struct PassRow {
    int pass;
    int row;
};
PassRow pass_row_of(int x, int y) {
    const int pass = y % 2 == 0 ? (x % 2 == 0 ? 0 : 3) : (x % 2 == 0 ? 2 : 1);
    return {pass, y / 2};
}

TEST_F(RendererTest, EscapeDuringPassTwoLeavesPassOneWholeAndOnlyWholeRows) {
    // Every point of this view escapes, so every drawn pixel has a colour above 0.
    // Pass 1 takes 100 row checks, one more to find its end and one to look for a key:
    // polls 1..102; the Escape comes at the row check before row 47 of pass 2.
    // With the pixel sound the drawing thread draws every pixel: exactly the rows before
    // the Escape. Without it the workers put every row that was finished on the screen,
    // and no row in part.
    for (const int music : {1, 0}) {
        image_params = ImageParams{};
        P = 3.5;
        MUSIC = music;
        RESO.assign("320*200 ");
        BOKSTAV = 'k';
        ENDANIM = 0;
        ASSERT_TRUE(run_with("wait 149\nkey esc\nidle 5\nkey space\n", START_FRACTAL));
        EXPECT_EQ(ENDANIM, 27);
        EXPECT_NE(W.time, 0);
        const auto expected = reference_colours();
        std::array<std::array<int, 100>, 4> drawn{};  // pixels drawn per pass row
        for (int y = 0; y <= MAXY; ++y)
            for (int x = 0; x <= MAXX; ++x) {
                if (x == MAXX && y == MAXY - 1) continue;  // the corner rule
                const int pixel = GETPOINT(x, y);
                const PassRow at = pass_row_of(x, y);
                if (pixel == 0) continue;
                ASSERT_EQ(pixel, expected[y * 320 + x]) << x << "," << y;
                ++drawn[at.pass][at.row];
            }
        for (int pass = 0; pass < 4; ++pass)
            for (int row = 0; row < 100; ++row) {
                const int whole = 160 - (pass == 3 && row == 99 ? 1 : 0);  // the corner pixel's row
                const bool before_escape = pass == 0 || (pass == 1 && row <= 46);
                if (before_escape || music == 1) {
                    EXPECT_EQ(drawn[pass][row], before_escape ? whole : 0) << music << " " << pass << " " << row;
                } else {
                    EXPECT_TRUE(drawn[pass][row] == 0 || drawn[pass][row] == whole) << pass << " " << row;
                }
            }
    }
}

// While the drawing thread waits for a picture computed ahead it is busy, not waiting for
// the user: a script's idle lets the picture come first, as with a picture being drawn.
TEST_F(RendererTest, AScriptIdlesOnlyOnceAPictureComputedAheadIsDrawn) {
    image_params = ImageParams{};
    view_the_neck(2e7);  // a picture that takes a while
    MUSIC = 0;
    RESO.assign("320*200 ");
    std::vector<std::uint8_t> pictures[2];
    for (const bool ahead : {true, false}) {
        BOKSTAV = 'k';
        if (ahead) prepare_next_picture();
        ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL)) << ahead;
        pictures[ahead].assign(display.pixels.begin(), display.pixels.begin() + 320 * 200);
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
}

TEST_F(RendererTest, TheWindowGoesFromOnePictureToTheNextComputedAheadWithoutTheClearedScreen) {
    // An animation's frames follow each other faster than the window refreshes: what it
    // shows is one whole frame or the next, never the cleared screen between them.
    image_params = ImageParams{};
    MUSIC = 0;
    RESO.assign("320*200 ");
    ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
    const std::uint64_t before = fnv1a(display.pixels.data(), 320 * 200);
    ZOOM = 4;
    BOKSTAV = 'k';
    prepare_next_picture();
    record->presents.clear();
    record->tick_us = 20;  // the window refreshes during the walk
    ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
    const std::uint64_t after = fnv1a(display.pixels.data(), 320 * 200);
    ASSERT_NE(before, after);
    ASSERT_FALSE(record->presents.empty());
    for (const Record::Present& p : record->presents)
        EXPECT_TRUE(p.pixels_hash == before || p.pixels_hash == after) << "a present at " << p.at;
}

TEST_F(RendererTest, AFrameComputedAheadThatIsSlowComesOnTheScreenRowByRowAfterTheHold) {
    // Past the quarter second the window is held on the frame before, the rows of a slow
    // frame are shown as the walk takes them, and the picture is the same in the end.
    image_params = ImageParams{};
    view_the_neck(2e7);  // a picture that takes a while
    MUSIC = 0;
    RESO.assign("320*200 ");
    ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
    const std::vector<std::uint8_t> direct(display.pixels.begin(), display.pixels.begin() + 320 * 200);
    BOKSTAV = 'k';
    prepare_next_picture();
    record->presents.clear();
    record->tick_us = 100000;  // the hold is over at the third look at the clock
    ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), display.pixels.begin()));
    const std::vector<std::uint8_t> cleared(320 * 200, 0);
    const std::uint64_t nothing = fnv1a(cleared.data(), cleared.size());
    const std::uint64_t whole = fnv1a(direct.data(), direct.size());
    int partial = 0;
    for (const Record::Present& p : record->presents) partial += p.pixels_hash != nothing && p.pixels_hash != whole;
    EXPECT_GE(partial, 2);
}

TEST_F(RendererTest, EscapeDuringAPictureComputedAheadLeavesTheRowsWalkedAndNoOthers) {
    // The picture is computed off the screen and copied to it as far as the walk went:
    // pass 1 whole, then the rows of pass 2 before the Escape (at the 47th row check, or a
    // little before should the wait for the picture have read the keyboard too).
    image_params = ImageParams{};
    P = 3.5;
    MUSIC = 0;
    RESO.assign("320*200 ");
    BOKSTAV = 'k';
    ENDANIM = 0;
    prepare_next_picture();
    ASSERT_TRUE(run_with("wait 149\nkey esc\nidle 5\nkey space\n", START_FRACTAL));
    EXPECT_EQ(ENDANIM, 27);
    const auto expected = reference_colours();
    std::array<std::array<int, 100>, 4> drawn{};
    for (int y = 0; y <= MAXY; ++y)
        for (int x = 0; x <= MAXX; ++x) {
            if (x == MAXX && y == MAXY - 1) continue;  // the corner rule
            const int pixel = GETPOINT(x, y);
            if (pixel == 0) continue;
            ASSERT_EQ(pixel, expected[y * 320 + x]) << x << "," << y;
            const PassRow at = pass_row_of(x, y);
            ++drawn[at.pass][at.row];
        }
    int walked = 0;
    while (walked < 100 && drawn[1][walked] == 160) ++walked;
    EXPECT_GE(walked, 40);
    EXPECT_LE(walked, 47);
    for (int pass = 0; pass < 4; ++pass)
        for (int row = 0; row < 100; ++row) {
            const int whole = 160 - (pass == 3 && row == 99 ? 1 : 0);
            const bool shown = pass == 0 || (pass == 1 && row < walked);
            EXPECT_EQ(drawn[pass][row], shown ? whole : 0) << pass << " " << row;
        }
}

TEST_F(RendererTest, AKeyAfterEscapeGoesOnWithTheLaterPasses) {
    for (const int music : {1, 0}) {
        image_params = ImageParams{};
        P = 3.5;
        MUSIC = music;
        RESO.assign("320*200 ");
        BOKSTAV = 'k';
        // The x comes at the first row check of pass 3: passes 3 and 4 are drawn whole.
        ASSERT_TRUE(run_with("wait 149\nkey esc\nkey x\nidle 5\nkey space\n", START_FRACTAL));
        EXPECT_EQ(ENDANIM, 'x');
        const auto expected = reference_colours();
        int missing_pass_two = 0;
        for (int y = 0; y <= MAXY; ++y)
            for (int x = 0; x <= MAXX; ++x) {
                if (x == MAXX && y == MAXY - 1) continue;  // the corner rule
                const int pixel = GETPOINT(x, y);
                if (pass_row_of(x, y).pass == 1 && pixel == 0) {
                    ++missing_pass_two;
                    continue;
                }
                ASSERT_EQ(pixel, expected[y * 320 + x]) << music << " " << x << "," << y;
            }
        if (music == 1) {
            EXPECT_EQ(missing_pass_two, 53 * 160);
        }
    }
}

TEST_F(RendererTest, EscapeWhileARowIsComputedStopsItAndLeavesItUndrawn) {
    // Points that neither escape nor settle: the first row alone runs for a long time.
    FRACTAL.assign("Mandelbrot fun");
    P = 0.2142857;
    Q = -0.4680851;
    ZOOM = 20000;
    ITER = 1e6;
    RESO.assign("320*200 ");
    BOKSTAV = 'k';
    // The first row check lets row 0 begin; the key comes while the drawing thread waits
    // for that row and reads the keyboard.
    ASSERT_TRUE(run_with("wait 2\nkey esc\nwait 20\nkey space\n", START_FRACTAL));
    EXPECT_EQ(ENDANIM, 27);
    EXPECT_EQ(BOKSTAV, ' ');
    EXPECT_EQ(YCORD, 0);  // row 0 of pass 1 was never drawn
    EXPECT_FALSE(screen_job().running());
    EXPECT_NE(W.time, 0);
    EXPECT_EQ(HANDLE, 1);
}

TEST_F(RendererTest, EscapeOnEntryDrawsNothingButTakesTheTimeAndWaits) {
    BOKSTAV = 27;
    // Each pass finds Escape at its first check: two polls a pass, then the wait's.
    ASSERT_TRUE(run_with("wait 20\nkey space\n", START_FRACTAL));
    EXPECT_EQ(count_colour(0), 640 * 480);
    EXPECT_NE(W.time, 0);
    EXPECT_EQ(BOKSTAV, ' ');
    EXPECT_EQ(HANDLE, 1);  // stopped pictures are stored too
}

TEST_F(RendererTest, OtherKeysAreConsumedAndKeepTheWaitWaiting) {
    RESO.assign("320*200 ");
    EXPECT_FALSE(run_with("wait 30\nkey x\nidle 20\n", START_FRACTAL));
    EXPECT_EQ(BOKSTAV, 'x');
    EXPECT_EQ(ENDANIM, 'x');
    EXPECT_EQ(screen(), reference_colours());  // the passes went on to the end
}

TEST_F(RendererTest, FrameLabelAndCornerPixel) {
    SHOWANIM = 1;
    STEP = 40000;
    BOKSTAV = 27;
    DRWPOINT(SET, 9, 639, 479);
    ASSERT_TRUE(run_with("wait 20\nkey space\n", START_FRACTAL));
    EXPECT_STREQ(FRAMESSTRING.c_str(), "40000");
    int label = 0;
    for (int y = MAXY - 15; y < MAXY - 1; ++y)
        for (int x = 0; x < 100; ++x) label += GETPOINT(x, y) == 1;
    EXPECT_GT(label, 40);
    EXPECT_EQ(GETPOINT(MAXX, MAXY - 1), GETPOINT(MAXX, MAXY));
    STEP = 7;
    BOKSTAV = 27;
    ASSERT_TRUE(run_with("wait 20\nkey space\n", START_FRACTAL));
    EXPECT_STREQ(FRAMESSTRING.c_str(), "7");
}

TEST_F(RendererTest, SwitchScreenShowsTheStoredPictureInItsOwnResolution) {
    // Before any picture: 640*480, a black palette, an empty screen.
    SWITCHSCR = 1;
    RESO.assign(SAVERES);
    ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
    EXPECT_EQ(MAXX, 639);
    EXPECT_EQ(TEMPPAL, PaletteData{});
    EXPECT_EQ(count_colour(0), 640 * 480);
    EXPECT_EQ(SWITCHSCR, 0);

    RESO.assign("1024*768");
    ITER = 20;
    BOKSTAV = 'k';  // as the menu leaves it after a picture
    ASSERT_TRUE(run_with("idle 5\nkey 3\nidle 5\nkey space\n", START_FRACTAL));  // palette 3 chosen while shown
    const auto picture = screen();
    EXPECT_EQ(TEMPPAL, PALETTE3);
    EXPECT_STREQ(SAVERES.c_str(), "1024*768");

    RESO.assign("320*200 ");
    RES800();
    const FixedText<8> chosen = RESO;
    RESO.assign(SAVERES);
    SWITCHSCR = 1;
    BOKSTAV = 'k';
    const double zoom = ZOOM;
    ASSERT_TRUE(run_with("idle 5\nclick 100 100\n", START_FRACTAL));
    RESO.assign(chosen);
    EXPECT_EQ(MAXX, 1023);
    EXPECT_EQ(screen(), picture);
    EXPECT_EQ(MOUSEPIC, 1);
    EXPECT_EQ(ZOOM, zoom);  // a click on the stored picture only ends the wait
    EXPECT_EQ(P, 0);
    EXPECT_EQ(PALE, PALETTE3);
}

TEST_F(RendererTest, SavingTheStoredPictureWritesItWithoutStoringAgain) {
    TempDir dir;
    RESO.assign("320*200 ");
    ASSERT_TRUE(run_with(space_after_picture, START_FRACTAL));
    const int handle = HANDLE;
    const auto picture = screen();
    RES800();
    FILEE.assign("saved.pcx                                         ");
    SWITCHSCR = 1;
    SAVE = 1;
    RESO.assign(SAVERES);
    ASSERT_TRUE(run_with(no_input, START_FRACTAL));  // one turn of the wait, no input needed
    EXPECT_EQ(ER, 1);
    EXPECT_EQ(ERRORMSG, MSG_PICTURE_SAVED);
    EXPECT_EQ(HANDLE, handle);
    RES320();
    ASSERT_EQ(PCXPUT(SET, 0, 0, "saved.pcx"), 1);
    EXPECT_EQ(screen(), picture);

    FILEE.assign("nowhere\\saved.pcx ");
    SWITCHSCR = 1;
    ASSERT_TRUE(run_with(no_input, START_FRACTAL));
    EXPECT_EQ(ERRORMSG, MSG_SAVE_FAILED);
    EXPECT_EQ(ER, 0);
}

}  // namespace
}  // namespace vx::testing
