#include "host/reset.h"

#include "host/dos_path.h"
#include "host/folder_index.h"
#include "host/machine.h"
#include "host/signals.h"
#include "host/sound_file.h"
#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

void reset_host() {
    kit::reset_kit();
    reset_speaker();
    reset_sound_file();
    reset_input();
    reset_script();
    reset_machine_setting();
    forget_drive_root();
    forget_folders();
    reset_stop_signals();
}

}  // namespace vx::host
