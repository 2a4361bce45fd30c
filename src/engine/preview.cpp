#include "engine/preview.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/frame_files.h"
#include "engine/image_params.h"
#include "engine/kernels.h"
#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/picture_probe.h"
#include "engine/program_state.h"
#include "engine/render_estimate.h"
#include "engine/renderer.h"
#include "engine/row_handoff.h"
#include "engine/row_pool.h"
#include "engine/timing.h"
#include "engine/view.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace vx::engine {

using namespace vx::platform;

// Pieces of a few rows, as the full picture's: the kernels keep their lanes busy across
// the row ends, so that a dot costs what a pixel of the picture costs.
constexpr int rows_per_piece = 4;

namespace {

double preview_work = 0.0;

// The probe of the last whole preview and what its estimate needs besides.
struct PendingEstimate {
    PictureProbe probe;
    std::vector<std::uint32_t> steps;  // of the dots
    std::vector<std::uint32_t> counts;
    int columns = 0;
    int rows = 0;
    int width = 0;
    int height = 0;
    std::vector<PicturePiece> pieces;
    LaneShape shape;
    double step_ms = 0.0;
    int workers = 1;
    double factor = 1.0;
    double cap = 0.0;  // the picture's ITER

    PictureEstimate picture() const {
        return {{steps, counts, columns, rows}, width, height, pieces, shape, step_ms, workers};
    }
};
PendingEstimate pending;

// The frames of a preview run, kept back from begin_preview_frames to end_preview_frames.
bool holding_frames = false;
FrameEstimates held_frames;

// The workers a preview and its probe run on: a preview run's frames on those the render
// run computes its frames on, with the writers beside them, so that a piece takes the
// time it will take then; a picture's on every core.
WorkerPool& preview_workers() { return holding_frames ? run_frame_workers() : shared_worker_pool(); }

}  // namespace

double preview_work_ms() { return preview_work; }
void reset_preview_work() {
    pending.probe.stop();
    holding_frames = false;
    held_frames.clear();
    preview_work = 0.0;
}
void add_preview_work(double milliseconds) { preview_work += milliseconds; }

void end_preview_probe() {
    if (!pending.probe.running()) return;
    const std::vector<ProbedPiece> probed = pending.probe.stop();
    const PictureEstimate picture = pending.picture();
    // Every piece's forecast: the frame probed longest is also looked at as it stood
    // earlier in its probe.
    if (holding_frames && held_frames.add(forecast_ms(picture, {}), probed, pending.probe.ran_ms(), pending.workers,
                                          pending.factor, pending.cap, pending.cap * pending.step_ms))
        return;
    add_preview_work(picture_ms(picture, probed) / pending.factor);
}

bool preview_probe_busy() { return pending.probe.running() && !pending.probe.finished(); }

void begin_preview_frames() {
    end_preview_probe();
    held_frames.clear();
    holding_frames = true;
}

void end_preview_frames() {
    end_preview_probe();
    add_preview_work(held_frames.total_ms(frame_worker_threads()));
    held_frames.clear();
    holding_frames = false;
}

namespace {

// The preview's test after each row: the next row is drawn while more are left and the
// last key is not Escape; a waiting key is read (one a row) and, unless it is Escape,
// the preview goes on with it.
bool next_dot_row(bool more_rows) {
    if (!kbhit() && more_rows && BOKSTAV != 27) return true;
    if (kbhit()) {
        BOKSTAV = static_cast<signed char>(getch());
        ENDANIM = BOKSTAV;
        if (BOKSTAV != 27 && more_rows) return true;
    }
    return false;
}

// After a whole preview: the time of a step of every lane, from the preview's own pieces
// played out the way the kernels run them, and the probe of the picture's pieces started.
void start_estimate(const PictureJob& job, int dot_rows, int columns, int fractaltype) {
    PendingEstimate& e = pending;
    const double busy = job.busy_ms();
    e.workers = std::max(1, preview_workers().threads());
    e.steps.clear();
    e.counts.clear();
    for (int r = 0; r < dot_rows; ++r) {
        e.steps.insert(e.steps.end(), job.row_steps(r), job.row_steps(r) + columns);
        e.counts.insert(e.counts.end(), job.row_counts(r), job.row_counts(r) + columns);
    }
    e.columns = columns;
    e.rows = dot_rows;
    e.shape = lane_shape(fractaltype);
    const std::size_t piece = static_cast<std::size_t>(rows_per_piece) * static_cast<std::size_t>(columns);
    double calls = 0.0;
    for (std::size_t at = 0; at < e.steps.size(); at += piece)
        calls += call_cost(std::span(e.steps).subspan(at, std::min(piece, e.steps.size() - at)), columns, e.shape).time;
    if (!(calls > 0.0)) {
        add_preview_work(busy / e.workers);
        return;
    }
    e.step_ms = busy / calls;
    std::tie(e.width, e.height) = resolution_screen_size();
    e.pieces = picture_pieces(e.width, e.height, e.workers);
    e.factor = resolution_factor();
    e.cap = ITER;
    const PictureEstimate picture = e.picture();
    const auto passes = plan_passes(P, Q, RANGEX, RANGEY, e.width - 1, e.height - 1);
    if (!e.probe.start(preview_workers(), {fractaltype, ITER, G}, passes, e.pieces,
                       probe_order(picture.dots, e.height, e.pieces)))
        add_preview_work(picture_ms(picture, {}) / e.factor);
}

}  // namespace

void DOFRACTAL2() {
    end_preview_probe();  // the pool is the preview's
    derive_view();
    const int fractaltype = fractal_type();
    const double dx = 2 * RANGEX / PREVIEW_WIDTH;
    const double dy = 2 * RANGEY / PREVIEW_HEIGHT;
    const int right = PREVIEW_LEFT + PREVIEW_WIDTH;    // 407
    const int bottom = PREVIEW_TOP + PREVIEW_HEIGHT - 1;  // 120

    // The dots' P1 and Q1 values, reached by the walk's additions.
    PassPlan dots{PREVIEW_LEFT, PREVIEW_TOP, P1, Q1, {}, {}};
    for (double p1 = P1, x = PREVIEW_LEFT; x < right; x += 2, p1 = p1 + dx) dots.columns.push_back(p1);
    for (double q1 = Q1, y = PREVIEW_TOP; y <= bottom; y += 2, q1 = q1 + dy) dots.rows.push_back(q1);

    drop_prepared_picture();
    PictureJob& job = screen_job();
    PictureOutput output;
    output.kind = PictureOutput::Kind::counts;
    // Without the memory for the pool's rows the dots are computed here, one at a time.
    job.time_pieces(true);
    job.keep_steps(true);
    const auto began = std::chrono::steady_clock::now();
    const bool pool = job.begin(preview_workers(), {fractaltype, ITER, G}, {&dots, 1}, output, {rows_per_piece, 0});
    if (pool) job.start();

    XCORD = PREVIEW_LEFT;
    YCORD = PREVIEW_TOP;
    int row = 0;
    // The first row is always drawn.
    do {
        if (pool && !await_row(job, row)) break;  // Escape while the row was computed: it is not drawn
        const std::uint32_t* counts = pool ? job.row_counts(row) : nullptr;
        for (std::size_t i = 0; XCORD < right; ++i) {
            DRWPOINT(SET, 255, XCORD, YCORD);  // marks the dot being computed
            if (pool) {
                K = counts[i];
            } else {
                calc_at(fractaltype, P1, Q1);
            }
            SETPOINT2();
            XCORD = XCORD + 2;
            P1 = P1 + dx;
        }
        XCORD = PREVIEW_LEFT;
        YCORD = YCORD + 2;
        Q1 = Q1 + dy;
        P1 = P - RANGEX / 2;
        ++row;
    } while (next_dot_row(YCORD <= bottom));
    if (pool) job.stop();
    job.time_pieces(false);
    job.keep_steps(false);
    if (pool && row == static_cast<int>(dots.rows.size())) {
        start_estimate(job, row, static_cast<int>(dots.columns.size()), fractaltype);
    } else if (pool) {
        // Stopped early: the dots so far, spread over the workers.
        add_preview_work(job.busy_ms() / std::max(1, preview_workers().threads()));
    } else {
        add_preview_work(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    }
    if (BOKSTAV == 27) ERRORMSG = MSG_PREVIEW_ABORTED;
}

}  // namespace vx::engine
