/*
 * Draws the title picture while the display is off, fades it in, then polls mouse and keyboard
 * until either ends the wait. The shared PCXPAL carries the colours from the file to the fades and
 * is read back before the switch to the next mode.
 */
#include "ui/title_picture.h"

#include "engine/program_state.h"
#include "host/clock.h"
#include "host/keyboard.h"
#include "host/mouse.h"
#include "host/pictures.h"
#include "host/speaker.h"
#include "kit/kit.h"

namespace vx::ui {

using namespace vx::kit;
using namespace vx::host;
using engine::BOKSTAV;
using engine::MBUTS;
using engine::MOUSE_X;
using engine::MOUSE_Y;

void LOAD_PICTURE(int page, int x, int y, int ram) {
    PCXPAL[0] = {0, 0, 0};
    PCXPAL[10] = {63, 63, 63};
    PAGEACTIVE(page);
    int xsize = 0, ysize = 0, numcol = 0;
    const int readable = PCXGETINFO(FILENAME.c_str(), xsize, ysize, numcol, PCXPAL);
    if (readable != 1) {
        sound(800);
        delay(1000);
        nosound();
        DRWSTRING(SET, 10, 0, "Error: VORBELIX.PCX not found", MAXX / 2 - 112, MAXY / 2 - 10);
    } else {
        // PCX files store 8-bit components, the palette here uses 0 to 63: 255 becomes 63, 130
        // becomes 32.
        for (RGB& entry : PCXPAL) {
            entry.r = static_cast<std::uint8_t>(entry.r / 4);
            entry.g = static_cast<std::uint8_t>(entry.g / 4);
            entry.b = static_cast<std::uint8_t>(entry.b / 4);
        }
    }
    VIDEOOFF();
    PALSET(PCXPAL, 0, 255);
    PCXPUT(SET, x, y, FILENAME.c_str());
    PALGET(PCXPAL, 0, 255);
    // Faded down while the display is still off, so the visible fade below starts from dark.
    PALIOAUTO(PCXPAL, 0, 255, -128);
    VIDEOON();
    PALIOAUTO(PCXPAL, 0, 255, 16);
    if (ram == 1) {
        DRWBOX(SET, 254, x - 4, y - 6, x + xsize + 5, y + ysize + 3);
        DRWBOX(SET, 253, x - 5, y - 5, x + xsize + 4, y + ysize + 4);
    }
    while (true) {
        MOUSESTATUS(MOUSE_X, MOUSE_Y, MBUTS);
        if ((MBUTS & 1) != 0) break;
        if (kbhit() != 0) {
            // Takes the key out of the queue, so the next reader does not get it.
            getch();
            break;
        }
    }
    BOKSTAV = 'k';
    VIDEOOFF();
    PALGET(PCXPAL, 0, 255);
    MOUSEEXIT();
    RES800();
    MOUSEENTER();
}

}  // namespace vx::ui
