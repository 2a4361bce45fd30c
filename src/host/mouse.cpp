/*
 * Reads the pointer from the kit after an input poll, and takes the mouse's description from
 * machine().
 */
#include "host/mouse.h"

#include "host/input.h"
#include "host/machine.h"
#include "host/script.h"
#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

void MOUSESTATUS(int& x, int& y, int& buttons) {
    // Polling comes first, so that whatever input it brings in is part of this reading.
    input_poll();
    kit::read_pointer(x, y, buttons);
    script_on_pointer_read();
}

int WHICHMOUSE() { return machine().mouse_buttons; }

void MOUSEINFO(int& major, int& minor, int& type, int& irq) {
    const Machine& m = machine();
    major = m.mouse_major;
    minor = m.mouse_minor;
    type = m.mouse_type;
    irq = m.mouse_irq;
}

}  // namespace vx::host
