#include "app/startup.h"

#include <cstdlib>
#include <ctime>

#include "app/configuration.h"
#include "app/machine_checks.h"
#include "app/shutdown.h"
#include "cd/player.h"
#include "platform/mouse.h"
#include "ui/buttons.h"
#include "ui/title_picture.h"

namespace vx::app {

namespace {
// The standard time functions, which time the renderings, run in this zone.
char TZSTR[] = "TZ=PST8PDT";
}  // namespace

void normal_start() {
    LOADFILES();
    std::atexit(END);
    cd::cd_start_up();
    INIT_GRAPHICS(640);
    INIT_MOUSE();
    ui::LOAD_PICTURE(0, 0, 0, 0);
    platform::MOUSESHOW();
    putenv(TZSTR);
    tzset();
    ui::SET_BUTTON_PAL();
    // The main menu is the next step of the start; until it is part of the program,
    // the start ends here as after a confirmed Quit.
    std::exit(0);
}

}  // namespace vx::app
