/*
 * Reads keys on the prompt row, for a file name or a yes/no answer. The name is typed into a local
 * buffer and reaches FILEE only on Enter, which is how Escape can leave FILEE alone.
 */
#include "ui/text_entry.h"

#include "engine/program_state.h"
#include "host/clock.h"
#include "host/keyboard.h"
#include "host/speaker.h"
#include "kit/kit.h"
#include "ui/text_rows.h"

namespace vx::ui {

using namespace vx::kit;
using namespace vx::host;

bool enter_file_name() {
    // 50 blanks and two string ends: a 51st character takes the first of them.
    char tempiter[52];
    for (int k = 0; k < 50; ++k) tempiter[k] = ' ';
    tempiter[50] = '\0';
    tempiter[51] = '\0';
    int i = 0;
    menu_text("Filename:", 0, 500);
    while (true) {
        const int key = getch();
        if (key == 13) {
            engine::FILEE.assign(tempiter);
            return true;
        }
        if (key == 27) {
            engine::ERRORMSG = engine::MSG_INPUT_ABORTED;
            engine::BOKSTAV = 27;
            return false;
        }
        if (key == 8) {
            if (i > 0) {
                --i;
                tempiter[i] = ' ';
            }
        } else if (i < 51) {
            // At i = 50 the character replaces the first string end, and tempiter[51] still ends
            // the text; the limit of 51 protects that one.
            tempiter[i] = static_cast<char>(key);
            ++i;
        }
        menu_text(tempiter, 75, 500);
    }
}

// The result is dropped, so Escape shows only in ERRORMSG and BOKSTAV.
void ENTERFILENAME() { enter_file_name(); }

int SURE() {
    sound(800);
    delay(100);
    nosound();
    menu_text("Are you sure? (y/n)", 0, 500);
    while (true) {
        const int key = getch();
        // Only lower case counts; 'Y', Enter and Escape keep waiting.
        if (key == 'y') return 1;
        if (key == 'n') return 0;
    }
}

}  // namespace vx::ui
