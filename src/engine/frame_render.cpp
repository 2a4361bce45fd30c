#include "engine/frame_render.h"

#include <memory>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/image_params.h"
#include "engine/passes.h"
#include "engine/row_pool.h"

namespace vx::engine {

FrameView view_of_image_params() {
    FrameView view;
    view.fractaltype = fractal_type();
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
    std::unique_ptr<RowPool> own;
    if (hooks.threads > 0) own = std::make_unique<RowPool>(hooks.threads);
    RowPool& pool = own ? *own : shared_row_pool();
    const auto passes = plan_passes(view.p, view.q, view.rangex, view.rangey, width - 1, height - 1);
    long total = 0;
    for (const PassPlan& pass : passes) total += static_cast<long>(pass.rows.size());
    long done = 0;
    for (const PassPlan& pass : passes) {
        if (hooks.stop != nullptr && hooks.stop->load()) return false;
        pool.start({view.fractaltype, view.iter, view.g, pass.columns, pass.rows});
        for (std::size_t r = 0; r < pass.rows.size(); ++r) {
            if (hooks.stop != nullptr && hooks.stop->load()) {
                pool.finish();
                return false;
            }
            const std::uint32_t* counts = pool.row(static_cast<int>(r));
            std::uint8_t* line = out + static_cast<std::ptrdiff_t>(pass.first_row + 2 * r) * stride;
            for (std::size_t i = 0; i < pass.columns.size(); ++i)
                line[pass.first_column + 2 * i] = static_cast<std::uint8_t>(colour_index(counts[i]));
            ++done;
            if (hooks.progress) hooks.progress(done, total);
        }
        pool.finish();
    }
    return true;
}

}  // namespace vx::engine
