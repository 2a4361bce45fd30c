/*
 * Turns the current image parameters into a view, and a view into a buffer of colour indexes. The
 * picture is split into interleaved passes, each taking every second row and column from its own
 * starting ones. A PictureJob computes their rows on a pool while the calling thread waits for
 * them in order and reports progress; if the job cannot begin, that thread computes the same
 * passes itself.
 */
#include "engine/frame_render.h"

#include <memory>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/image_params.h"
#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/row_pool.h"

namespace vx::engine {

FrameView view_of_image_params() {
    FrameView view;
    view.fractaltype = fractal_type();
    // The view shrinks as ZOOM grows: at ZOOM 2 it is 2.7 by 2.0.
    const double zoom2 = 1 / ZOOM;
    view.p = P;
    view.q = Q;
    view.rangex = zoom2 * 5.4;
    view.rangey = zoom2 * 4.0;
    view.iter = ITER;
    view.g = G;
    return view;
}

bool render_frame_indexes(const FrameView& view, int width, int height, std::uint8_t* out, std::ptrdiff_t stride,
                          const FrameHooks& hooks) {
    if (width < 2 || height < 2 || out == nullptr) return false;
    std::unique_ptr<WorkerPool> own;
    // Declared before the job, so a private pool is destroyed after it on every return.
    if (hooks.threads > 0) own = std::make_unique<WorkerPool>(hooks.threads);
    WorkerPool& pool = own ? *own : shared_worker_pool();
    const auto passes = plan_passes(view.p, view.q, view.rangex, view.rangey, width - 1, height - 1);
    PictureOutput output;
    output.out = out;
    output.stride = stride;
    PictureJob job;
    if (!job.begin(pool, {view.fractaltype, view.iter, view.g}, passes, output, {}, hooks.stop)) {
        // Without the memory for the pool's rows: pixel by pixel on this thread.
        for (const PassPlan& pass : passes)
            for (std::size_t j = 0; j < pass.rows.size(); ++j) {
                if (hooks.stop != nullptr && hooks.stop->load()) return false;
                // Pass rows are two picture rows apart: with first_row 1, j = 3 lands on picture
                // row 7.
                std::uint8_t* line = out + static_cast<std::ptrdiff_t>(pass.first_row + 2 * j) * stride;
                for (std::size_t i = 0; i < pass.columns.size(); ++i) {
                    Orbit orbit;
                    calc_point(view.fractaltype, pass.columns[i], pass.rows[j], view.iter, view.g, orbit);
                    line[pass.first_column + 2 * i] = static_cast<std::uint8_t>(colour_index(orbit.K));
                }
            }
        return true;
    }
    job.start();
    const long total = job.rows();
    for (int row = 0; row < job.rows(); ++row) {
        // The rows land in order here; a long one is waited for in slices, so a raised
        // stop flag is seen at once.
        while (!job.wait_row(row, 20))
            if (job.stopped()) break;
        // Asked again because the wait also ends on a stop; a row completed by then still counts.
        if (!job.row_done(row)) {
            job.finish();
            return false;
        }
        if (hooks.progress) hooks.progress(row + 1, total);
    }
    job.finish();
    return true;
}

}  // namespace vx::engine
