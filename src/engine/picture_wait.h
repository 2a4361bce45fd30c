// The wait on a finished picture: f and b cycle the colours, the digits choose a
// palette, a click recentres and zooms (and asks for the next picture), the space bar
// returns to the caller.
#pragma once

#include "platform/types.h"

namespace vx::engine {

struct WaitState {
    int CYCLETOGGLE = 0;  // 1 while colour cycling is on; kept from picture to picture
    int DIRECTION = 0;    // 1 forwards, -1 backwards
    int MOUSEPIC = 0;     // 1 when the last wait ended by a click
};
inline constinit WaitState wait_state{};
inline constinit int& CYCLETOGGLE = wait_state.CYCLETOGGLE;
inline constinit int& DIRECTION = wait_state.DIRECTION;
inline constinit int& MOUSEPIC = wait_state.MOUSEPIC;

// The crosshair shown over a computed picture: a cross of colour 1 edged with colour 0.
extern const platform::MouseCursor BIGMOUSECURSOR;

// Turns until BOKSTAV is a space (at least one).
void wait_on_picture();

}  // namespace vx::engine
