// One pixel against the reference orbit: its difference from the reference iterated
// in doubles (or doubles with exponents), rebased to the start of the reference
// whenever the pixel's own value becomes smaller than its difference.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "deep/bla.h"
#include "deep/floatexp.h"
#include "deep/reference.h"

namespace vx::deep {

// Below this a difference is held with an exponent of its own, so that its square
// and its products still have all their bits; above it plain doubles take over.
inline constexpr double ext_below = 0x1p-480;
inline constexpr std::int64_t double_above_exponent = -450;

struct PixelCounters {
    std::uint64_t steps = 0;
    std::uint64_t skipped = 0;
    std::uint64_t rebases = 0;
};

struct Perturbation {
    int fractaltype = 1;
    const ReferenceOrbit* reference = nullptr;
    const Bla* bla = nullptr;                 // null: every step one by one
    long nmax = 1;                            // the first whole number of steps not below ITER (at least 1)
    bool extended = false;                    // differences may need exponents of their own
    const std::atomic<bool>* stop = nullptr;  // looked at every few thousand steps; may be null
};

// The count of the pixel whose offset from the centre is (cx, cy) into `count`: 0 at
// the cap. False when the stop flag ended it first (`count` left as it was).
bool perturbed_count(const Perturbation& k, const FloatExp& cx, const FloatExp& cy, PixelCounters& counters,
                     std::uint32_t& count);

}  // namespace vx::deep
