// The animation at a glance, top right on the main screen: start and end frame,
// frames, estimated and calculation time.
#pragma once

namespace vx::anim {

void DRAWANIMINFO();

}  // namespace vx::anim
