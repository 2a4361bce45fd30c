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

// The last frame of a preview run probes on the pieces of earlier frames: one probe over
// several pictures, each piece computed as its own picture's and told of with them.
TEST(PictureProbeTest, ProbesPiecesOfSeveralPicturesAndTellsOfEachApart) {
    WorkerPool pool(4);
    const Neck neck;
    // A picture of the whole set cut into other pieces, for two workers.
    ProbedPicture whole{{mandel, 50.0, 1.0}, plan_passes(-0.5, 0.0, 3.0, 2.2, 199, 99), picture_pieces(200, 100, 2)};
    ASSERT_NE(whole.pieces.size(), neck.pieces.size());
    const std::vector<ProbeTask> tasks = {{0, 3}, {1, 0}, {0, 1}, {1, 5}, {1, 2}};
    PictureProbe probe;
    ASSERT_TRUE(probe.start(pool, {{{mandel, 50.0, 1.0}, neck.passes, neck.pieces}, std::move(whole)}, tasks));
    pool.finish();
    EXPECT_TRUE(probe.finished());
    const std::vector<std::vector<ProbedPiece>> probed = probe.stop_all();
    ASSERT_EQ(probed.size(), 2U);
    const auto pieces_of = [](const std::vector<ProbedPiece>& list) {
        std::vector<int> pieces;
        for (const ProbedPiece& p : list) {
            EXPECT_TRUE(p.done);
            pieces.push_back(p.piece);
        }
        return pieces;
    };
    EXPECT_EQ(pieces_of(probed[0]), (std::vector<int>{3, 1}));
    EXPECT_EQ(pieces_of(probed[1]), (std::vector<int>{0, 5, 2}));
    // A probe of one picture is the first of them.
    ASSERT_TRUE(probe.start(pool, {mandel, 50.0, 1.0}, neck.passes, neck.pieces, {2, 0}));
    pool.finish();
    EXPECT_EQ(pieces_of(probe.stop()), (std::vector<int>{2, 0}));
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
