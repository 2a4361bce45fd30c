#include "engine/save_picture.h"

#include "engine/program_state.h"
#include "engine/stored_picture.h"
#include "platform/pictures.h"
#include "platform/video.h"

namespace vx::engine {

void SAVEPIC() {
    // The name is FILEE's text up to its first blank; the DOS name mapping stops there.
    ER = platform::pcx_make_with_view(0, 0, platform::MAXX, platform::MAXY, FILEE.c_str(), stored_picture.view);
    ERRORMSG = ER == 1 ? MSG_PICTURE_SAVED : MSG_SAVE_FAILED;
}

}  // namespace vx::engine
