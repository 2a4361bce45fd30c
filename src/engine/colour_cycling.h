// Colour cycling: the palette of the picture moved one step through entries 1..255.
#pragma once

namespace vx::engine {

void COLORCYCLE(int colorstep);

}  // namespace vx::engine
