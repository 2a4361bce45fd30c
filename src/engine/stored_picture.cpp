/*
 * Keeps one screen copy in HANDLE for redisplay; a store replaces it, freeing the old one first,
 * unless SAVE is 1.
 */
#include "engine/stored_picture.h"

#include "engine/image_params.h"
#include "engine/renderer.h"
#include "host/mouse.h"
#include "kit/kit.h"

namespace vx::engine {

using namespace vx::kit;
using namespace vx::host;

void store_picture() {
    if (SAVE != 1) {
        XMSFREE(HANDLE);
        // Hidden before the grab, so the pointer stays out of the copy.
        MOUSEHIDE();
        HANDLE = XMSSCREENGET();
        SAVERES.assign(RESO, 8);
    }
    MOUSESHOW();
    PALGET(TEMPPAL, 0, 255);
    SWITCHSCR = 0;
}

void show_stored_picture() { XMSSCREENPUT(HANDLE); }

}  // namespace vx::engine
