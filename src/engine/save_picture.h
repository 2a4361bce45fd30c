// Writing the picture on the screen to the PCX file named in FILEE.
#pragma once

namespace vx::engine {

// The whole screen of the current mode; ER and the status message tell how it went.
void SAVEPIC();

}  // namespace vx::engine
