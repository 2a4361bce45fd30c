// Some pieces of a picture computed ahead on the worker pool, only to time them: the
// preview's estimate computes the pieces around its slowest dots while the preview is
// held on the screen, and stops the moment the hold ends. The last frame of an
// animation's preview run also computes again, after its own, the pieces the earlier
// frames' short holds left running: the probe then runs over several pictures.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/render_estimate.h"
#include "engine/row_pool.h"

namespace vx::engine {

// A picture some pieces of which a probe computes.
struct ProbedPicture {
    PictureFormula formula;
    std::array<PassPlan, 4> passes;
    std::vector<PicturePiece> pieces;
};

// A piece to compute: `piece` of the probe's picture `picture`.
struct ProbeTask {
    int picture = 0;
    int piece = 0;
};

// For tests: while held, no probe begins a further piece, so one that has pieces left
// stays busy, whatever the machine's speed, until it is released or stopped.
void hold_probe_pieces(bool held);

class PictureProbe final : public PoolJob {
public:
    PictureProbe() = default;
    ~PictureProbe() override;
    PictureProbe(const PictureProbe&) = delete;
    PictureProbe& operator=(const PictureProbe&) = delete;

    // Starts computing the pieces `order` names, in that order, of the picture `passes`
    // plan, cut as `pieces`, with the fast kernels. False (nothing runs) when the memory
    // for it cannot be had, the pool has no workers or there is nothing to compute.
    bool start(WorkerPool& pool, const PictureFormula& formula, const std::array<PassPlan, 4>& passes,
               const std::vector<PicturePiece>& pieces, const std::vector<int>& order);
    // The same over several pictures: the pieces `tasks` name, in that order.
    bool start(WorkerPool& pool, std::vector<ProbedPicture> pictures, std::vector<ProbeTask> tasks);
    // Stops at once, the pieces in the kernels abandoned where they are; what every piece
    // begun of the first picture took, or had taken when it was stopped. Nothing when
    // none was started.
    std::vector<ProbedPiece> stop();
    // The same for every picture, one list each (`began_ms` from the probe's start).
    std::vector<std::vector<ProbedPiece>> stop_all();
    // How long the last probe ran before it was stopped, in milliseconds.
    double ran_ms() const { return ran_ms_; }
    bool running() const { return pool_ != nullptr; }
    // True once every piece of a running probe is done: the picture has been computed.
    bool finished() const { return running() && done_.load() == static_cast<int>(tasks_.size()); }

    void work(int worker) override;

private:
    struct alignas(64) Slot {
        std::atomic<std::int64_t> began_ns{0};  // 0: not begun
        std::atomic<std::int64_t> took_ns{-1};  // -1: not done
        std::atomic<double> left_to_save{1.0};  // stopped: what the kernels said of it
        std::atomic<double> left_again{1.0};
    };

    WorkerPool* pool_ = nullptr;
    std::vector<ProbedPicture> pictures_;
    std::vector<ProbeTask> tasks_;
    std::vector<JobBuffer<std::uint32_t>> counts_;  // one per worker, the caller's first
    std::unique_ptr<Slot[]> slots_;
    std::atomic<bool> stop_{false};
    std::int64_t started_ns_ = 0;
    double ran_ms_ = 0.0;
    alignas(64) std::atomic<int> next_{0};
    alignas(64) std::atomic<int> done_{0};
};

}  // namespace vx::engine
