/*
 * Puts the platform's shared state back to its starting values, setting the display and pointer
 * directly and calling a reset function for each other piece.
 */
#include "platform/reset.h"

#include "platform/display.h"
#include "platform/dos_path.h"
#include "platform/folder_index.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/signals.h"
#include "platform/sound_file.h"
#include "platform/video.h"

namespace vx::platform {

void reset_platform() {
    use_backend(make_headless_backend());
    display.width = 0;
    display.height = 0;
    display.mode = TEXT_MODE;
    // The whole array is cleared, not just the part the last mode used.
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
    // A recording still under way is discarded, not finished: its temporary file is removed.
    reset_sound_file();
    reset_input();
    reset_script();
    reset_screen_store();
    reset_machine_setting();
    forget_drive_root();
    forget_folders();
    reset_stop_signals();
}

}  // namespace vx::platform
