// The estimate's arithmetic on fixed measurements, and the estimate of pictures and runs
// with its probe held or let finish on a paced timer, so that no verdict hangs on the
// machine's speed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "engine/estimate.h"
#include "engine/formulas.h"
#include "engine/row_pool.h"
#include "support/watched_backend.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using Probed = PieceTime::Probed;

TEST(PictureTimeTest, PiecesTakeWhatTheyTookTwiceWhatTheyRanOrTheirForecast) {
    // Eight pieces of 10 ms by their dots, on four workers unless said.
    const auto pieces = [](std::vector<PieceTime> changed) {
        std::vector<PieceTime> all(8, PieceTime{10.0});
        for (std::size_t k = 0; k < changed.size(); ++k)
            if (changed[k].forecast_ms > 0.0) all[k] = changed[k];
        return all;
    };
    const PieceTime slow_last{10.0, Probed::done, 100.0};
    struct Case {
        const char* what;
        std::vector<PieceTime> pieces;
        int workers;
        double ms;
    };
    const Case cases[] = {
        {"work spread over the workers", pieces({}), 4, 20.0},
        {"one worker", pieces({}), 1, 80.0},
        // Handed out in drawing order, the last goes to a worker with one piece done.
        {"a slow piece", pieces({{}, {}, {}, {}, {}, {}, {}, slow_last}), 4, 110.0},
        {"a slow piece first", pieces({{10.0, Probed::done, 100.0}}), 4, 100.0},
        {"probed pieces take what they took", std::vector<PieceTime>(8, PieceTime{10.0, Probed::done, 1.0}), 4, 2.0},
        {"stopped past its forecast: twice what it ran",
         pieces({{}, {}, {}, {}, {}, {}, {}, {10.0, Probed::stopped, 30.0}}), 4, 70.0},
        {"stopped within its forecast: the forecast",
         pieces({{}, {}, {}, {}, {}, {}, {}, {10.0, Probed::stopped, 3.0}}), 4, 20.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(picture_ms(c.pieces, c.workers), c.ms) << c.what;
}

TEST(RunScheduleTest, FramesAreComputedAheadAsStartComputesThem) {
    const auto frame = [](std::vector<double> forecasts) {
        std::vector<PieceTime> pieces;
        for (double ms : forecasts) pieces.push_back({ms});
        return pieces;
    };
    const std::vector<PieceTime> even = frame(std::vector<double>(8, 10.0));
    const std::vector<PieceTime> slow = frame({100, 10, 10, 10, 10, 10, 10, 10});
    const std::vector<PieceTime> one = frame({100});
    struct Case {
        const char* what;
        std::vector<std::vector<PieceTime>> frames;
        double ms;
    };
    const Case cases[] = {
        {"a picture", {slow}, 100.0},
        {"frames of even work add up", {even, even, even}, 60.0},
        // The second frame's slow piece goes to the worker free first, at 20 ms.
        {"a frame's slow piece and the next frame side by side", {slow, slow}, 120.0},
        {"the fourth frame begins when the first is done", {one, one, one, one}, 200.0},
    };
    for (const Case& c : cases) {
        RunSchedule run(4);
        for (const auto& pieces : c.frames) run.add(pieces, 2.0);
        EXPECT_DOUBLE_EQ(run.ms(), c.ms / 2.0) << c.what;
    }
    // A frame of no known pieces holds every worker.
    RunSchedule run(4);
    run.add(slow, 1.0);
    run.add_whole(5.0);
    run.add(even, 1.0);
    EXPECT_DOUBLE_EQ(run.ms(), 125.0);
}

// Dots of one step each, 8 to a row, 6 rows, spread over a 64 by 48 picture: one pass
// row a piece for four workers, 32 pixels each.
struct Dots {
    std::vector<std::uint32_t> steps = std::vector<std::uint32_t>(48, 1);
    DotSteps sample() const { return {steps, 8, 6}; }
};

TEST(PieceStepsTest, EveryPixelTakesTheStepsOfTheDotNearestToIt) {
    Dots dots;
    const std::vector<PicturePiece> pieces = picture_pieces(64, 48, 4);
    ASSERT_EQ(pieces.size(), 96U);
    for (double steps : piece_steps(dots.sample(), 64, 48, pieces)) EXPECT_DOUBLE_EQ(steps, 32.0);
    // A dot of 1001 steps in dot row 3, column 5 stands for pixel rows 20 ... 27 and
    // columns 36 ... 43: four pixels of each of their pass rows.
    dots.steps[3 * 8 + 5] = 1001;
    const std::vector<double> steps = piece_steps(dots.sample(), 64, 48, pieces);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const int y = pass_origins[pieces[k].pass].row + 2 * pieces[k].row;
        EXPECT_DOUBLE_EQ(steps[k], y >= 20 && y <= 27 ? 32.0 + 4 * 1000.0 : 32.0) << y;
    }
}

TEST(StepTimeTest, TheDotsTimeOverTheStepsOfTheirSlowestWorker) {
    Dots dots;  // pieces of four dot rows: 32 and 16 steps
    EXPECT_DOUBLE_EQ(step_ms(dots.sample(), 48.0, 1, 4), 1.0);
    EXPECT_DOUBLE_EQ(step_ms(dots.sample(), 48.0, 2, 4), 1.5);
    dots.steps[5 * 8] = 85;  // the second piece now 100 steps
    EXPECT_DOUBLE_EQ(step_ms(dots.sample(), 50.0, 2, 4), 0.5);
    EXPECT_DOUBLE_EQ(step_ms({}, 50.0, 2, 4), 0.0);
}

class EstimateTest : public ::testing::Test {
protected:
    WorkerPool pool{4};
    Dots dots;
    // The whole set, 64 by 48, at twice its preview's time.
    const EstimatedPicture picture{{mandel, -0.5, 0.0, 3.0, 2.2, 50.0, 1.0}, 64, 48, 2.0};

    // The dots took `dots_ms`: pieces of 32 and 16 steps on four workers, dots_ms / 32 a
    // step, so that a piece of the picture takes dots_ms.
    PreviewMeasure measure(double dots_ms, bool whole = true) const { return {dots.steps, 8, 6, dots_ms, whole}; }
    // Waits, on the real clock, until the probe has timed every piece.
    static void let_probe_finish(Estimate& estimate) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (estimate.timing() && std::chrono::steady_clock::now() < until) estimate.give_time(5);
        ASSERT_FALSE(estimate.timing());
    }
};

TEST_F(EstimateTest, APictureIsItsDotsStepsAtTheirTimeUntilItsPiecesAreTimed) {
    {
        // Probed nothing: 0.25 ms a step, 96 pieces of 32 steps on four workers.
        HeldProbes held;
        Estimate estimate(pool);
        estimate.add_preview(measure(8.0), picture);
        EXPECT_TRUE(estimate.timing());
        EXPECT_TRUE(pool.running());
        EXPECT_EQ(estimate.preview_ms(), 0.0);  // until the probe ends
        estimate.end_probe();
        EXPECT_FALSE(pool.running());
        EXPECT_DOUBLE_EQ(estimate.preview_ms(), 24 * 8.0 / 2.0);
        estimate.end_probe();  // none runs: nothing more
        EXPECT_DOUBLE_EQ(estimate.preview_ms(), 24 * 8.0 / 2.0);
    }
    // Every piece timed, at a millisecond each.
    PacedTimer timer(1000000);
    Estimate estimate(pool);
    estimate.add_preview(measure(8.0), picture);
    let_probe_finish(estimate);
    estimate.end_probe();
    EXPECT_DOUBLE_EQ(estimate.preview_ms(), 24 * 1.0 / 2.0);
    ASSERT_EQ(estimate.last_pieces().size(), 96U);
    for (const PieceTime& p : estimate.last_pieces()) EXPECT_EQ(p.probed, Probed::done);
}

TEST_F(EstimateTest, ARunsEstimateAddsUpItsFrames) {
    HeldProbes held;
    Estimate run(pool);
    double frames = 0.0;
    for (const double dots_ms : {8.0, 16.0, 4.0}) {
        run.add_preview(measure(dots_ms), picture);  // ends the probe of the frame before
        EXPECT_TRUE(run.timing());
        Estimate alone(pool);
        run.end_probe();
        alone.add_preview(measure(dots_ms), picture);
        alone.end_probe();
        frames += alone.preview_ms();
        EXPECT_DOUBLE_EQ(alone.preview_ms(), 24 * dots_ms / 2.0);
    }
    // A preview stopped early is told by its dots so far, with no probe; dots computed
    // one at a time, with no steps kept, by their own time.
    run.add_preview(measure(8.0, false), picture);
    EXPECT_FALSE(run.timing());
    EXPECT_FALSE(pool.running());
    frames += 24 * 8.0 / 2.0;
    run.add_preview({{}, 0, 0, 3.0, false}, picture);
    frames += 3.0;
    run.end_probe();
    EXPECT_DOUBLE_EQ(run.preview_ms(), frames);
}

}  // namespace
}  // namespace vx::testing
