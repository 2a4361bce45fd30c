#include "engine/picture_probe.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace vx::engine {

namespace {

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PictureProbe::~PictureProbe() { stop(); }

bool PictureProbe::start(WorkerPool& pool, const PictureFormula& formula, const std::array<PassPlan, 4>& passes,
                         const std::vector<PicturePiece>& pieces, const std::vector<int>& order) {
    stop();
    if (order.empty() || pool.threads() == 0) return false;
    formula_ = formula;
    passes_ = passes;
    pieces_ = pieces;
    order_ = order;
    std::size_t need = 1;
    for (int k : order_) {
        const PicturePiece& piece = pieces_[static_cast<std::size_t>(k)];
        need = std::max(need, static_cast<std::size_t>(piece.rows) * passes_[static_cast<std::size_t>(piece.pass)].columns.size());
    }
    counts_.resize(static_cast<std::size_t>(pool.threads()) + 1);
    for (JobBuffer<std::uint32_t>& counts : counts_)
        if (!counts.reserve(need)) return false;
    slots_.reset(new (std::nothrow) Slot[order_.size()]);
    if (!slots_) return false;
    stop_.store(false);
    next_.store(0);
    done_.store(0);
    pool_ = &pool;
    started_ns_ = now_ns();
    ran_ms_ = 0.0;
    pool.start(*this);
    return true;
}

std::vector<ProbedPiece> PictureProbe::stop() {
    std::vector<ProbedPiece> probed;
    if (pool_ == nullptr) return probed;
    stop_.store(true);
    pool_->finish(*this);
    pool_ = nullptr;
    const std::int64_t now = now_ns();
    ran_ms_ = static_cast<double>(now - started_ns_) * 1e-6;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const std::int64_t began = slots_[i].began_ns.load();
        if (began == 0) continue;
        const std::int64_t took = slots_[i].took_ns.load();
        probed.push_back({order_[i], static_cast<double>(took >= 0 ? took : now - began) * 1e-6, took >= 0,
                          static_cast<double>(std::max<std::int64_t>(0, began - started_ns_)) * 1e-6,
                          slots_[i].left_to_save.load(), slots_[i].left_again.load()});
    }
    return probed;
}

void PictureProbe::work(int worker) {
    std::uint32_t* counts = counts_[static_cast<std::size_t>(worker)].data();
    while (!stop_.load(std::memory_order_relaxed)) {
        const int i = next_.fetch_add(1);
        if (i >= static_cast<int>(order_.size())) return;
        const PicturePiece& piece = pieces_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])];
        const PassPlan& pass = passes_[static_cast<std::size_t>(piece.pass)];
        Slot& slot = slots_[static_cast<std::size_t>(i)];
        const std::int64_t began = now_ns();
        slot.began_ns.store(began);
        // The same call as the picture's own for this piece.
        StepsLeft left;
        if (count_rows(formula_.fractaltype, pass.columns.data(), static_cast<int>(pass.columns.size()),
                       pass.rows.data() + piece.row, piece.rows, formula_.iter, formula_.g, counts, &stop_, nullptr,
                       &left)) {
            slot.took_ns.store(std::max<std::int64_t>(0, now_ns() - began));
            done_.fetch_add(1);
        } else {
            slot.left_to_save.store(left.to_save);
            slot.left_again.store(left.again);
        }
    }
}

}  // namespace vx::engine
