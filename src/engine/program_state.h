// State that the whole program shares: the last key, the pending status message, the
// file name of pictures and frames, and the last pointer reading.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace vx::engine {

// Status messages, shown once by the main screen at its next redraw.
inline constexpr int MSG_WELCOME = 0;
inline constexpr int MSG_NONE = -1;
inline constexpr int MSG_CALCULATIONS_ABORTED = 1;
inline constexpr int MSG_PREVIEW_ABORTED = 2;
inline constexpr int MSG_VALUES_DEFAULT = 4;
inline constexpr int MSG_INPUT_ABORTED = 5;
inline constexpr int MSG_SAVE_FAILED = 6;
inline constexpr int MSG_PICTURE_SAVED = 7;
inline constexpr int MSG_ANIMATION_SAVED = 8;

struct ProgramState {
    signed char BOKSTAV = 0;  // the last key read by any loop: 27 stops a render, a blank ends its display
    std::int16_t ERRORMSG = MSG_WELCOME;
    // The picture's file name, blank padded; also the base name and, during a run, the
    // name of each animation frame (room for the longest frame name that can be formed).
    FixedText<63> FILEE{"\\test.pcx                                                 "};
    int ER = 0;  // result of the last picture write, 1 for success
    int MOUSE_X = 0;
    int MOUSE_Y = 0;
    int MBUTS = 0;  // bit 0 left button, bit 1 right
};
inline constinit ProgramState program_state{};
inline constinit signed char& BOKSTAV = program_state.BOKSTAV;
inline constinit std::int16_t& ERRORMSG = program_state.ERRORMSG;
inline constinit FixedText<63>& FILEE = program_state.FILEE;
inline constinit int& ER = program_state.ER;
inline constinit int& MOUSE_X = program_state.MOUSE_X;
inline constinit int& MOUSE_Y = program_state.MOUSE_Y;
inline constinit int& MBUTS = program_state.MBUTS;

}  // namespace vx::engine
