#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "engine/formulas.h"
#include "engine/passes.h"
#include "engine/picture_probe.h"
#include "engine/render_estimate.h"
#include "engine/row_pool.h"

namespace vx::testing {
namespace {

using namespace vx::engine;

// A 320 by 200 picture of the set's neck, cut for four workers.
struct Neck {
    std::array<PassPlan, 4> passes = plan_passes(-0.7501, 0.0003, 5.4 / 30, 4.0 / 30, 319, 199);
    std::vector<PicturePiece> pieces = picture_pieces(320, 200, 4);
    std::vector<int> backwards = [&] {
        std::vector<int> order(pieces.size());
        std::iota(order.rbegin(), order.rend(), 0);
        return order;
    }();
};

TEST(PictureProbeTest, ComputesThePiecesInTheOrderGivenAndTellsWhatEachTook) {
    WorkerPool pool(4);
    const Neck neck;
    PictureProbe probe;
    ASSERT_TRUE(probe.start(pool, {mandel, 50.0, 1.0}, neck.passes, neck.pieces, neck.backwards));
    EXPECT_TRUE(probe.running());
    pool.finish();  // every piece computed
    EXPECT_TRUE(probe.finished());
    const std::vector<ProbedPiece> probed = probe.stop();
    ASSERT_EQ(probed.size(), neck.pieces.size());
    // Every piece began and ended within the probe's time.
    const double ran = probe.ran_ms();
    EXPECT_GT(ran, 0.0);
    for (std::size_t i = 0; i < probed.size(); ++i) {
        EXPECT_EQ(probed[i].piece, neck.backwards[i]);
        EXPECT_TRUE(probed[i].done);
        EXPECT_GE(probed[i].ms, 0.0);
        EXPECT_GE(probed[i].began_ms, 0.0);
        EXPECT_LE(probed[i].began_ms + probed[i].ms, ran + 1e-6);
    }
    EXPECT_FALSE(probe.running());
    EXPECT_TRUE(probe.stop().empty());
}

TEST(PictureProbeTest, StopsAtOnceAndTellsWhatTheBegunPiecesHadTaken) {
    WorkerPool pool(4);
    const Neck neck;
    PictureProbe probe;
    // Pixels by the edge of the neck take billions of steps at this cap.
    ASSERT_TRUE(probe.start(pool, {mandel, 4e9, 1.0}, neck.passes, neck.pieces, neck.backwards));
    EXPECT_TRUE(pool.running());
    EXPECT_FALSE(probe.finished());
    const std::vector<ProbedPiece> probed = probe.stop();
    EXPECT_FALSE(pool.running());
    EXPECT_FALSE(probe.running());
    std::set<int> seen;
    for (const ProbedPiece& p : probed) {
        EXPECT_TRUE(seen.insert(p.piece).second) << p.piece;
        EXPECT_LE(p.began_ms + p.ms, probe.ran_ms() + 1e-6);
        EXPECT_NE(std::find(neck.backwards.begin(), neck.backwards.end(), p.piece), neck.backwards.end());
        EXPECT_GE(p.ms, 0.0);
    }
    EXPECT_LT(probed.size(), neck.pieces.size());
}

TEST(PictureProbeTest, NothingStartsWithoutPiecesOrWorkers) {
    const Neck neck;
    PictureProbe probe;
    WorkerPool pool(2);
    EXPECT_FALSE(probe.start(pool, {mandel, 50.0, 1.0}, neck.passes, neck.pieces, {}));
    WorkerPool none(WorkerPool::caller_only);
    EXPECT_FALSE(probe.start(none, {mandel, 50.0, 1.0}, neck.passes, neck.pieces, neck.backwards));
    EXPECT_FALSE(probe.running());
    EXPECT_FALSE(pool.running());
    EXPECT_TRUE(probe.stop().empty());
}

}  // namespace
}  // namespace vx::testing
