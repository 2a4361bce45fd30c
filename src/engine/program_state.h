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

// What the machine checks at the start found (the main menu's information shows it, the
// shutdown report tells it).
struct MachineChecks {
    int VMODE = 0;        // the text mode at start, restored at the end
    FixedText<57> BUF{};  // the display chip's name, empty when not identified
    int MOUSE2 = 0;       // mouse buttons; 0 or less: no mouse
    int MJV = 0;          // mouse driver version
    int MNV = 0;
    int TP = 0;            // mouse type 1..5
    int I2 = 0;            // the mouse's interrupt
    FixedText<12> BUF2{};  // the mouse type's name, empty without a mouse
    int CPU = 0;
    int MEM = 0;      // video memory, KB
    int XMSMEM = 0;   // free extended memory, KB
    int HANDLES = 0;  // free extended-memory handles
    int SLUTT1 = 0;   // display chip not identified
    int SLUTT2 = 0;   // no mouse
    int SLUTT3 = 0;   // less than 1024 KB of video memory
    int SLUTT4 = 0;   // processor too slow
    int SLUTT6 = 0;   // not enough extended memory
};
inline constinit MachineChecks machine_checks{};
inline constinit int& VMODE = machine_checks.VMODE;
inline constinit FixedText<57>& BUF = machine_checks.BUF;
inline constinit int& MOUSE2 = machine_checks.MOUSE2;
inline constinit int& MJV = machine_checks.MJV;
inline constinit int& MNV = machine_checks.MNV;
inline constinit int& TP = machine_checks.TP;
inline constinit int& I2 = machine_checks.I2;
inline constinit FixedText<12>& BUF2 = machine_checks.BUF2;
inline constinit int& CPU = machine_checks.CPU;
inline constinit int& MEM = machine_checks.MEM;
inline constinit int& XMSMEM = machine_checks.XMSMEM;
inline constinit int& HANDLES = machine_checks.HANDLES;
inline constinit int& SLUTT1 = machine_checks.SLUTT1;
inline constinit int& SLUTT2 = machine_checks.SLUTT2;
inline constinit int& SLUTT3 = machine_checks.SLUTT3;
inline constinit int& SLUTT4 = machine_checks.SLUTT4;
inline constinit int& SLUTT6 = machine_checks.SLUTT6;

}  // namespace vx::engine
