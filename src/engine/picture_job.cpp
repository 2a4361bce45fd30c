#include "engine/picture_job.h"

#include <algorithm>
#include <chrono>

#include "engine/formulas.h"
#include "engine/kernels.h"
#include "kit/kit.h"

namespace vx::engine {

namespace {

// Pieces per worker when the job chooses their size: enough to even out rows of very
// different cost, few enough that several rows share a kernel call.
constexpr int pieces_per_worker = 16;
constexpr int most_rows_per_piece = 8;
// The longest a piece the owner computes itself may take at the worst (every point at the
// cap), and the slowest a point's step is at the worst, by formula: the three polynomial
// formulas run on vectors, the others one point at a time through library functions.
constexpr double owner_piece_ns = 20e6;
double slowest_step_ns(int fractaltype) { return fractaltype == mandel_zx || fractaltype == mandel_cos ? 400.0 : 2.0; }

// The passes' pixels lie within a width x height picture and none lies in two passes;
// with as many pixels as the picture, they are all of it.
bool covers_each_pixel_once(const std::vector<PassPlan>& passes, int width, int height) {
    for (std::size_t a = 0; a < passes.size(); ++a) {
        const PassPlan& p = passes[a];
        const int last_row = p.first_row + 2 * (static_cast<int>(p.rows.size()) - 1);
        const int last_column = p.first_column + 2 * (static_cast<int>(p.columns.size()) - 1);
        if (p.first_row < 0 || p.first_column < 0 || last_row >= height || last_column >= width) return false;
        for (std::size_t b = 0; b < a; ++b)
            if (passes[b].first_row == p.first_row && passes[b].first_column == p.first_column) return false;
    }
    return true;
}

}  // namespace

int chosen_rows_per_piece(int rows, int threads) {
    return std::clamp(rows / (std::max(1, threads) * pieces_per_worker), 1, most_rows_per_piece);
}

PictureJob::~PictureJob() { stop(); }

bool PictureJob::begin(WorkerPool& pool, const PictureFormula& formula, std::span<const PassPlan> plans,
                       const PictureOutput& output, PieceShape shape, const std::atomic<bool>* outside_stop) {
    stop();  // a picture no longer wanted
    pool_ = &pool;
    formula_ = formula;
    output_ = output;
    passes_.assign(plans.begin(), plans.end());
    own_stop_.store(false);
    stop_ = outside_stop != nullptr ? outside_stop : &own_stop_;

    row_base_.clear();
    int rows = 0;
    int widest = 0;
    for (const PassPlan& p : passes_) {
        row_base_.push_back(rows);
        rows += static_cast<int>(p.rows.size());
        widest = std::max(widest, static_cast<int>(p.columns.size()));
    }
    row_base_.push_back(rows);

    const bool whole_rows = shape.columns <= 0;
    int rows_per_piece = 1;
    if (whole_rows) {
        rows_per_piece = shape.rows > 0 ? shape.rows : chosen_rows_per_piece(rows, pool.threads());
    }
    pieces_.clear();
    first_piece_.clear();
    count_at_.clear();
    std::size_t counted = 0;
    const int piece_points = whole_rows ? rows_per_piece * widest : std::min(shape.columns, widest);
    pieces_short_ = owner_helps_ && static_cast<double>(piece_points) * std::max(1.0, formula.iter) *
                                            slowest_step_ns(formula.fractaltype) <=
                                        owner_piece_ns;
    for (int p = 0; p < passes(); ++p) {
        first_piece_.push_back(static_cast<int>(pieces_.size()));
        const int pass_rows = static_cast<int>(passes_[static_cast<std::size_t>(p)].rows.size());
        const int columns = static_cast<int>(passes_[static_cast<std::size_t>(p)].columns.size());
        for (int r = 0; r < pass_rows; r += rows_per_piece) {
            const int n = std::min(rows_per_piece, pass_rows - r);
            if (whole_rows) {
                pieces_.push_back({p, r, n, 0, columns});
            } else {
                for (int c = 0; c < columns; c += shape.columns)
                    pieces_.push_back({p, r, 1, c, std::min(shape.columns, columns - c)});
            }
        }
        for (int r = 0; r < pass_rows; ++r) {
            count_at_.push_back(counted);
            counted += static_cast<std::size_t>(columns);
        }
    }
    first_piece_.push_back(static_cast<int>(pieces_.size()));

    const bool counts = output_.kind == PictureOutput::Kind::counts;
    steps_kept_ = counts && steps_wanted_;
    own_pixels_used_ = !counts && output_.out == nullptr;
    const auto frame =
        static_cast<std::size_t>(std::max(0, output_.width)) * static_cast<std::size_t>(std::max(0, output_.height));
    if (!pending_.reserve(static_cast<std::size_t>(rows) + 1) || !piece_done_.reserve(pieces_.size() + 1) ||
        !last_count_.reserve(static_cast<std::size_t>(rows) + 1) || (counts && !counts_.reserve(counted + 1)) ||
        (steps_kept_ && !steps_.reserve(counted + 1)) || (own_pixels_used_ && !own_pixels_.reserve(counted + 1)))
        return false;
    passes_cover_picture_ = counted == frame && covers_each_pixel_once(passes_, output_.width, output_.height);
    scratch_.resize(static_cast<std::size_t>(pool.threads()) + 1);
    if (!counts) {
        const auto need = static_cast<std::size_t>(rows_per_piece) * static_cast<std::size_t>(widest) + 1;
        for (Scratch& s : scratch_)
            if (!s.counts.reserve(need)) return false;
    }

    rows_left_.store(rows, std::memory_order_relaxed);
    for (int r = 0; r < rows; ++r) pending_[static_cast<std::size_t>(r)].store(0, std::memory_order_relaxed);
    for (const Piece& piece : pieces_)
        for (int r = 0; r < piece.rows; ++r)
            pending_[static_cast<std::size_t>(row_base_[static_cast<std::size_t>(piece.pass)] + piece.row + r)]
                .fetch_add(1, std::memory_order_relaxed);
    for (std::size_t i = 0; i < pieces_.size(); ++i) piece_done_[i].store(false, std::memory_order_relaxed);
    next_piece_.store(static_cast<int>(pieces_.size()));
    return true;
}

void PictureJob::start(int from_pass) {
    finish();
    own_stop_.store(false);
    const int first = std::clamp(from_pass, 0, passes());
    // Only the pieces from that pass on are taken: the rows before it stay as they are.
    int left = 0;
    for (int r = first_row_of(first); r < rows(); ++r) left += !row_done(r);
    rows_left_.store(left);
    next_piece_.store(first_piece_[static_cast<std::size_t>(first)]);
    pool_->start(*this);
}

void PictureJob::stop() {
    own_stop_.store(true);
    finish();
}

void PictureJob::stop_within(int ms) {
    own_stop_.store(true);
    if (pool_ != nullptr) pool_->finish_within(*this, ms);
}

void PictureJob::finish() {
    if (pool_ != nullptr) pool_->finish(*this);
}

void PictureJob::work(int worker) {
    Scratch& scratch = scratch_[static_cast<std::size_t>(worker)];
    const int count = static_cast<int>(pieces_.size());
    while (!stopped()) {
        const int index = next_piece_.fetch_add(1, std::memory_order_relaxed);
        if (index >= count) return;
        run_piece(index, scratch);
    }
}

void PictureJob::help_until(int row) {
    const int count = static_cast<int>(pieces_.size());
    while (!(row == all_rows ? all_done() : row_done(row)) && !stopped()) {
        const int index = next_piece_.fetch_add(1, std::memory_order_relaxed);
        if (index >= count) return;
        run_piece(index, scratch_[0]);
    }
}

bool PictureJob::help_briefly() {
    if (!pieces_short_ || stopped()) return false;
    const int index = next_piece_.fetch_add(1, std::memory_order_relaxed);
    if (index >= static_cast<int>(pieces_.size())) return false;
    run_piece(index, scratch_[0]);
    return true;
}

void PictureJob::run_piece(int index, Scratch& scratch) {
    if (piece_done_[static_cast<std::size_t>(index)].load(std::memory_order_relaxed)) return;  // done before a stop
    const Piece& piece = pieces_[static_cast<std::size_t>(index)];
    const PassPlan& pass = passes_[static_cast<std::size_t>(piece.pass)];
    const int first = row_base_[static_cast<std::size_t>(piece.pass)] + piece.row;
    const bool counts = output_.kind == PictureOutput::Kind::counts;
    // Several rows in one call share the pass's columns, so they are whole rows.
    const std::size_t stride = piece.rows > 1 ? pass.columns.size() : static_cast<std::size_t>(piece.columns);
    std::uint32_t* result =
        counts ? counts_.data() + count_at_[static_cast<std::size_t>(first)] + piece.column : scratch.counts.data();
    std::uint32_t* steps = steps_kept_ ? steps_.data() + (result - counts_.data()) : nullptr;
    const bool whole =
        count_rows(formula_.fractaltype, pass.columns.data() + piece.column, piece.columns,
                   pass.rows.data() + piece.row, piece.rows, formula_.iter, formula_.g, result, stop_, steps);
    // A row stopped half way is never shown, nor one that ends after the stop.
    if (!whole || stopped()) return;
    const bool ends_row = piece.column + piece.columns == static_cast<int>(pass.columns.size());
    for (int r = 0; r < piece.rows; ++r) {
        const std::uint32_t* row = result + static_cast<std::size_t>(r) * stride;
        if (ends_row) last_count_[static_cast<std::size_t>(first + r)] = row[piece.columns - 1];
        if (counts) continue;
        if (own_pixels_used_) {
            std::uint8_t* line = own_pixels_.data() + count_at_[static_cast<std::size_t>(first + r)] + piece.column;
            for (int i = 0; i < piece.columns; ++i) line[i] = colour_byte(row[i]);
            continue;
        }
        std::uint8_t* line = output_.out +
                             static_cast<std::ptrdiff_t>(pass.first_row + 2 * (piece.row + r)) * output_.stride +
                             pass.first_column + 2 * piece.column;
        for (int i = 0; i < piece.columns; ++i) line[2 * i] = colour_byte(row[i]);
    }
    publish(piece, index);
}

void PictureJob::publish(const Piece& piece, int index) {
    piece_done_[static_cast<std::size_t>(index)].store(true, std::memory_order_relaxed);
    const int first = row_base_[static_cast<std::size_t>(piece.pass)] + piece.row;
    for (int r = first; r < first + piece.rows; ++r) {
        // Sequentially consistent with the owner's sleeper_, pending_ and rows_left_
        // accesses: either it sees the row (or every row) done, or we see it asleep on it.
        if (pending_[static_cast<std::size_t>(r)].fetch_sub(1) != 1) continue;
        const bool last = rows_left_.fetch_sub(1) == 1;
        const int sleeper = sleeper_.load();
        if (sleeper == r || (last && sleeper == all_rows)) {
            std::lock_guard lock(mutex_);
            row_landed_.notify_all();
        }
    }
}

bool PictureJob::wait_row(int row, int slice_ms) {
    if (row_done(row)) return true;
    if (pool_->threads() == 0) {
        help_until(row);
        return row_done(row);
    }
    return sleep_until(row, slice_ms);
}

bool PictureJob::wait_all(int slice_ms) {
    if (all_done()) return true;
    if (pool_->threads() == 0) {
        // Every piece left, not only up to the last row's: after a resume from an earlier
        // pass the last row may be done and rows before it not.
        help_until(all_rows);
        return all_done();
    }
    return sleep_until(all_rows, slice_ms);
}

bool PictureJob::sleep_until(int sleeper, int slice_ms) {
    const auto done = [&] { return sleeper == all_rows ? all_done() : row_done(sleeper); };
    // Asleep at once, not spinning: every core has a worker, and an owner looking at the
    // row would take one from them. The worker it displaced then holds back its piece, and
    // with it the end of the picture, for a slice of the scheduler.
    sleeper_.store(sleeper);
    {
        std::unique_lock lock(mutex_);
        row_landed_.wait_for(lock, std::chrono::milliseconds(slice_ms), done);
    }
    sleeper_.store(-1);
    return done();
}

PictureJob::RowPlace PictureJob::place_of(int row) const {
    const auto p =
        static_cast<std::size_t>(std::upper_bound(row_base_.begin(), row_base_.end(), row) - row_base_.begin() - 1);
    const PassPlan& pass = passes_[p];
    return {pass.first_column, pass.first_row + 2 * (row - row_base_[p]), static_cast<int>(pass.columns.size())};
}

void PictureJob::show_row(int row) const {
    const RowPlace at = place_of(row);
    kit::put_screen_pixels(at.x, at.y, 2, row_colours(row), at.count);
}

bool PictureJob::show_picture() const {
    if (!passes_cover_picture_) return false;
    for (int row = 0; row < rows(); ++row) show_row(row);
    return true;
}

}  // namespace vx::engine
