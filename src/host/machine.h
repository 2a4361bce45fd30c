// What the machine checks find: honest answers for this computer, each of which
// VORBELIX_MACHINE can replace to stage another machine.
#pragma once

#include <string>
#include <string_view>

#include "kit/kit.h"

namespace vx::host {

kit::VGAChipset WHICHVGA();            // 16 when a display can be used, 0 when none
int WHICHCPU();                        // 86, 286, 386, 486, 586
int WHICHMEM();                        // video memory in KB
void WHICHXMS(int& kb, int& handles);  // free memory in KB, free screen-store handles

// The answers that do not depend on the display.
struct Machine {
    int mouse_buttons = 3;
    int mouse_type = 4;  // PS/2
    int mouse_irq = 12;
    int mouse_major = 0;  // the window library's version stands for the mouse driver's
    int mouse_minor = 0;
    int cpu = 586;
    int video_kb = 1024;
};
const Machine& machine();
// The version of the library that drives the pointer, found by the program's start.
void set_pointer_driver_version(int major, int minor);

// Applies VORBELIX_MACHINE words ("vga=0 mouse=0 cpu=386 ..."); keys left out keep what
// was found. Returns false with a message on a malformed setting, changing nothing.
bool apply_machine_setting(std::string_view setting, std::string& error);
// Forgets every staged answer and the pointer driver's version.
void reset_machine_setting();

}  // namespace vx::host
