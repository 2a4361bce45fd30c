#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/render_estimate.h"

namespace vx::testing {
namespace {

using namespace vx::engine;

struct CallCase {
    const char* what;
    std::vector<std::uint32_t> steps;
    int row_length;
    LaneShape shape;
    double time;
    double work;
};

TEST(CallCostTest, PlaysOutTheChunksAndTheLanes) {
    const CallCase cases[] = {
        // The slow point keeps one lane while the other takes both quick ones.
        {"two lanes", {4, 1, 1}, 3, {2, 1, 0, 1, 0.0}, 4.0, 3.0},
        {"even lanes", {1, 1, 1, 1}, 4, {2, 1, 0, 1, 0.0}, 2.0, 2.0},
        // A lane is seen free only at the end of a block.
        {"whole blocks", {5}, 1, {1, 4, 0, 1, 0.0}, 8.0, 8.0},
        // Chunks of two run to their slowest point or the first stage's end (4 steps),
        // at half a lane step each; only the point past it goes on in a lane.
        {"first stage", {2, 10, 1, 1}, 4, {2, 1, 3, 2, 0.5}, 2.5 + 6.0, 2.5 + 3.0},
        // A chunk never spans two rows.
        {"rows", {1, 1, 1, 9}, 2, {1, 1, 3, 3, 1.0}, 1.0 + 4.0 + 5.0, 1.0 + 4.0 + 5.0},
    };
    for (const CallCase& c : cases) {
        const CallCost cost = call_cost(c.steps, c.row_length, c.shape);
        EXPECT_DOUBLE_EQ(cost.time, c.time) << c.what;
        EXPECT_DOUBLE_EQ(cost.work, c.work) << c.what;
    }
}

TEST(PicturePiecesTest, CoverEveryRowOfEveryPassOnceInDrawingOrder) {
    struct Case {
        int width, height, workers;
    };
    for (const Case c : {Case{320, 200, 15}, Case{1024, 768, 15}, Case{64, 48, 1}, Case{5, 3, 4}}) {
        const auto plans = plan_passes(0.0, 0.0, 1.0, 1.0, c.width - 1, c.height - 1);
        int rows = 0;
        for (const PassPlan& plan : plans) rows += static_cast<int>(plan.rows.size());
        const int per_piece = chosen_rows_per_piece(rows, c.workers);
        int pass = 0;
        int next = 0;  // the next row of the pass
        for (const PicturePiece& piece : picture_pieces(c.width, c.height, c.workers)) {
            if (next == static_cast<int>(plans[static_cast<std::size_t>(pass)].rows.size())) {
                ++pass;
                next = 0;
            }
            const int left = static_cast<int>(plans[static_cast<std::size_t>(pass)].rows.size()) - next;
            ASSERT_EQ(piece.pass, pass) << c.width;
            ASSERT_EQ(piece.row, next) << c.width;
            ASSERT_EQ(piece.rows, std::min(per_piece, left)) << c.width;
            next += piece.rows;
        }
        EXPECT_EQ(pass, 3) << c.width;
        EXPECT_EQ(next, static_cast<int>(plans[3].rows.size())) << c.width;
    }
}

constexpr LaneShape one_lane{1, 1, 0, 1, 0.0};

// A sample of 8 by 6 dots, one step each, all escaped.
struct Sample {
    std::vector<std::uint32_t> steps = std::vector<std::uint32_t>(48, 1);
    std::vector<std::uint32_t> counts = std::vector<std::uint32_t>(48, 1);
    DotSample dots() const { return {steps, counts, 8, 6}; }
};

// The pixel rows a piece of a 64 by 48 picture holds.
std::pair<int, int> pixel_rows(const PicturePiece& piece) {
    const int first = piece.pass == 1 || piece.pass == 2 ? 1 : 0;
    return {first + 2 * piece.row, first + 2 * (piece.row + piece.rows - 1)};
}

TEST(PieceForecastsTest, EveryPixelTakesTheStepsOfItsNearestDot) {
    Sample sample;
    const auto pieces = picture_pieces(64, 48, 4);
    // One lane: a piece takes the steps of all its pixels, 32 to a row.
    for (double f : piece_forecasts(sample.dots(), 64, 48, pieces, one_lane)) EXPECT_DOUBLE_EQ(f, 32.0);
    // A slow dot in the fourth dot row: the pieces in the picture's middle take its steps
    // for every pixel it stands for, the top and the bottom ones do not.
    sample.steps[3 * 8 + 5] = 1001;
    const auto forecasts = piece_forecasts(sample.dots(), 64, 48, pieces, one_lane);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const auto [top, bottom] = pixel_rows(pieces[k]);
        if (bottom < 16 || top > 40) {
            EXPECT_DOUBLE_EQ(forecasts[k], 32.0) << top;
        }
        if (top == 24) {
            EXPECT_GT(forecasts[k], 32.0 + 1000.0) << top;
        }
    }
}

TEST(ProbeOrderTest, PutsThePiecesAtTheSetsEdgeFirst) {
    Sample sample;
    const auto pieces = picture_pieces(64, 48, 4);
    std::vector<int> in_order(pieces.size());
    std::iota(in_order.begin(), in_order.end(), 0);
    // No edge anywhere: the drawing order.
    EXPECT_EQ(probe_order(sample.dots(), 48, pieces), in_order);
    // The lower half did not escape: the edge lies between dot rows 2 and 3, in the
    // picture's middle rows. Every piece still comes once.
    for (std::size_t i = 24; i < 48; ++i) sample.counts[i] = 0;
    std::vector<int> order = probe_order(sample.dots(), 48, pieces);
    const auto [top, bottom] = pixel_rows(pieces[static_cast<std::size_t>(order.front())]);
    EXPECT_GE(bottom, 12);
    EXPECT_LE(top, 36);
    const auto [last_top, last_bottom] = pixel_rows(pieces[static_cast<std::size_t>(order.back())]);
    EXPECT_TRUE(last_bottom < 8 || last_top > 40) << last_top;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, in_order);
}

TEST(PictureTimeTest, TheLongerOfTheWorkSpreadOverTheWorkersAndTheSlowestPiece) {
    Sample sample;
    const auto pieces = picture_pieces(64, 48, 4);
    ASSERT_EQ(pieces.size(), 96U);  // one row each, 32 pixels of a step: 32 ms at 1 ms a step
    const PictureEstimate picture{sample.dots(), 64, 48, pieces, one_lane, 1.0, 4};
    std::vector<ProbedPiece> every(96);
    for (int k = 0; k < 96; ++k) every[static_cast<std::size_t>(k)] = {k, 1.0, true};
    struct Case {
        const char* what;
        std::vector<ProbedPiece> probed;
        double ms;
    };
    const Case cases[] = {
        // 96 pieces of 32 ms on 4 workers.
        {"work dominates", {}, 24 * 32.0},
        // The last piece goes to the worker that had 23 pieces.
        {"a slow piece dominates", {{95, 5000.0, true}}, 23 * 32.0 + 5000.0},
        {"probed pieces take what they took", every, 24.0},
        // Cut short after 3 s: it runs as long again.
        {"stopped while it ran", {{95, 3000.0, false}}, 23 * 32.0 + 6000.0},
        {"stopped at once", {{95, 10.0, false}}, 24 * 32.0},
        // 20 ms into its 32: nothing says it is slower than its dots.
        {"stopped within its forecast", {{95, 20.0, false}}, 24 * 32.0},
        // Its slowest pixel a quarter of the piece's steps from its next save (or its
        // cap): a quarter more, whatever as long again would say.
        {"stopped before a save", {{95, 3000.0, false, 0.0, 0.25, 1.0}}, 23 * 32.0 + 3750.0},
        {"not in the picture", {{96, 5000.0, true}, {-1, 5000.0, true}}, 24 * 32.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(picture_ms(picture, c.probed), c.ms) << c.what;
}

bool same_pieces(const std::vector<ProbedPiece>& a, const std::vector<ProbedPiece>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ProbedPiece& x, const ProbedPiece& y) {
        return x.piece == y.piece && x.ms == y.ms && x.done == y.done && x.began_ms == y.began_ms;
    });
}

TEST(ProbedByTest, TellsWhatAProbeStoppedEarlierWouldHaveTold) {
    const std::vector<ProbedPiece> probed = {
        {0, 30.0, true, 0.0}, {1, 100.0, false, 10.0}, {2, 5.0, true, 40.0}, {3, 20.0, true, 60.0}};
    struct Case {
        double at_ms;
        std::vector<ProbedPiece> by;
    };
    const Case cases[] = {
        // Piece 3 had not begun; piece 1 had run 40 ms.
        {50.0, {{0, 30.0, true, 0.0}, {1, 40.0, false, 10.0}, {2, 5.0, true, 40.0}}},
        // Piece 2 was 2 ms into its 5.
        {42.0, {{0, 30.0, true, 0.0}, {1, 32.0, false, 10.0}, {2, 2.0, false, 40.0}}},
        {20.0, {{0, 20.0, false, 0.0}, {1, 10.0, false, 10.0}}},
        {0.0, {}},
        {500.0, probed},
    };
    for (const Case& c : cases) EXPECT_TRUE(same_pieces(probed_by(probed, c.at_ms), c.by)) << c.at_ms;
}

// Four pieces forecast at 10 ms each, on two workers.
const std::vector<double> four_forecasts = {10.0, 10.0, 10.0, 10.0};

TEST(ScheduledTimeTest, StretchesThePiecesStoppedWhileTheyRan) {
    const PieceTimes times = piece_times(four_forecasts, std::vector<ProbedPiece>{{0, 30.0, false}, {1, 4.0, true}}, 2,
                                         StoppedRule::next_save);
    ASSERT_EQ(times.stopped.size(), 1U);
    EXPECT_EQ(times.stopped[0].piece, 0);
    // The rule picks which of the kernels' figures the stopped piece runs on by.
    const std::vector<ProbedPiece> told = {{0, 30.0, false, 0.0, 0.25, 0.75}};
    EXPECT_FLOAT_EQ(piece_times(four_forecasts, told, 2, StoppedRule::next_save).stopped.at(0).left, 0.25F);
    EXPECT_FLOAT_EQ(piece_times(four_forecasts, told, 2, StoppedRule::as_long_again).stopped.at(0).left, 0.75F);
    struct Case {
        double stretch, ms;
    };
    // Piece 0 on one worker, pieces 1 (4 ms, as probed), 2 and 3 on the other; a stretch
    // that leaves piece 0 below its forecast leaves the forecast, and piece 3 then goes
    // after it.
    for (const Case c : {Case{2.0, 60.0}, Case{1.0, 30.0}, Case{0.2, 20.0}})
        EXPECT_DOUBLE_EQ(scheduled_ms(times, c.stretch), c.ms) << c.stretch;
    // What picture_ms does: the usual stretch.
    EXPECT_DOUBLE_EQ(scheduled_ms(times, usual_stretch), 60.0);
}

TEST(LongestStoppedTest, TheTimeAllWillHaveEndedWithEvenOdds) {
    using Stopped = PieceTimes::Stopped;
    struct Case {
        const char* what;
        std::vector<Stopped> stopped;
        double most_ms;
        double ms;
    };
    const Case cases[] = {
        {"one piece: twice its time", {{0, 50.0F}}, 0.0, 100.0},
        // 1 - 12.5 / (t - 37.5) = 1/2.
        {"one piece with a quarter left", {{0, 50.0F, 0.25F}}, 0.0, 62.5},
        // (1 - 50 / t)^2 = 1/2.
        {"two pieces", {{0, 50.0F}, {3, 50.0F}}, 0.0, 50.0 / (1.0 - std::sqrt(0.5))},
        {"bounded", {{0, 50.0F}, {3, 50.0F}}, 120.0, 120.0},
        // A piece just begun hardly changes the odds.
        {"one just begun", {{0, 50.0F}, {1, 0.0F}}, 0.0, 100.0},
        {"none", {}, 0.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(longest_stopped_ms(c.stopped, c.most_ms), c.ms, 1e-6 * (1.0 + c.ms)) << c.what;
    // Fifteen pieces that had run 83 ms: the longest of them about 22 times that.
    const std::vector<Stopped> fifteen(15, Stopped{0, 83.0F});
    EXPECT_NEAR(longest_stopped_ms(fifteen, 0.0), 83.0 / (1.0 - std::pow(2.0, -1.0 / 15)), 1e-3);
}

TEST(ScheduledTimeTest, TheStoppedPieceThatRanLongestTakesAtLeastWhatIsGiven) {
    const PieceTimes times =
        piece_times(four_forecasts, std::vector<ProbedPiece>{{0, 30.0, false}, {2, 40.0, false}, {1, 4.0, true}}, 2,
                    StoppedRule::as_long_again);
    // Piece 2 (40 ms so far) takes 500 ms, after piece 1 on the second worker; piece 0
    // twice its 30.
    EXPECT_DOUBLE_EQ(scheduled_ms(times, 2.0, 500.0), 4.0 + 500.0);
    // Less than its stretch changes nothing: 60 + 10 on one worker, 4 + 80 on the other.
    EXPECT_DOUBLE_EQ(scheduled_ms(times, 2.0, 50.0), 84.0);
}

// A probe of a second: piece 0 takes 400 ms on one worker, pieces 1 to 3 take 10 ms each
// one after the other on the other worker, so the picture takes 400 ms.
const std::vector<ProbedPiece> second_probe = {
    {0, 400.0, true, 0.0}, {1, 10.0, true, 0.0}, {2, 10.0, true, 10.0}, {3, 10.0, true, 20.0}};

TEST(DurationsTest, AreWhatThePiecesRunningThenTookInTheEnd) {
    struct Case {
        const char* what;
        std::vector<ProbedPiece> probed;
        double at_ms;
        std::vector<double> durations;
    };
    const Case cases[] = {
        // At 50 ms only piece 0 runs: it took 400 ms.
        {"one piece running", second_probe, 50.0, {400.0}},
        {"two pieces running", second_probe, 5.0, {400.0, 10.0}},
        // Still running at the end of the probe: twice its 1000 ms (its forecast is less).
        {"running to the end", {{0, 1000.0, false, 0.0}, {1, 10.0, true, 0.0}}, 100.0, {2000.0}},
        // Nothing ran any more at 500 ms, and a probe knows nothing beyond its end.
        {"none running", second_probe, 500.0, {}},
        {"after the probe", second_probe, 1000.0, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> durations = durations_at(four_forecasts, c.probed, 1000.0, c.at_ms);
        ASSERT_EQ(durations.size(), c.durations.size()) << c.what;
        for (std::size_t i = 0; i < durations.size(); ++i) EXPECT_DOUBLE_EQ(durations[i], c.durations[i]) << c.what;
    }
}

TEST(FrameEstimatesTest, StretchesTheShortProbesByWhatTheLongestFound) {
    // Frames probed 50 ms, stopped while piece 0 ran, the rest done.
    const std::vector<ProbedPiece> short_probe = {
        {0, 50.0, false, 0.0}, {1, 10.0, true, 0.0}, {2, 10.0, true, 10.0}, {3, 10.0, true, 20.0}};
    // One probed to its end within the hold: nothing to stretch.
    const std::vector<ProbedPiece> whole_probe = {
        {0, 20.0, true, 0.0}, {1, 10.0, true, 0.0}, {2, 10.0, true, 10.0}, {3, 10.0, true, 20.0}};
    // A long probe that learns nothing of 50 ms: every piece was done by then.
    const std::vector<ProbedPiece> quick_probe = whole_probe;
    const std::vector<ProbedPiece> soon_probe = {
        {0, 60.0, true, 0.0}, {1, 10.0, true, 0.0}, {2, 10.0, true, 10.0}, {3, 10.0, true, 20.0}};
    // Pieces 0 and 1 stopped at 50 ms, 2 and 3 not begun.
    const std::vector<ProbedPiece> two_running = {{0, 50.0, false, 0.0}, {1, 50.0, false, 0.0}};
    // Piece 0's slowest pixel close to its next save.
    const std::vector<ProbedPiece> save_near = {
        {0, 50.0, false, 0.0, 0.1, 1.0}, {1, 10.0, true, 0.0}, {2, 10.0, true, 10.0}, {3, 10.0, true, 20.0}};

    struct Frame {
        const std::vector<ProbedPiece>* probed;
        double probe_ms;
        double cap = 1000.0;
        double cap_ms = 0.0;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        double total_ms;  // over the factor 2
    };
    const Case cases[] = {
        // Piece 0 of the short ones takes what the second's took, 400 ms each.
        {"the last held longest", {{&short_probe, 50.0}, {&short_probe, 50.0}, {&second_probe, 1000.0}}, 1200.0 / 2},
        {"in any order", {{&second_probe, 1000.0}, {&short_probe, 50.0}}, 800.0 / 2},
        {"a frame done in its hold", {{&whole_probe, 50.0}, {&second_probe, 1000.0}}, 430.0 / 2},
        // Half the cap: half the long probe's 400 ms; never below the usual doubling.
        {"a lower cap", {{&short_probe, 50.0, 500.0}, {&second_probe, 1000.0}}, 600.0 / 2},
        {"a far lower cap", {{&short_probe, 50.0, 10.0}, {&second_probe, 1000.0}}, 500.0 / 2},
        // Piece 0 of the long probe ended at 60 ms: still the usual doubling of 50.
        {"a quicker frame", {{&short_probe, 50.0}, {&soon_probe, 1000.0}}, 160.0 / 2},
        // Without a longer probe, or one that learned nothing, the usual doubling: 100 ms.
        {"all held alike", {{&short_probe, 50.0}, {&short_probe, 50.0}}, 200.0 / 2},
        // The frames' stopped pieces add up: each as long again, not to its next save.
        {"as long again", {{&save_near, 50.0}, {&save_near, 50.0}}, 200.0 / 2},
        {"nothing learned", {{&short_probe, 50.0}, {&quick_probe, 1000.0}}, 130.0 / 2},
        // Two pieces left running: the first of them as long as both take with even odds
        // (the other doubled, then pieces 2 and 3 after it), at most a pixel's time to the cap.
        {"two left running", {{&two_running, 50.0}, {&quick_probe, 1000.0}}, (50.0 / (1.0 - std::sqrt(0.5)) + 30.0) / 2},
        {"bounded by the cap", {{&two_running, 50.0, 1000.0, 150.0}, {&quick_probe, 1000.0}}, (150.0 + 30.0) / 2},
        {"none", {}, 0.0},
    };
    for (const Case& c : cases) {
        FrameEstimates frames;
        for (const Frame& f : c.frames) ASSERT_TRUE(frames.add(four_forecasts, *f.probed, f.probe_ms, 2, 2.0, f.cap, f.cap_ms));
        EXPECT_EQ(frames.empty(), c.frames.empty()) << c.what;
        EXPECT_NEAR(frames.total_ms(), c.total_ms, 1e-6 * c.total_ms) << c.what;
        frames.clear();
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(frames.total_ms(), 0.0);
    }
}

// Of the pieces a short probe left running, the one that had run longest is stretched as
// the slowest of the long probe, the next as the next: a frame with one slow piece tells
// of one slow piece in the others, which counts once their pieces share the workers.
TEST(FrameEstimatesTest, TheShortProbesTakeTheLongOnesStretchesInRank) {
    // Pieces 0 and 1 stopped at 50 ms, 2 and 3 not begun.
    const std::vector<ProbedPiece> two_running = {{0, 50.0, false, 0.0}, {1, 50.0, false, 0.0}};
    // Of the two pieces running at 50 ms, one took 400 ms, the other 100: 8 and 2 times
    // their time then.
    const std::vector<ProbedPiece> one_slow = {
        {0, 400.0, true, 0.0}, {1, 100.0, true, 0.0}, {2, 10.0, true, 100.0}, {3, 10.0, true, 110.0}};
    FrameEstimates frames;
    ASSERT_TRUE(frames.add(four_forecasts, two_running, 50.0, 2, 2.0, 1000.0, 0.0));
    ASSERT_TRUE(frames.add(four_forecasts, one_slow, 1000.0, 2, 2.0, 1000.0, 0.0));
    // One after the other: 400 ms each (the first's 400 beside 100 + 10 + 10), over 2.
    EXPECT_DOUBLE_EQ(frames.total_ms(), 400.0);
    // Both at once on two workers, over 2: the first frame's 200 on one, its 50, 5 and 5
    // on the other, where the second's 200 follows from 60 to 260 while its 50, 5 and 5
    // follow the first's 200. Two pieces of 400 in the first would make it 400.
    EXPECT_DOUBLE_EQ(frames.total_ms(2), 260.0);
}

// The last frame's hold probes on the pieces the short holds left: of every frame those
// stopped past their forecast, longest run first, then the others unfinished, in turn
// from the frame's probe order and by forecast, the first of every frame before the
// second of any.
TEST(FrameEstimatesTest, ProbesOnTheStoppedPiecesFirstThenTheUnfinished) {
    // Pieces 0 and 1 stopped past their forecast, 1 longer; 2 done; 3 not begun.
    const std::vector<ProbedPiece> first = {{0, 30.0, false, 0.0}, {1, 50.0, false, 0.0}, {2, 10.0, true, 0.0}};
    // Piece 3 stopped past its forecast; piece 2 stopped within it; 1 and 0 not begun.
    const std::vector<ProbedPiece> second = {{3, 20.0, false, 0.0}, {2, 5.0, false, 10.0}};
    FrameEstimates frames;
    ASSERT_TRUE(frames.add(four_forecasts, first, 50.0, 2, 1.0, 1000.0, 0.0, std::vector<int>{2, 0, 1, 3}));
    ASSERT_TRUE(frames.add(four_forecasts, second, 50.0, 2, 1.0, 1000.0, 0.0, std::vector<int>{3, 2, 1, 0}));
    using Pieces = std::vector<std::pair<std::size_t, int>>;
    EXPECT_EQ(frames.to_probe_again(64), (Pieces{{0, 1}, {1, 3}, {0, 0}, {1, 2}, {0, 3}, {1, 1}, {1, 0}}));
    // Of at most one frame: the first.
    EXPECT_EQ(frames.to_probe_again(1), (Pieces{{0, 1}, {0, 0}, {0, 3}}));
    EXPECT_TRUE(frames.to_probe_again(0).empty());
    // Without the order only the stopped ones are known.
    FrameEstimates unordered;
    ASSERT_TRUE(unordered.add(four_forecasts, first, 50.0, 2, 1.0, 1000.0, 0.0));
    EXPECT_EQ(unordered.to_probe_again(64), (Pieces{{0, 1}, {0, 0}}));
    // Nothing probed: the longest forecast, the first in order, the next longest, the
    // next in order, and so on, each piece once.
    FrameEstimates forecast_first;
    ASSERT_TRUE(forecast_first.add(std::vector<double>{10.0, 10.0, 50.0, 30.0, 10.0}, {}, 50.0, 2, 1.0, 1000.0, 0.0,
                                   std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(forecast_first.to_probe_again(64), (Pieces{{0, 2}, {0, 0}, {0, 3}, {0, 1}, {0, 4}}));
}

// What the last hold found of an earlier frame's pieces replaces what its short hold told:
// a piece done takes its time; one still running takes what it ran, stretched as the last
// frame's are (the frame now counts as probed as long as the last).
TEST(FrameEstimatesTest, TheFramesTakeWhatTheLastHoldFoundOfTheirPieces) {
    // Piece 0 stopped at 50 ms, 1 and 2 done at 10 ms each, 3 not begun.
    const std::vector<ProbedPiece> short_probe = {{0, 50.0, false, 0.0}, {1, 10.0, true, 0.0}, {2, 10.0, true, 10.0}};
    // The last frame, done: 20, 10, 10 and 10 ms, 30 on two workers.
    const std::vector<ProbedPiece> whole_probe = {
        {0, 20.0, true, 0.0}, {1, 10.0, true, 0.0}, {2, 10.0, true, 10.0}, {3, 10.0, true, 20.0}};
    struct Case {
        const char* what;
        std::vector<ProbedPiece> again;
        double total_ms;  // of both frames, one after the other
    };
    const Case cases[] = {
        // Piece 0 alone stretched twice: 100 ms beside 10, 10 and 10.
        {"nothing probed on", {}, 100.0 + 30.0},
        {"piece 0 done at 400 ms", {{0, 400.0, true, 0.0}}, 400.0 + 30.0},
        {"piece 0 still running at 700 ms", {{0, 700.0, false, 0.0}}, 1400.0 + 30.0},
        // Begun again and stopped sooner than before: it keeps the 50 ms it had run.
        {"piece 0 stopped at 30 ms", {{0, 30.0, false, 0.0}}, 100.0 + 30.0},
        // Piece 3 on the second worker after 1 and 2: 20 + 140.
        {"piece 3 done at 140 ms", {{3, 140.0, true, 0.0}}, 160.0 + 30.0},
        // Running past its forecast: 600 ms after 20.
        {"piece 3 still running at 300 ms", {{3, 300.0, false, 0.0}}, 620.0 + 30.0},
        // Within its forecast: it keeps the forecast of 10 ms.
        {"piece 3 stopped at 5 ms", {{3, 5.0, false, 0.0}}, 100.0 + 30.0},
        {"piece 0 done at 20 ms, piece 3 stopped at 5 ms", {{0, 20.0, true, 0.0}, {3, 5.0, false, 0.0}}, 30.0 + 30.0},
        // Within its forecast, every pixel in the lanes and its slowest pixel's next save a
        // fifth of its time away: 6 ms, after piece 0 on the first worker.
        {"piece 3 stopped at 5 ms by a save", {{0, 20.0, true, 0.0}, {3, 5.0, false, 0.0, 0.2, 1.0}}, 26.0 + 30.0},
        // That save would come after the forecast: the forecast stays.
        {"piece 3 stopped at 9 ms, its save late", {{0, 20.0, true, 0.0}, {3, 9.0, false, 0.0, 0.5, 1.0}}, 30.0 + 30.0},
    };
    for (const Case& c : cases) {
        FrameEstimates frames;
        ASSERT_TRUE(frames.add(four_forecasts, short_probe, 50.0, 2, 1.0, 1000.0, 0.0, std::vector<int>{0, 1, 2, 3}));
        frames.probed_again(0, c.again, 1000.0);
        frames.probed_again(5, c.again, 1000.0);  // no such frame: nothing
        ASSERT_TRUE(frames.add(four_forecasts, whole_probe, 1000.0, 2, 1.0, 1000.0, 0.0));
        EXPECT_DOUBLE_EQ(frames.total_ms(), c.total_ms) << c.what;
    }
}

// Start! computes the frames ahead of the drawing, the first three at once: the workers
// go on to the next frame as they run out of pieces, and a later frame begins only once
// the frame three before it is done.
TEST(FrameEstimatesTest, TheRunOverlapsTheFramesComputedAhead) {
    // 20, 10, 10 and 10 ms: 30 ms on two workers.
    const std::vector<ProbedPiece> whole_probe = {
        {0, 20.0, true, 0.0}, {1, 10.0, true, 0.0}, {2, 10.0, true, 10.0}, {3, 10.0, true, 20.0}};
    struct Case {
        int ahead_workers;
        int frames;
        double ms;
    };
    const Case cases[] = {
        {0, 3, 90.0},  // one after the other
        {8, 1, 20.0},  // every piece on a worker of its own
        // On two workers the frames take the workers as they come free: the first ends at
        // 30 ms, the second and third (begun with it) at 50 and 80, the fourth (begun once
        // the first is done) at 100.
        {2, 4, 100.0},
        // With workers to spare the first three all end at 20 ms (on 12 workers); the
        // fourth to sixth wait for them and end at 40.
        {12, 6, 40.0},
        // On eight workers the first three share them: 20 ms of the first frame's piece,
        // the other pieces fitting beside it, so all three end at 20 or 30 ms.
        {8, 3, 30.0},
    };
    for (const Case& c : cases) {
        FrameEstimates frames;
        for (int k = 0; k < c.frames; ++k) ASSERT_TRUE(frames.add(four_forecasts, whole_probe, 50.0, 2, 1.0, 1.0, 0.0));
        EXPECT_DOUBLE_EQ(frames.total_ms(c.ahead_workers), c.ms) << c.ahead_workers << " " << c.frames;
    }
}

}  // namespace
}  // namespace vx::testing
