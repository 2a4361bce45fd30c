// A whole picture of any size as colour indexes: the renderer's four passes with its
// stepping, the counts of the fast kernels and SETPOINT's colour rule, on every core.
// The explorer's pictures come from it, and so do vorbelix-render's larger ones.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/picture_job.h"

namespace vx::engine {

struct FrameView {
    int fractaltype = 1;  // 1..5, as fractal_type() gives it
    double p = 0.0;       // centre
    double q = 0.0;
    double rangex = 5.4;  // size of the view in the plane
    double rangey = 4.0;
    double iter = 50.0;
    double g = 1.0;
};

// The view of the image parameters (P, Q, ZOOM, ITER, G, FRACTAL), sized as the
// renderer derives it: 5.4 x 4.0 over ZOOM.
FrameView view_of_image_params();

// What the kernels compute of the view's points.
inline PictureFormula formula_of(const FrameView& view) { return {view.fractaltype, view.iter, view.g}; }

struct FrameHooks {
    // Raised from outside (Escape, a signal): the work ends within a few thousand steps.
    const std::atomic<bool>* stop = nullptr;
    // Called on the calling thread after rows are done: rows done so far of all passes.
    std::function<void(long rows_done, long rows_total)> progress;
    int threads = 0;  // workers; 0: the shared pool, one per core
};

// Colour indexes of every pixel of a width * height picture (largest coordinates
// width - 1 and height - 1) into `out`, rows `stride` bytes apart. False when `stop`
// ended the work first; the rows finished by then are written, the others untouched.
bool render_frame_indexes(const FrameView& view, int width, int height, std::uint8_t* out, std::ptrdiff_t stride,
                          const FrameHooks& hooks = {});

}  // namespace vx::engine
