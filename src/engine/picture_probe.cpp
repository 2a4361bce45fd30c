/*
 * Times chosen pieces of one or more pictures on a worker pool and throws the computed counts
 * away. start() copies in the pictures and tasks, sizes one buffer per worker and hands itself to
 * the pool; work() then runs on the workers, which draw tasks from a shared counter and write
 * times into one slot per task. stop_all() raises the stop flag, finishes with the pool and turns
 * the slots into one list per picture. The slots are read only after that finish.
 */
#include "engine/picture_probe.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <utility>

namespace vx::engine {

namespace {

// For tests: a gate before every piece of every probe.
std::atomic<bool> pieces_held{false};
std::mutex hold_mutex;
std::condition_variable hold_released;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void hold_probe_pieces(bool held) {
    {
        // Changed under the mutex, so a worker between its test and its sleep cannot miss the
        // release.
        std::lock_guard lock(hold_mutex);
        pieces_held.store(held);
    }
    hold_released.notify_all();
}

PictureProbe::~PictureProbe() { stop(); }

bool PictureProbe::start(WorkerPool& pool, const PictureFormula& formula, const std::array<PassPlan, 4>& passes,
                         const std::vector<PicturePiece>& pieces, const std::vector<int>& order) {
    std::vector<ProbeTask> tasks;
    tasks.reserve(order.size());
    for (int k : order) tasks.push_back({0, k});
    return start(pool, {{formula, passes, pieces}}, std::move(tasks));
}

bool PictureProbe::start(WorkerPool& pool, std::vector<ProbedPicture> pictures, std::vector<ProbeTask> tasks) {
    // A probe still running reads the lists replaced below, so it is ended first; its times are
    // dropped.
    stop();
    if (tasks.empty() || pool.threads() == 0) return false;
    pictures_ = std::move(pictures);
    tasks_ = std::move(tasks);
    std::size_t need = 1;
    for (const ProbeTask& t : tasks_) {
        const ProbedPicture& picture = pictures_[static_cast<std::size_t>(t.picture)];
        const PicturePiece& piece = picture.pieces[static_cast<std::size_t>(t.piece)];
        // Any worker may draw any task, so every buffer must fit the largest piece: 4 rows of 320
        // columns need 1280 counts.
        need = std::max(need, static_cast<std::size_t>(piece.rows) *
                                  picture.passes[static_cast<std::size_t>(piece.pass)].columns.size());
    }
    counts_.resize(static_cast<std::size_t>(pool.threads()) + 1);
    for (JobBuffer<std::uint32_t>& counts : counts_)
        if (!counts.reserve(need)) return false;
    slots_.reset(new (std::nothrow) Slot[tasks_.size()]);
    if (!slots_) return false;
    stop_.store(false);
    next_.store(0);
    done_.store(0);
    // Set only once all memory is had: after a failed start running() is false and stop() returns
    // nothing.
    pool_ = &pool;
    started_ns_ = now_ns();
    ran_ms_ = 0.0;
    pool.start(*this);
    return true;
}

std::vector<ProbedPiece> PictureProbe::stop() {
    std::vector<std::vector<ProbedPiece>> all = stop_all();
    return all.empty() ? std::vector<ProbedPiece>{} : std::move(all.front());
}

std::vector<std::vector<ProbedPiece>> PictureProbe::stop_all() {
    std::vector<std::vector<ProbedPiece>> probed;
    if (pool_ == nullptr) return probed;
    stop_.store(true);
    if (pieces_held.load()) {
        std::lock_guard lock(hold_mutex);
        // Wakes workers waiting at the gate; the hold stays on, but their wait also ends on stop_.
        hold_released.notify_all();
    }
    pool_->finish(*this);
    pool_ = nullptr;
    const std::int64_t now = now_ns();
    ran_ms_ = static_cast<double>(now - started_ns_) * 1e-6;
    probed.resize(pictures_.size());
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        const std::int64_t began = slots_[i].began_ns.load();
        if (began == 0) continue;
        const std::int64_t took = slots_[i].took_ns.load();
        // An unfinished piece is charged up to now: begun 5 ms into the probe and stopped at 12
        // ms, it gives 7 ms, not done.
        probed[static_cast<std::size_t>(tasks_[i].picture)].push_back(
            {tasks_[i].piece, static_cast<double>(took >= 0 ? took : now - began) * 1e-6, took >= 0,
             static_cast<double>(std::max<std::int64_t>(0, began - started_ns_)) * 1e-6, slots_[i].left_to_save.load(),
             slots_[i].left_again.load()});
    }
    return probed;
}

void PictureProbe::work(int worker) {
    std::uint32_t* counts = counts_[static_cast<std::size_t>(worker)].data();
    while (!stop_.load(std::memory_order_relaxed)) {
        if (pieces_held.load(std::memory_order_relaxed)) {
            std::unique_lock lock(hold_mutex);
            hold_released.wait(lock, [this] { return !pieces_held.load() || stop_.load(); });
            // Back to the loop's head, since the wait may have ended by a stop.
            continue;
        }
        // Hands each task out once, in list order; the counter runs past the end as workers find
        // nothing left.
        const int i = next_.fetch_add(1);
        if (i >= static_cast<int>(tasks_.size())) return;
        const ProbeTask& task = tasks_[static_cast<std::size_t>(i)];
        const ProbedPicture& picture = pictures_[static_cast<std::size_t>(task.picture)];
        const PicturePiece& piece = picture.pieces[static_cast<std::size_t>(task.piece)];
        const PassPlan& pass = picture.passes[static_cast<std::size_t>(piece.pass)];
        Slot& slot = slots_[static_cast<std::size_t>(i)];
        const std::int64_t began = now_ns();
        // Stored before the kernels run, so that a piece cut short still counts as begun.
        slot.began_ns.store(began);
        // The same call as the picture's own for this piece.
        StepsLeft left;
        const PictureFormula& formula = picture.formula;
        if (count_rows(formula.fractaltype, pass.columns.data(), static_cast<int>(pass.columns.size()),
                       pass.rows.data() + piece.row, piece.rows, formula.iter, formula.g, counts, &stop_, nullptr,
                       &left)) {
            // Never below 0, as a negative time means not done.
            slot.took_ns.store(std::max<std::int64_t>(0, now_ns() - began));
            done_.fetch_add(1);
        } else {
            slot.left_to_save.store(left.to_save);
            slot.left_again.store(left.again);
        }
    }
}

}  // namespace vx::engine
