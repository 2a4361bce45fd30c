// Writing the picture on the screen to the PCX file named in FILEE.
#pragma once

#include <functional>

namespace vx::engine {

// The whole screen of the current mode; ER and the status message tell how it went.
void SAVEPIC();
// SAVEPIC, with `meanwhile` run once: as soon as the picture is encoded, while the file
// is written (an animation starts on its next frame there).
void save_picture_while(const std::function<void()>& meanwhile);

}  // namespace vx::engine
