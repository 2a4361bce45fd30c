// The view's size in the plane, in high precision.
#pragma once

#include <mpfr.h>

#include "deep/deep.h"

namespace vx::deep {

// RANGEX and RANGEY of `view` at `bits` of precision: 5.4 x 4.0 over the zoom, or
// with --square the height kept and the width made to give square pixels.
void plane_size(const View& view, long bits, mpfr_ptr rangex, mpfr_ptr rangey);

}  // namespace vx::deep
