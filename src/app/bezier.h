// The "bezier" demo: one cubic Bezier curve whose points move on circles and
// sine paths, redrawn once per retrace until a key is pressed.
#pragma once

namespace vx::app {

void BEZIER();

}  // namespace vx::app
