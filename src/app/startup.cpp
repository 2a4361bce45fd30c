/*
 * Brings up the interactive program in order, with LOADFILES ahead of atexit so that a
 * configuration error exits without running END.
 */
#include "app/startup.h"

#include <cstdlib>
#include <ctime>

#include "anim/animation_menu.h"
#include "anim/info_panel.h"
#include "app/configuration.h"
#include "app/machine_checks.h"
#include "app/shutdown.h"
#include "cd/player.h"
#include "host/mouse.h"
#include "screens/main_menu.h"
#include "screens/main_screen.h"
#include "ui/buttons.h"
#include "ui/title_picture.h"

namespace vx::app {

namespace {
// The standard time functions, which time the renderings, run in this zone.
char TZSTR[] = "TZ=PST8PDT";
}  // namespace

void join_animation_to_screens() { screens::animation_parts = {anim::ANIMATION, anim::DRAWANIMINFO}; }

void normal_start() {
    LOADFILES();
    std::atexit(END);
    cd::cd_start_up();
    INIT_GRAPHICS(640);
    INIT_MOUSE();
    ui::LOAD_PICTURE(0, 0, 0, 0);
    kit::MOUSESHOW();
    // putenv keeps a pointer to the string itself, so TZSTR must be a writable array that outlives
    // this call; tzset then applies it.
    putenv(TZSTR);
    tzset();
    ui::SET_BUTTON_PAL();
    join_animation_to_screens();
    screens::MAIN_FRACTAL();
}

}  // namespace vx::app
