// What the machine has, found before any graphics mode is set, and the start stopped
// when a requirement is not met.
#pragma once

#include "kit/kit.h"

namespace vx::app {

struct MachineChecks {
    int VMODE = 0;         // the text mode at start, restored at the end
    FixedText<57> BUF{};   // the display chip's name, empty when not identified
    int MOUSE2 = 0;        // mouse buttons; 0 or less: no mouse
    int MJV = 0;           // mouse driver version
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

// The name of a display chip number, or nullptr when it is not identified.
const char* chip_name(int chip);
// The name of a mouse type.
const char* mouse_type_name(int type);

// Every check, then (unless one failed or a report is wanted) the mode of `resolution`
// (320, 640, 800, 1024) and the ten palettes. Ends the program with status 1 on failure.
void INIT_GRAPHICS(int resolution);
// The arrow pointer, mouse handling on.
void INIT_MOUSE();

}  // namespace vx::app
