#include "engine/save_picture.h"

#include <new>

#include "engine/program_state.h"
#include "engine/row_pool.h"
#include "engine/stored_picture.h"
#include "host/pictures.h"
#include "kit/kit.h"

namespace vx::engine {

namespace {

// The picture's rows are encoded on every core.
void encode_on_the_pool() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    kit::spread_pcx_encoding(
        [](int count, const std::function<void(int)>& work) { parallel_for(shared_worker_pool(), count, work); });
}

}  // namespace

void SAVEPIC() {
    encode_on_the_pool();
    // The name is FILEE's text up to its first blank; the DOS name mapping stops there.
    // Without the memory for the file's bytes the picture is not saved, as when the disk
    // refuses it.
    try {
        ER = host::pcx_make_with_view(0, 0, kit::MAXX, kit::MAXY, FILEE.c_str(), stored_picture.view);
    } catch (const std::bad_alloc&) {
        ER = 0;
    }
    ERRORMSG = ER == 1 ? MSG_PICTURE_SAVED : MSG_SAVE_FAILED;
}

}  // namespace vx::engine
