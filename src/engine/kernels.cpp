#include "engine/kernels.h"

#include "engine/formulas.h"

namespace vx::engine {

void count_points(int fractaltype, const double* p1, int n, double q1, double iter, double g,
                  std::uint32_t* counts) {
    for (int i = 0; i < n; ++i) {
        Orbit orbit;
        calc_point(fractaltype, p1[i], q1, iter, g, orbit);
        counts[i] = static_cast<std::uint32_t>(orbit.K);
    }
}

const char* kernel_name() { return "scalar"; }

}  // namespace vx::engine
