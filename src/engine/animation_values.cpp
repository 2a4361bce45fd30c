/*
 * Computes a frame's values between two end sets, the zoom by repeated multiplication and the rest
 * directly from the frame number. A single frame asked for by number replays the zoom's products
 * and then takes the same last step as a running animation, so both round alike. `frames` must not
 * be zero, as it is a divisor throughout.
 */
#include "engine/animation_values.h"

#include <cmath>

namespace vx::engine {

namespace {

// The difference is divided by the frame count before it is multiplied by the frame number.
double linear(double start, double stop, double frames, double step) {
    // From 10 to 20 in 4 frames, frame 3 is 2.5 * 3 + 10 = 17.5.
    return ((stop - start) / frames) * step + start;
}

}  // namespace

double animation_zoom_multiplier(double start_zoom, double stop_zoom, unsigned long frames) {
    // From zoom 1 to 16 in 4 frames the factor is 2.
    return std::pow(stop_zoom / start_zoom, 1.0 / static_cast<double>(frames));
}

FrameValues next_frame_values(const FrameValues& start, const FrameValues& stop, unsigned long frames,
                              unsigned long step, double previous_zoom, double factor) {
    const double k = static_cast<double>(step);
    const double n = static_cast<double>(frames);
    FrameValues values;
    values.p = linear(start.p, stop.p, n, k);
    values.q = linear(start.q, stop.q, n, k);
    values.iter = linear(start.iter, stop.iter, n, k);
    values.zoom = previous_zoom * factor;
    values.g = linear(start.g, stop.g, n, k);
    return values;
}

FrameValues frame_values_at(const FrameValues& start, const FrameValues& stop, unsigned long frames,
                            unsigned long step) {
    const double factor = animation_zoom_multiplier(start.zoom, stop.zoom, frames);
    double zoom = start.zoom;
    // Stops one product short, since next_frame_values applies the last: with factor 2 from zoom
    // 1, step 3 reaches 4 here and 8 there.
    for (unsigned long k = 1; k < step; ++k) zoom = zoom * factor;
    return next_frame_values(start, stop, frames, step, zoom, factor);
}

}  // namespace vx::engine
