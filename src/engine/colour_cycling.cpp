#include "engine/colour_cycling.h"

#include "engine/renderer.h"
#include "kit/kit.h"

namespace vx::engine {

void COLORCYCLE(int colorstep) {
    // Entry 0, the colour of points that never escape, stays.
    kit::PALROTATE(PALE, 1, 255, colorstep);
    kit::PALGET(PALE, 1, 255);
}

}  // namespace vx::engine
