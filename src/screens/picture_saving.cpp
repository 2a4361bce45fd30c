/*
 * Asks for a file name, normalises it in FILEE and runs START_FRACTAL with SAVE set and the stored
 * picture's resolution; RESO is swapped for that one call and then put back.
 */
#include "screens/picture_saving.h"

#include "engine/image_params.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/stored_picture.h"
#include "screens/main_menu.h"
#include "ui/text_entry.h"

namespace vx::screens {

using namespace vx::engine;

namespace {
constexpr int MSG_NAME_TOO_LONG = 38;
}

bool apply_picture_name_rules() {
    const std::size_t length = FILEE.length();
    std::size_t end = 0;  // I: the first '.' or blank, or the string end
    while (end < length && FILEE[end] != '.' && FILEE[end] != ' ') ++end;
    std::size_t base = 0;
    for (std::size_t k = 0; k < end; ++k)
        if (FILEE[k] == '\\' || FILEE[k] == '/') base = k + 1;
    bool usable = true;
    if (end - base > 8) {
        ERRORMSG = MSG_NAME_TOO_LONG;
        usable = false;
    }
    // The extension overwrites what follows the name: "my pic" ends at 2 and becomes "my.pcx". A
    // refused name gets it as well.
    if (FILEE[end] != '.') {
        const char extension[] = ".pcx";
        for (std::size_t k = 0; k < 4 && end + k < FILEE.width(); ++k) FILEE[end + k] = extension[k];
    }
    return usable;
}

void save_picture_sequence() {
    const bool confirmed = ui::enter_file_name();
    const bool usable = apply_picture_name_rules();
    if (!confirmed || !usable) return;
    SWITCHSCR = 1;
    SAVE = 1;
    // RESO has to be kept before SAVERES replaces it, or the resolution chosen in the menu would
    // be lost.
    SAVERES2.assign(RESO, 8);
    RESO.assign(SAVERES, 8);
    START_FRACTAL();
    RESO.assign(SAVERES2, 8);
    SAVE = 0;
    back_to_menu_mode();
}

}  // namespace vx::screens
