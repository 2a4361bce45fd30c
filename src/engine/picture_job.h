// One picture (or the preview) on the worker pool. The rows of its passes are cut into
// pieces that the workers take in drawing order, so the coarse picture comes first;
// each finished row is either written as colour bytes straight into its screen or kept
// as counts for a caller that draws pixel by pixel (the pixel sound, the preview). The
// job owns the stop flag that Escape raises: rows in flight are abandoned and never
// written, rows finished stay.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/passes.h"
#include "engine/row_pool.h"

namespace vx::engine {

// SETPOINT's colour of a count as a byte: 0 for the cap, else k mod 255 with 1 for 0.
inline std::uint8_t colour_byte(std::uint32_t k) {
    if (k == 0) return 0;
    const std::uint32_t c = k % 255;
    return static_cast<std::uint8_t>(c == 0 ? 1 : c);
}

// A growable array whose memory comes from a non-throwing allocation and is kept for
// the next job (no zero fill, no allocation per picture).
template <class T>
class JobBuffer {
public:
    // False when the memory cannot be had; the contents are then unspecified.
    bool reserve(std::size_t n) {
        if (n <= capacity_) return true;
        std::unique_ptr<T[]> bigger(new (std::nothrow) T[n]);
        if (!bigger) return false;
        data_ = std::move(bigger);
        capacity_ = n;
        return true;
    }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

private:
    std::unique_ptr<T[]> data_;
    std::size_t capacity_ = 0;
};

struct PictureFormula {
    int fractaltype = 1;
    double iter = 50.0;
    double g = 1.0;
};

// Where finished rows go.
struct PictureOutput {
    enum class Kind { colours, counts } kind = Kind::colours;
    // colours: pixel (x, y) at out[y * stride + x]; no `out` means a buffer of the job's
    // own, which the owner puts on the screen with show_row or show_picture (the
    // screen's pictures and those computed ahead: the workers never write the screen).
    std::uint8_t* out = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

// The rows of a piece when the job chooses them, for a job of `rows` rows (over all its
// passes) on `threads` workers.
int chosen_rows_per_piece(int rows, int threads);

struct PieceShape {
    int rows = 0;     // rows of a piece; 0: chosen so that every worker gets many pieces
    int columns = 0;  // columns of a piece; 0: whole rows (several rows share a call)
};

class PictureJob final : public PoolJob {
public:
    PictureJob() = default;
    ~PictureJob() override;
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;

    // Sets up the rows of `passes` (in drawing order) for `pool`; nothing runs yet.
    // `stop` is the flag the kernels watch: an outside one, or none for the job's own.
    // False when the memory for it cannot be had.
    bool begin(WorkerPool& pool, const PictureFormula& formula, std::span<const PassPlan> passes,
               const PictureOutput& output, PieceShape shape = {}, const std::atomic<bool>* stop = nullptr);
    // Lets the workers take the pieces of passes `from_pass` on that are not done yet.
    void start(int from_pass = 0);
    // Raises the job's own stop flag and waits until no worker computes any more.
    void stop();
    // At the program's end: raises the flag and waits at most `ms` milliseconds for the
    // workers. One still inside a row then (a kernel without a stop flag) writes nothing
    // when it comes out: a stopped job writes no row.
    void stop_within(int ms);
    // Waits until no worker computes any more (every piece taken is done or abandoned).
    void finish();

    // True once row `row` (numbered over all passes, in drawing order) is done; waits up
    // to `slice_ms` for it. Without workers the calling thread computes up to it.
    bool wait_row(int row, int slice_ms);
    bool row_done(int row) const { return pending_[static_cast<std::size_t>(row)].load() == 0; }
    // The same for every row of the passes the job was last started at (one wake-up when
    // the last of them lands).
    bool wait_all(int slice_ms);
    bool all_done() const { return rows_left_.load() == 0; }
    // Stands for every row where a row is asked for (what the owner sleeps on in wait_all).
    static constexpr int all_rows = -2;
    // Computes one piece not yet taken on the calling thread, when the owner helps and no
    // piece of the job can take long (the caller is back at the keyboard well within the
    // time Escape has); false when none is left, or a piece might be slow.
    bool help_briefly();
    // From the next begin on, the owner helps (or not): when a core is left to it beside
    // the pool.
    void owner_helps(bool on) { owner_helps_ = on; }
    bool stopped() const { return stop_->load(std::memory_order_relaxed); }
    // Started and not yet finished or stopped.
    bool running() const { return pool_ != nullptr && pool_->running(*this); }

    int passes() const { return static_cast<int>(passes_.size()); }
    const PassPlan& pass(int p) const { return passes_[static_cast<std::size_t>(p)]; }
    int first_row_of(int p) const { return row_base_[static_cast<std::size_t>(p)]; }
    int rows() const { return row_base_.back(); }

    // Counts of a done row (counts output only).
    const std::uint32_t* row_counts(int row) const { return counts_.data() + count_at_[static_cast<std::size_t>(row)]; }
    // The count of the last column of a done row.
    std::uint32_t last_count(int row) const { return last_count_[static_cast<std::size_t>(row)]; }
    // Where a row's pixels lie: `count` of them from (x, y), every other one.
    struct RowPlace {
        int x = 0;
        int y = 0;
        int count = 0;
    };
    RowPlace place_of(int row) const;
    // The colours of a done row, in the job's own buffer.
    const std::uint8_t* row_colours(int row) const {
        return own_pixels_.data() + count_at_[static_cast<std::size_t>(row)];
    }
    // Puts a done row from the job's own buffer on the kit's screen, its pixels only.
    void show_row(int row) const;
    // The whole picture, as showing every row would; false (nothing shown) when its
    // passes leave pixels out.
    bool show_picture() const;

    // With counts output, the steps every point took are kept beside its count from the
    // next begin on (or not).
    void keep_steps(bool on) { steps_wanted_ = on; }
    // The steps of a done row (kept steps only).
    const std::uint32_t* row_steps(int row) const { return steps_.data() + count_at_[static_cast<std::size_t>(row)]; }

    const PictureFormula& formula() const { return formula_; }
    const PictureOutput& output() const { return output_; }

    void work(int worker) override;

private:
    struct Piece {
        int pass;
        int row;  // first row within the pass
        int rows;
        int column;  // first column within the pass
        int columns;
    };
    struct alignas(64) Scratch {
        JobBuffer<std::uint32_t> counts;
    };

    void run_piece(int index, Scratch& scratch);
    // Sleeps until row `sleeper` (or every row: all_rows) is done, at most slice_ms.
    bool sleep_until(int sleeper, int slice_ms);
    void publish(const Piece& piece, int index);
    void help_until(int row);  // or every row: all_rows

    WorkerPool* pool_ = nullptr;
    PictureFormula formula_;
    PictureOutput output_;
    std::vector<PassPlan> passes_;
    std::vector<int> row_base_;  // first row of each pass, then the number of rows
    std::vector<Piece> pieces_;
    std::vector<int> first_piece_;  // of each pass, then the number of pieces
    std::vector<std::size_t> count_at_;
    JobBuffer<std::atomic<int>> pending_;  // pieces of each row not done yet
    JobBuffer<std::atomic<bool>> piece_done_;
    JobBuffer<std::uint32_t> last_count_;
    JobBuffer<std::uint32_t> counts_;
    JobBuffer<std::uint32_t> steps_;
    JobBuffer<std::uint8_t> own_pixels_;  // the colours of each row, laid out as counts_
    bool passes_cover_picture_ = false;   // every pixel of the output lies in one pass
    bool own_pixels_used_ = false;        // colours kept in own_pixels_, pass by pass
    bool owner_helps_ = false;
    bool pieces_short_ = false;     // no piece can take long, even at the cap
    std::vector<Scratch> scratch_;  // one per worker, the caller's first

    bool steps_wanted_ = false;
    bool steps_kept_ = false;  // in this job
    std::atomic<bool> own_stop_{false};
    const std::atomic<bool>* stop_ = &own_stop_;
    alignas(64) std::atomic<int> next_piece_{0};
    // Rows not done yet of the passes the job was last started at.
    alignas(64) std::atomic<int> rows_left_{0};
    alignas(64) std::atomic<int> sleeper_{-1};  // the row the owner sleeps on, all_rows, or -1
    std::mutex mutex_;
    std::condition_variable row_landed_;
};

}  // namespace vx::engine
