/*
 * Turns environment settings into a running host: they are read, checked and applied in turn, and
 * a bad one ends the process through refuse, which does not return. The checks therefore need no
 * error path of their own. The backend and event pump are installed once the script is loaded, and
 * the sound file follows both.
 */
#include "host/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/dos_path.h"
#include "host/input.h"
#include "host/machine.h"
#include "host/outside_file.h"
#include "host/printable.h"
#include "host/script.h"
#include "host/signals.h"
#include "host/sound_file.h"
#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

using kit::now_us;

namespace {

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "vorbelix: %s\n", message.c_str());
    std::exit(2);
}

// An unset variable and one set to nothing both come back empty, so callers treat them alike. The
// view points into the environment rather than owning a copy.
std::string_view setting(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view{} : std::string_view(value);
}

}  // namespace

void start_host(MakeWindowBackend make_window) {
    drive_root();
    install_stop_signals();

    const std::string_view video = setting("VORBELIX_VIDEO");
    bool headless = false;
    if (video == "headless")
        headless = true;
    else if (!video.empty() && video != "window")
        refuse("VORBELIX_VIDEO must be window or headless, not '" + printable(video) + "'");

    std::string error;
    if (!apply_machine_setting(setting("VORBELIX_MACHINE"), error)) refuse("VORBELIX_MACHINE: " + error);

    const std::string script_path(setting("VORBELIX_SCRIPT"));
    std::vector<ScriptStep> steps;
    if (!script_path.empty()) {
        std::string text;
        if (!read_regular_file(script_path, text)) refuse("cannot read the input script " + printable(script_path));
        if (!parse_script(text, steps, error)) refuse("input script " + printable(script_path) + ", " + error);
    }
    // Headless, nothing but a script can ever answer: without one the program ends at its first wait.
    if (!script_path.empty() || headless) run_script(std::move(steps));

    // The window is made only here, so a setting refused above ends the program before one opens.
    kit::use_backend(headless ? kit::make_headless_backend() : make_window());
    kit::set_event_pump(pump_input);

    // Last, so that the file starts at the clock of the backend that plays the sound.
    const std::string audio_path(setting("VORBELIX_AUDIO"));
    if (!audio_path.empty() && !start_sound_file(audio_path, now_us(), error)) refuse("VORBELIX_AUDIO: " + error);
}

}  // namespace vx::host
