/*
 * Puts the shared state of each layer back to its starting value by assigning freshly constructed
 * structs over the global ones. Frame files and the host are reset through their own functions
 * before the plain state is overwritten. Three settings need a call afterwards because they are
 * choices rather than fields cleared here: the pixel path, the prepared picture and the CD driver.
 */
#include "app/reset.h"

#include "anim/animation_model.h"
#include "app/command_line.h"
#include "app/machine_checks.h"
#include "app/startup.h"
#include "cd/driver.h"
#include "cd/player.h"
#include "cd/requests.h"
#include "engine/colouring.h"
#include "engine/frame_files.h"
#include "engine/image_params.h"
#include "engine/palettes.h"
#include "engine/picture_wait.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/stored_picture.h"
#include "engine/timing.h"
#include "host/reset.h"
#include "screens/dialogs.h"
#include "screens/main_menu.h"
#include "screens/main_screen.h"
#include "ui/buttons.h"
#include "ui/text_rows.h"
#include "ui/title_picture.h"

namespace vx::app {

void reset_program() {
    engine::reset_frame_files();
    host::reset_host();

    engine::image_params = engine::ImageParams{};
    engine::working_values = engine::WorkingValues{};
    engine::renderer_state = engine::RendererState{};
    engine::time_stamps = engine::TimeStamps{};
    engine::wait_state = engine::WaitState{};
    engine::click_repeat = engine::ClickRepeat{};
    engine::pixel_sound = engine::PixelSound{};
    engine::stored_picture = engine::StoredPicture{};
    engine::program_state = engine::ProgramState{};
    engine::palette_files = engine::PaletteFiles{};
    engine::use_pixel_path(engine::PixelPath::fast);
    engine::drop_prepared_picture();

    ui::button_table = ui::ButtonTable{};
    ui::value_texts = ui::ValueTexts{};
    ui::title_state = ui::TitleState{};

    screens::shown_times = screens::ShownTimes{};
    screens::menu_state = screens::MenuState{};
    screens::dialog_state = screens::DialogState{};
    // normal_start makes this connection in a real run; repeating it here lets the screens reach
    // the animation without going through that start.
    join_animation_to_screens();

    anim::animation_frames = anim::AnimationFrames{};
    anim::animation_run = anim::AnimationRun{};

    cd::cd_blocks = cd::CdBlocks{};
    cd::cd_player = cd::CdPlayer{};
    // The next active_driver call reads VORBELIX_CDROM again.
    cd::forget_driver();

    engine::machine_checks = engine::MachineChecks{};
    // ERR and INF are references into this struct, so the one assignment clears both.
    start_state = StartState{};
}

}  // namespace vx::app
