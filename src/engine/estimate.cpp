/*
 * Forecasts how long full pictures will take from the steps and time of their previews' dots, and
 * refines this by timing real pieces on the worker pool. Estimate::add_preview cuts the picture
 * into pieces, turns dot steps into forecast milliseconds and starts the Probe on the slowest
 * pieces. Estimate::end_probe stops it, sets the measured times beside the forecasts and hands the
 * pieces to RunSchedule, which plays the frames out over the workers. One Probe serves all
 * previews of an Estimate, so it must be stopped before it starts again; add_preview calls
 * end_probe first for that.
 */
#include "engine/estimate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <numeric>

#include "engine/kernels.h"
#include "engine/row_handoff.h"

namespace vx::engine {

namespace {

class SteadyTimer final : public WorkTimer {
public:
    std::int64_t now_ns() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};
SteadyTimer steady_timer;
WorkTimer* timer_in_use = &steady_timer;

// For tests: a gate before every piece of every probe.
std::atomic<bool> pieces_held{false};
std::mutex hold_mutex;
std::condition_variable hold_released;

// Free times of the workers: each new piece goes to the one free first.
double scheduled_end(std::span<const double> lengths, int workers) {
    std::vector<double> free(static_cast<std::size_t>(std::max(1, workers)), 0.0);
    // Lengths 3, 1, 2 on two workers: 3 goes to one, 1 and then 2 to the other, and both end at 3.
    // The result depends on the order of the lengths.
    for (double length : lengths) *std::min_element(free.begin(), free.end()) += length;
    return *std::max_element(free.begin(), free.end());
}

// Counts every second row from the pass's first: of 5 rows, a pass from row 0 has 3 (0, 2, 4) and
// one from row 1 has 2.
int pass_rows(int pass, int height) { return (height - 1 - pass_origins[pass].row) / 2 + 1; }

// The dot (of `count`) nearest to pixel `at` of `last + 1`.
int nearest(int at, int last, int count) {
    // `last` must be at least 1; piece_steps ensures it by refusing sizes below 2. With 80 dots
    // over pixels 0 to 639, pixel 3 gives 0.38 and dot 0, pixel 4 gives 0.501 and dot 1, and pixel
    // 639 gives 80, which the clamp brings back to dot 79.
    return std::clamp(static_cast<int>(std::lround(static_cast<double>(at) * count / last)), 0, count - 1);
}

bool usable(const DotSteps& dots) {
    return dots.columns > 0 && dots.rows > 0 &&
           dots.steps.size() >= static_cast<std::size_t>(dots.columns) * static_cast<std::size_t>(dots.rows);
}

}  // namespace

WorkTimer& work_timer() { return *timer_in_use; }
// An Estimate keeps the timer it was built with, so a change here does not reach existing ones.
// The timer is not owned and must outlive its users.
void use_work_timer(WorkTimer* timer) { timer_in_use = timer != nullptr ? timer : &steady_timer; }

void hold_probe_pieces(bool held) {
    {
        // The flag changes under the mutex that held workers wait with; otherwise a release could
        // fall between a worker's test and its sleep, and the wake-up would be lost.
        std::lock_guard lock(hold_mutex);
        pieces_held.store(held);
    }
    hold_released.notify_all();
}

std::vector<PicturePiece> picture_pieces(int width, int height, int workers) {
    std::vector<PicturePiece> pieces;
    if (width < 2 || height < 2) return pieces;
    int rows = 0;
    for (int p = 0; p < 4; ++p) rows += pass_rows(p, height);
    const int per_piece = chosen_rows_per_piece(rows, workers);
    // A piece never crosses into the next pass, so the last of a pass may be short: 10 rows at 4 a
    // piece give 4, 4 and 2.
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < pass_rows(p, height); r += per_piece)
            pieces.push_back({p, r, std::min(per_piece, pass_rows(p, height) - r)});
    return pieces;
}

std::vector<double> piece_steps(const DotSteps& dots, int width, int height, std::span<const PicturePiece> pieces) {
    // One entry per piece even when nothing can be forecast, so the result can be indexed by
    // piece; the entries are then all 0.
    std::vector<double> steps(pieces.size(), 0.0);
    if (!usable(dots) || width < 2 || height < 2) return steps;
    // A pixel row costs its dot row's steps, each dot counted for the pixels nearest to it.
    std::vector<double> row_steps[2];  // by the pass's first column
    for (int first = 0; first < 2; ++first) {
        std::vector<int> pixels(static_cast<std::size_t>(dots.columns), 0);
        // For width 8 and 2 dot columns, pixels 0, 2, 4, 6 fall to dots 0, 1, 1, 1. Dots of 10 and
        // 20 steps then make a row of 1 * 10 + 3 * 20 = 70.
        for (int x = first; x < width; x += 2) ++pixels[static_cast<std::size_t>(nearest(x, width - 1, dots.columns))];
        for (int j = 0; j < dots.rows; ++j) {
            double sum = 0.0;
            for (int i = 0; i < dots.columns; ++i)
                sum += pixels[static_cast<std::size_t>(i)] *
                       static_cast<double>(
                           dots.steps[static_cast<std::size_t>(j) * static_cast<std::size_t>(dots.columns) +
                                      static_cast<std::size_t>(i)]);
            row_steps[first].push_back(sum);
        }
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const PassOrigin origin = pass_origins[pieces[k].pass];
        for (int r = pieces[k].row; r < pieces[k].row + pieces[k].rows; ++r)
            steps[k] +=
                row_steps[origin.column][static_cast<std::size_t>(nearest(origin.row + 2 * r, height - 1, dots.rows))];
    }
    return steps;
}

double step_ms(const DotSteps& dots, double dots_ms, int workers, int rows_per_piece) {
    if (!usable(dots) || rows_per_piece < 1) return 0.0;
    std::vector<double> pieces;
    for (int j = 0; j < dots.rows; j += rows_per_piece) {
        const auto first = dots.steps.begin() + static_cast<std::ptrdiff_t>(j) * dots.columns;
        const auto last = first + static_cast<std::ptrdiff_t>(std::min(rows_per_piece, dots.rows - j)) * dots.columns;
        pieces.push_back(std::accumulate(first, last, 0.0));
    }
    // The workers ran side by side, so the time is divided by the steps of the busiest one, not by
    // the sum: pieces of 600 and 400 steps on two workers in 6 ms give 0.01 ms a step.
    const double steps = scheduled_end(pieces, workers);
    return steps > 0.0 ? dots_ms / steps : 0.0;
}

namespace {

double piece_ms(const PieceTime& p) {
    switch (p.probed) {
        case PieceTime::Probed::done: return p.ms;
        // With a forecast of 5 ms, a piece stopped after 4 ms counts 8, and one stopped after 2 ms
        // still counts 5.
        case PieceTime::Probed::stopped: return std::max(p.forecast_ms, 2 * p.ms);
        case PieceTime::Probed::no: break;
    }
    return p.forecast_ms;
}

}  // namespace

double picture_ms(std::span<const PieceTime> pieces, int workers) {
    std::vector<double> ms;
    ms.reserve(pieces.size());
    for (const PieceTime& p : pieces) ms.push_back(piece_ms(p));
    return scheduled_end(ms, workers);
}

double RunSchedule::begin_frame() const {
    // end_frame keeps at most pictures_ahead ends, so once the list is full its front belongs to
    // the frame this one must wait for.
    return ends_.size() < static_cast<std::size_t>(pictures_ahead) ? 0.0 : ends_.front();
}

void RunSchedule::end_frame(double end) {
    if (ends_.size() == static_cast<std::size_t>(pictures_ahead)) ends_.erase(ends_.begin());
    ends_.push_back(end);
    // A later frame can end before an earlier one that has a slow piece, so the run's end is the
    // largest seen, not the newest.
    end_ = std::max(end_, end);
}

void RunSchedule::add(std::span<const PieceTime> pieces, double factor) {
    const double from = begin_frame();
    const double over = factor > 0.0 ? factor : 1.0;
    // A frame without pieces ends where it begins.
    double end = from;
    for (const PieceTime& p : pieces) {
        double& worker = *std::min_element(free_.begin(), free_.end());
        // A worker free before the frame may begin waits for it: free at 7, frame from 10, a piece
        // of 6 ms at factor 2 ends at 13.
        worker = std::max(worker, from) + piece_ms(p) / over;
        end = std::max(end, worker);
    }
    end_frame(end);
}

void RunSchedule::add_whole(double ms) {
    const double end = std::max(begin_frame(), *std::max_element(free_.begin(), free_.end())) + ms;
    std::fill(free_.begin(), free_.end(), end);
    end_frame(end);
}

// Pieces of the picture computed ahead on the pool only to time them, in the order given,
// until stopped.
class Estimate::Probe final : public PoolJob {
public:
    explicit Probe(WorkTimer& timer) : timer_(timer) {}
    // The pool works on this object's buffers and slots, so the job ends before they go; the empty
    // span discards the times.
    ~Probe() override { stop({}); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // False (nothing runs) when the pool has no workers, nothing is to be computed or the
    // memory for it cannot be had.
    bool start(WorkerPool& pool, const EstimatedPicture& picture, std::span<const PicturePiece> pieces,
               std::vector<int> order) {
        if (order.empty() || pool.threads() == 0) return false;
        const FrameView& v = picture.view;
        formula_ = formula_of(v);
        passes_ = plan_passes(v.p, v.q, v.rangex, v.rangey, picture.width - 1, picture.height - 1);
        pieces_.assign(pieces.begin(), pieces.end());
        order_ = std::move(order);
        // Each buffer must hold the largest piece, since a worker reuses its own for whichever
        // pieces it draws.
        std::size_t need = 1;
        for (const PicturePiece& piece : pieces_)
            need = std::max(need, static_cast<std::size_t>(piece.rows) *
                                      passes_[static_cast<std::size_t>(piece.pass)].columns.size());
        counts_.resize(static_cast<std::size_t>(pool.threads()) + 1);
        for (JobBuffer<std::uint32_t>& counts : counts_)
            if (!counts.reserve(need)) return false;
        slots_.reset(new (std::nothrow) Slot[order_.size()]);
        if (!slots_) return false;
        stop_.store(false);
        next_.store(0);
        done_.store(0);
        pool_ = &pool;
        pool.start(*this);
        return true;
    }

    // done_ counts only pieces computed to their end, so after a stop it may never reach the
    // total; the null pool_ then says that nothing runs.
    bool busy() const { return pool_ != nullptr && done_.load() < static_cast<int>(order_.size()); }

    void wait(int ms) {
        if (!busy() || pieces_held.load()) return;
        std::unique_lock lock(mutex_);
        all_done_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !busy(); });
    }

    // Stops at once, the pieces in the kernels abandoned where they are; what every piece
    // begun took, or had run when it was stopped, into `times` (indexed as the pieces).
    void stop(std::span<PieceTime> times) {
        if (pool_ == nullptr) return;
        stop_.store(true);
        if (pieces_held.load()) {
            std::lock_guard lock(hold_mutex);
            // stop_ is already set, and taking the lock first means a held worker has either seen
            // it or is asleep and gets this wake-up.
            hold_released.notify_all();
        }
        pool_->finish(*this);
        pool_ = nullptr;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const Slot& slot = slots_[i];
            const std::size_t k = static_cast<std::size_t>(order_[i]);
            // A piece never begun stays Probed::no and keeps its forecast. Slot i describes piece
            // order_[i], not piece i.
            if (slot.state.load() == Slot::idle || k >= times.size()) continue;
            times[k].probed = slot.state.load() == Slot::done ? PieceTime::Probed::done : PieceTime::Probed::stopped;
            times[k].ms = static_cast<double>(std::max<std::int64_t>(0, slot.ns.load())) * 1e-6;
        }
    }

    void work(int worker) override {
        // The counts are overwritten by the worker's next piece and read by nobody here; only the
        // time matters.
        std::uint32_t* counts = counts_[static_cast<std::size_t>(worker)].data();
        while (!stop_.load(std::memory_order_relaxed)) {
            if (pieces_held.load(std::memory_order_relaxed)) {
                std::unique_lock lock(hold_mutex);
                hold_released.wait(lock, [this] { return !pieces_held.load() || stop_.load(); });
                continue;
            }
            // Each index goes to one worker. The counter may run past the end, which is how the
            // others learn that nothing is left.
            const int i = next_.fetch_add(1);
            if (i >= static_cast<int>(order_.size())) return;
            const PicturePiece& piece = pieces_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])];
            const PassPlan& pass = passes_[static_cast<std::size_t>(piece.pass)];
            Slot& slot = slots_[static_cast<std::size_t>(i)];
            slot.state.store(Slot::running);
            // The same call as the picture's own for this piece; a stopped one comes back
            // within a few thousand steps, so its time is what it had run.
            const std::int64_t began = timer_.now_ns();
            const bool whole =
                count_rows(formula_.fractaltype, pass.columns.data(), static_cast<int>(pass.columns.size()),
                           pass.rows.data() + piece.row, piece.rows, formula_.iter, formula_.g, counts, &stop_);
            slot.ns.store(timer_.now_ns() - began);
            slot.state.store(whole ? Slot::done : Slot::stopped);
            // Of three pieces, only the worker that gets 2 back notifies. It takes mutex_ so that
            // wait cannot miss the call between its test and its sleep.
            if (whole && done_.fetch_add(1) + 1 == static_cast<int>(order_.size())) {
                std::lock_guard lock(mutex_);
                all_done_.notify_all();
            }
        }
    }

private:
    // One cache line per slot, so workers storing their results do not slow each other down.
    struct alignas(64) Slot {
        enum State : int { idle, running, done, stopped };
        std::atomic<int> state{idle};
        std::atomic<std::int64_t> ns{0};
    };

    WorkTimer& timer_;
    WorkerPool* pool_ = nullptr;
    PictureFormula formula_;
    std::array<PassPlan, 4> passes_;
    std::vector<PicturePiece> pieces_;
    std::vector<int> order_;
    std::vector<JobBuffer<std::uint32_t>> counts_;  // one per worker, the caller's first
    std::unique_ptr<Slot[]> slots_;
    std::atomic<bool> stop_{false};
    alignas(64) std::atomic<int> next_{0};
    alignas(64) std::atomic<int> done_{0};
    std::mutex mutex_;
    std::condition_variable all_done_;
};

Estimate::Estimate(WorkerPool& pool, WorkTimer& timer)
    : pool_(&pool), timer_(&timer), probe_(std::make_unique<Probe>(timer)), run_(pool.threads()) {}

Estimate::~Estimate() { probe_->stop({}); }

// A pool without threads still counts as one worker, as in RunSchedule.
int Estimate::workers() const { return std::max(1, pool_->threads()); }

void Estimate::add_preview(const PreviewMeasure& dots, const EstimatedPicture& picture) {
    // The previous picture enters run_ before this one, which keeps the frames in order, and
    // before pieces_ is overwritten.
    end_probe();
    const DotSteps sample{dots.steps, dots.columns, dots.rows};
    if (!usable(sample)) {
        // Dots computed one at a time, with no steps kept: their own time is all there is.
        last_pieces_.clear();
        run_.add_whole(dots.dots_ms);
        return;
    }
    const std::vector<PicturePiece> pieces = picture_pieces(picture.width, picture.height, workers());
    const std::vector<double> steps = piece_steps(sample, picture.width, picture.height, pieces);
    const double step = step_ms(sample, dots.dots_ms, workers(), dot_rows_per_piece);
    pieces_.assign(pieces.size(), PieceTime{});
    for (std::size_t k = 0; k < pieces.size(); ++k) pieces_[k].forecast_ms = steps[k] * step;
    factor_ = picture.factor > 0.0 ? picture.factor : 1.0;
    // Set before the probe is tried, so that end_probe adds the picture by its forecasts alone
    // when no probe runs.
    pending_ = true;
    if (!dots.whole) {
        end_probe();
        return;
    }
    // The slowest by the dots first: the pieces by the set's edge, whose pixels may take
    // far longer than any dot, are among them.
    std::vector<int> order(pieces.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so pieces with equal forecasts stay in drawing order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return steps[static_cast<std::size_t>(a)] > steps[static_cast<std::size_t>(b)];
    });
    if (!probe_->start(*pool_, picture, pieces, std::move(order))) end_probe();
}

// False does not mean that the picture is in preview_ms yet; end_probe adds it.
bool Estimate::timing() const { return probe_->busy(); }

void Estimate::give_time(int ms) { probe_->wait(ms); }

void Estimate::end_probe() {
    if (!pending_) return;
    // The probe writes its times into pieces_ first, since run_.add reads them. Clearing pending_
    // at the end makes a second call do nothing.
    probe_->stop(pieces_);
    run_.add(pieces_, factor_);
    last_pieces_ = std::move(pieces_);
    pieces_.clear();
    pending_ = false;
}

}  // namespace vx::engine
