// Bilinear approximation: while a pixel's difference d from the reference is small
// enough, 2^l steps of the reference from step m act on it as one linear map,
// d -> A d + B c, with c the pixel's offset from the centre. A table of such maps for
// runs of 1, 2, 4, ... steps lets a pixel skip the long stretches of an orbit where
// nothing but the reference itself happens.
//
// Each single step's map drops the difference's higher powers; it is taken only
// while they are below `epsilon` times the linear part, so over a run the relative
// error stays near epsilon times the run's length. With epsilon at the double's own
// rounding (2^-53) the skipped steps are as exact as computed ones.
#pragma once

#include <atomic>
#include <vector>

#include "deep/reference.h"

namespace vx::deep {

inline constexpr double bla_epsilon = 0x1p-53;

struct BlaStep {
    double a11 = 1, a12 = 0, a21 = 0, a22 = 1;  // A
    double b11 = 0, b12 = 0, b21 = 0, b22 = 0;  // B
    double radius = 0;                          // valid while |d| < radius
    long length = 1;                            // steps it covers
};

class Bla {
public:
    // The table for `orbit` under formula `fractaltype`, for offsets |c| <= max_offset.
    // A raised `stop` ends the building early, with the table unfinished.
    Bla(int fractaltype, const ReferenceOrbit& orbit, double max_offset, double epsilon = bla_epsilon,
        const std::atomic<bool>* stop = nullptr);

    // False when `stop` ended the building: such a table is not to be used.
    bool complete() const { return complete_; }
    int levels() const { return static_cast<int>(levels_.size()); }
    // The map of 2^level steps from reference step m (m - 1 a multiple of 2^level), or
    // null where the table has none.
    const BlaStep* at(int level, long m) const {
        const auto& row = levels_[static_cast<std::size_t>(level)];
        const long j = (m - 1) >> level;
        return j < static_cast<long>(row.size()) ? &row[static_cast<std::size_t>(j)] : nullptr;
    }

    // The longest map that holds for a difference of squared size `d2` at step m and
    // covers at most `room` steps; null when no run of two steps or more holds.
    const BlaStep* find(long m, double d2, long room) const {
        if (m < 1) return nullptr;
        int level = m == 1 ? levels() - 1 : __builtin_ctzl(static_cast<unsigned long>(m - 1));
        if (level > levels() - 1) level = levels() - 1;
        for (; level >= 1; --level) {
            if ((1L << level) > room) continue;
            const BlaStep* s = at(level, m);
            if (s != nullptr && d2 < s->radius * s->radius) return s;
        }
        return nullptr;
    }

private:
    std::vector<std::vector<BlaStep>> levels_;
    bool complete_ = true;
};

// The single step's map at reference point (x, y), as the table starts from it.
BlaStep single_step(int fractaltype, double x, double y, double epsilon);
// The map of `first` followed by `second`.
BlaStep merged(const BlaStep& first, const BlaStep& second, double max_offset);

}  // namespace vx::deep
