// The wait on a finished picture: f and b cycle the colours, the digits choose a
// palette, a click recentres and zooms (and asks for the next picture), the space bar
// returns to the caller.
#pragma once

#include <cstdint>

#include "kit/kit.h"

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

// Which presses the wait has taken as clicks: a press counts once, however long it is
// held, and a button held on counts again at the pace of a key's auto-repeat.
struct ClickRepeat {
    std::uint32_t taken[2]{};    // press counts already taken, left and right
    std::int64_t taken_at[2]{};  // when a click of that button was last taken
};
inline constinit ClickRepeat click_repeat{};

// A held button's first repeat comes no sooner than this after its press, the next ones
// at least this far apart.
inline constexpr std::int64_t REPEAT_DELAY_US = 500000;
inline constexpr std::int64_t REPEAT_INTERVAL_US = 333000;

// Whether the button of `button_bit` (1 left, 2 right), found down in `buttons`, counts
// as a click now.
bool click_taken(int button_bit, int buttons);

// The crosshair shown over a computed picture: a cross of colour 1 edged with colour 0.
extern const kit::MouseCursor BIGMOUSECURSOR;

// Turns until BOKSTAV is a space (at least one).
void wait_on_picture();

}  // namespace vx::engine
