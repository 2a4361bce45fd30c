#pragma once

// The benchmark's 1024x768 views, shared by vorbelix-bench and kernel-probe.

#include "engine/formulas.h"

namespace vx::bench {

struct Scene {
    const char* name;
    double p, q, zoom, iter;
    int fractaltype;
};

// The five scenes of vorbelix-bench, in the order of its lines.
constexpr Scene scenes[] = {
    {"default", -0.5, 0.0, 1.0, 1000.0, engine::mandel},
    {"seahorse", -0.7436447860, 0.1318252536, 100000.0, 5000.0, engine::mandel},
    {"interior", -0.1, 0.0, 8.0, 10000.0, engine::mandel},
    {"z4", 0.0, 0.0, 1.0, 2000.0, engine::mandel_z4},
    {"cos", 0.0, 0.0, 1.0, 500.0, engine::mandel_cos},
};

// The one more that kernel-probe runs: the fun formula.
constexpr Scene fun_scene{"fun", -0.2, 0.0, 1.0, 1000.0, engine::mandel_fun};

}  // namespace vx::bench
