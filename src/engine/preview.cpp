#include "engine/preview.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <new>
#include <span>
#include <tuple>
#include <vector>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/frame_files.h"
#include "engine/frame_render.h"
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
#include "host/keyboard.h"
#include "kit/kit.h"

namespace vx::engine {

using namespace vx::kit;
using namespace vx::host;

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
    FrameView view;          // the picture's, its iter the cap
    std::vector<int> order;  // the order its probe takes its own pieces in
    // The held frame of each of the probe's pictures after the first (its own).
    std::vector<std::size_t> again;

    PictureEstimate picture() const {
        return {{steps, counts, columns, rows}, width, height, pieces, shape, step_ms, workers};
    }
};
PendingEstimate pending;

// The frames of a preview run, kept back from begin_preview_frames to end_preview_frames.
bool holding_frames = false;
FrameEstimates held_frames;

// What the pieces of a held frame are computed from, should a later probe compute some of
// them again: one for every frame of held_frames, while `held_views_kept`.
struct HeldView {
    FrameView view;
    int width = 0;
    int height = 0;
};
std::vector<HeldView> held_views;
bool held_views_kept = true;
// Set by probe_held_frames_with_next, until the next whole preview's probe starts.
bool probe_held_next = false;

// The most frames the last frame's probe probes on, spread over the run.
constexpr std::size_t frames_probed_again = 64;

void drop_held_frames() {
    held_frames.clear();
    held_views.clear();
    held_views_kept = true;
    probe_held_next = false;
}

// The workers a preview and its probe run on: a preview run's frames on those the render
// run computes its frames on, with the writers beside them, so that a piece takes the
// time it will take then; a picture's on every core.
WorkerPool& preview_workers() { return holding_frames ? run_frame_workers() : shared_worker_pool(); }

}  // namespace

double preview_work_ms() { return preview_work; }
void reset_preview_work() {
    pending.probe.stop();
    holding_frames = false;
    drop_held_frames();
    preview_work = 0.0;
}
void add_preview_work(double milliseconds) { preview_work += milliseconds; }

void end_preview_probe() {
    if (!pending.probe.running()) return;
    // One list for every picture of the probe, the preview's own first.
    const std::vector<std::vector<ProbedPiece>> all = pending.probe.stop_all();
    const std::vector<ProbedPiece>& probed = all.front();
    const PictureEstimate picture = pending.picture();
    if (holding_frames) {
        for (std::size_t i = 1; i < all.size() && i - 1 < pending.again.size(); ++i)
            held_frames.probed_again(pending.again[i - 1], all[i], pending.probe.ran_ms());
        // Every piece's forecast: the frame probed longest is also looked at as it stood
        // earlier in its probe.
        if (held_frames.add(forecast_ms(picture, {}), probed, pending.probe.ran_ms(), pending.workers, pending.factor,
                            pending.view.iter, pending.view.iter * pending.step_ms, pending.order)) {
            try {
                if (held_views_kept) held_views.push_back({pending.view, pending.width, pending.height});
            } catch (const std::bad_alloc&) {
                held_views.clear();
                held_views_kept = false;
            }
            return;
        }
    }
    add_preview_work(picture_ms(picture, probed) / pending.factor);
}

bool preview_probe_busy() { return pending.probe.running() && !pending.probe.finished(); }

int preview_probe_frames_again() { return pending.probe.running() ? static_cast<int>(pending.again.size()) : 0; }

void begin_preview_frames() {
    end_preview_probe();
    drop_held_frames();
    holding_frames = true;
}

void probe_held_frames_with_next() { probe_held_next = holding_frames; }

void end_preview_frames() {
    end_preview_probe();
    add_preview_work(held_frames.total_ms(frame_worker_threads()));
    drop_held_frames();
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

// After the picture's own pieces, the pieces the held frames' short probes left running,
// computed again from their start (FrameEstimates::to_probe_again): one picture more for
// every frame they are of, whose held frame goes into `again`.
void add_held_pieces(std::vector<ProbedPicture>& pictures, std::vector<ProbeTask>& tasks,
                     std::vector<std::size_t>& again, int workers) {
    if (!held_views_kept || held_views.size() != held_frames.size()) return;
    std::map<std::size_t, int> picture_of;  // held frame -> picture
    for (const auto& [frame, piece] : held_frames.to_probe_again(frames_probed_again)) {
        auto found = picture_of.find(frame);
        if (found == picture_of.end()) {
            const HeldView& held = held_views[frame];
            const FrameView& v = held.view;
            pictures.push_back({formula_of(v), plan_passes(v.p, v.q, v.rangex, v.rangey, held.width - 1, held.height - 1),
                                picture_pieces(held.width, held.height, workers)});
            again.push_back(frame);
            found = picture_of.emplace(frame, static_cast<int>(pictures.size()) - 1).first;
        }
        if (static_cast<std::size_t>(piece) < pictures[static_cast<std::size_t>(found->second)].pieces.size())
            tasks.push_back({found->second, piece});
    }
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
    e.view = {fractaltype, P, Q, RANGEX, RANGEY, ITER, G};
    const PictureEstimate picture = e.picture();
    std::vector<ProbedPicture> pictures;
    std::vector<ProbeTask> tasks;
    e.again.clear();
    e.order.clear();
    try {
        pictures.push_back({formula_of(e.view), plan_passes(P, Q, RANGEX, RANGEY, e.width - 1, e.height - 1), e.pieces});
        e.order = probe_order(picture.dots, e.height, e.pieces);
        for (int k : e.order) tasks.push_back({0, k});
        if (probe_held_next) add_held_pieces(pictures, tasks, e.again, e.workers);
    } catch (const std::bad_alloc&) {
        pictures.resize(std::min<std::size_t>(pictures.size(), 1));
        std::erase_if(tasks, [](const ProbeTask& t) { return t.picture != 0; });
        e.again.clear();
    }
    probe_held_next = false;
    if (pictures.empty() || !e.probe.start(preview_workers(), std::move(pictures), std::move(tasks)))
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
