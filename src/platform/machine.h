// What the machine checks find: honest answers for this computer, each of which
// VORBELIX_MACHINE can replace to stage another machine.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace vx::platform {

VGAChipset WHICHVGA();             // 16 when a display can be used, 0 when none
int WHICHCPU();                    // 86, 286, 386, 486, 586
int WHICHMEM();                    // video memory in KB
void WHICHXMS(int& kb, int& handles);  // free memory in KB, free screen-store handles

// The answers that do not depend on the display.
struct Machine {
    int mouse_buttons = 3;
    int mouse_type = 4;  // PS/2
    int mouse_irq = 12;
    int mouse_major = 0;  // the SDL version stands for the mouse driver's
    int mouse_minor = 0;
    int cpu = 586;
    int video_kb = 1024;
};
const Machine& machine();

// Applies VORBELIX_MACHINE words ("vga=0 mouse=0 cpu=386 ..."); keys left out keep what
// was found. Returns false with a message on a malformed setting, changing nothing.
bool apply_machine_setting(std::string_view setting, std::string& error);
// Forgets every staged answer.
void reset_machine_setting();

}  // namespace vx::platform
