// The view record of the picture the image parameters define, as it is written into
// every saved picture.
#pragma once

#include "kit/kit.h"

namespace vx::engine {

// FRACTAL's formula, P, Q, ZOOM, ITER and G.
kit::ViewRecord view_record_of_image_params();

}  // namespace vx::engine
