/*
 * Builds a dialog's buttons and polls the mouse until a click picks one of them, with PRESSED
 * carrying the result.
 */
#include "screens/dialogs.h"

#include "engine/program_state.h"
#include "host/mouse.h"
#include "ui/buttons.h"

namespace vx::screens {

using namespace vx::engine;
using namespace vx::ui;

int dialog_click() {
    do {
        host::MOUSESTATUS(MOUSE_X, MOUSE_Y, MBUTS);
    } while ((MBUTS & 1) == 0);
    CHECK_BUTTONS();
    if (PRESSED == NO_BUTTON) ALREADYPRESSED = 1;
    return PRESSED;
}

void make_dialog(const char* const* labels, const int* tops, int count, int x, int width, int label_length) {
    kit::MOUSEHIDE();
    SET_BUTTON_PAL();
    // Starting again from 0 drops the previous screen's buttons, so button numbers follow the
    // order of `labels`.
    NR_OF_BUTTONS = 0;
    for (int n = 0; n < count; ++n) {
        BUTTON_TEXT.assign(labels[n], static_cast<std::size_t>(label_length));
        MAKE_BUTTON(x, tops[n], width);
    }
    kit::MOUSESHOW();
}

}  // namespace vx::screens
