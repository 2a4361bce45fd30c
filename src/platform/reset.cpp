#include "platform/reset.h"

#include "platform/display.h"
#include "platform/dos_path.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace vx::platform {

void reset_platform() {
    use_backend(make_headless_backend());
    display.width = 0;
    display.height = 0;
    display.mode = TEXT_MODE;
    display.pixels.fill(0);
    display.palette = PaletteData{};
    display.blanked = false;
    display.frame_changed = false;
    display.pixels_drawn = false;
    display.palette_changed = false;
    kit_state = KitState{};
    pointer_state = PointerState{};
    reset_clock();
    reset_speaker();
    reset_input();
    reset_script();
    reset_screen_store();
    reset_machine_setting();
    forget_drive_root();
    reset_stop_signals();
}

}  // namespace vx::platform
