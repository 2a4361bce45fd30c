#include "engine/colour_cycling.h"

#include "engine/renderer.h"
#include "platform/video.h"

namespace vx::engine {

void COLORCYCLE(int colorstep) {
    // Entry 0, the colour of points that never escape, stays.
    platform::PALROTATE(PALE, 1, 255, colorstep);
    platform::PALGET(PALE, 1, 255);
}

}  // namespace vx::engine
