// The values of an animation's frames: P, Q, ITER and X move linearly from the start
// set to the end set, the zoom geometrically, multiplied on from frame to frame. Frame
// k of N is one step past frame k - 1; frame N is the end set.
#pragma once

namespace vx::engine {

struct FrameValues {
    double p = 0.0;
    double q = 0.0;
    double zoom = 1.0;
    double iter = 50.0;
    double g = 1.0;
};

// (end zoom / start zoom) to the power 1 / frames, the division first.
double animation_zoom_multiplier(double start_zoom, double stop_zoom, unsigned long frames);

// Frame `step` of `frames`: each linear value is ((end - start) / frames) * step + start,
// and the zoom is `previous_zoom` * `factor` (the start zoom before frame 1).
FrameValues next_frame_values(const FrameValues& start, const FrameValues& stop, unsigned long frames,
                              unsigned long step, double previous_zoom, double factor);

// Frame `step` as a run from frame 1 reaches it: the zoom multiplied `step` times.
FrameValues frame_values_at(const FrameValues& start, const FrameValues& stop, unsigned long frames,
                            unsigned long step);

}  // namespace vx::engine
