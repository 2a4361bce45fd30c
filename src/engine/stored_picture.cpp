#include "engine/stored_picture.h"

#include "engine/image_params.h"
#include "engine/renderer.h"
#include "platform/mouse.h"
#include "platform/screen_store.h"
#include "platform/video.h"

namespace vx::engine {

using namespace vx::platform;

void store_picture() {
    if (SAVE != 1) {
        XMSFREE(HANDLE);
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
