#include "engine/preview.h"

#include <cstdint>
#include <vector>

#include "engine/colouring.h"
#include "engine/estimate.h"
#include "engine/formulas.h"
#include "engine/frame_render.h"
#include "engine/image_params.h"
#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/program_state.h"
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

}  // namespace

void DOFRACTAL2(Estimate* estimate) {
    if (estimate != nullptr) estimate->end_probe();  // the pool is the preview's
    derive_view();
    const int fractaltype = fractal_type();
    const double dx = 2 * RANGEX / PREVIEW_WIDTH;
    const double dy = 2 * RANGEY / PREVIEW_HEIGHT;
    const int right = PREVIEW_LEFT + PREVIEW_WIDTH;       // 407
    const int bottom = PREVIEW_TOP + PREVIEW_HEIGHT - 1;  // 120
    const FrameView view{fractaltype, P, Q, RANGEX, RANGEY, ITER, G};

    // The dots' P1 and Q1 values, reached by the walk's additions.
    PassPlan dots{PREVIEW_LEFT, PREVIEW_TOP, P1, Q1, {}, {}};
    for (double p1 = P1, x = PREVIEW_LEFT; x < right; x += 2, p1 = p1 + dx) dots.columns.push_back(p1);
    for (double q1 = Q1, y = PREVIEW_TOP; y <= bottom; y += 2, q1 = q1 + dy) dots.rows.push_back(q1);

    drop_prepared_picture();
    PictureJob& job = screen_job();
    PictureOutput output;
    output.kind = PictureOutput::Kind::counts;
    // Without the memory for the pool's rows the dots are computed here, one at a time.
    job.keep_steps(estimate != nullptr);
    WorkTimer& timer = estimate != nullptr ? estimate->timer() : work_timer();
    const std::int64_t began = timer.now_ns();
    std::int64_t computed = began;  // when the last row drawn was done
    const bool pool = job.begin(estimate != nullptr ? estimate->pool() : shared_worker_pool(), {fractaltype, ITER, G},
                                {&dots, 1}, output, {Estimate::dot_rows_per_piece, 0});
    if (pool) job.start();

    XCORD = PREVIEW_LEFT;
    YCORD = PREVIEW_TOP;
    int row = 0;
    // The first row is always drawn.
    do {
        if (pool && !await_row(job, row)) break;  // Escape while the row was computed: it is not drawn
        if (pool && estimate != nullptr) computed = timer.now_ns();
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
    job.keep_steps(false);
    if (estimate != nullptr) {
        if (!pool) computed = timer.now_ns();
        PreviewMeasure measure;
        if (pool) {
            const int columns = static_cast<int>(dots.columns.size());
            for (int r = 0; r < row; ++r)
                measure.steps.insert(measure.steps.end(), job.row_steps(r), job.row_steps(r) + columns);
            measure.columns = columns;
            measure.rows = row;
        }
        measure.dots_ms = static_cast<double>(computed - began) * 1e-6;
        measure.whole = pool && row == static_cast<int>(dots.rows.size());
        const auto [width, height] = resolution_screen_size();
        estimate->add_preview(measure, {view, width, height, resolution_factor()});
    }
    if (BOKSTAV == 27) ERRORMSG = MSG_PREVIEW_ABORTED;
}

}  // namespace vx::engine
