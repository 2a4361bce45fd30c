/*
 * Turns the first command-line words into one of six commands and runs it, ending the process
 * through std::exit. command_of only classifies, and MAIN does the work. The two CD commands check
 * the drive setting and read the configuration without opening a window, while the other working
 * commands start the window host first. Info mode shares the interactive start and differs only in
 * the two flags it sets beforehand.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/bezier.h"
#include "app/configuration.h"
#include "app/startup.h"
#include "cd/driver.h"
#include "cd/player.h"
#include "host/machine.h"
#include "host/startup.h"
#include "window/window.h"

namespace vx::app {

Command command_of(int argc, const char* const* argv) {
    if (argc < 2) return Command::normal_start;
    const char* word = argv[1];
    if (std::strcmp(word, "info") == 0) return Command::info;
    if (std::strcmp(word, "bezier") == 0) return Command::bezier;
    if (std::strcmp(word, "cd") == 0) {
        if (argc >= 3 && std::strcmp(argv[2], "play") == 0) return Command::cd_play;
        if (argc >= 3 && std::strcmp(argv[2], "stop") == 0) return Command::cd_stop;
        // A bare "cd", or one with an unknown second word, ends quietly with status 0, whereas an
        // unknown first word falls through to the interactive start.
        return Command::cd_nothing;
    }
    return Command::normal_start;
}

namespace {

// A CD setting that cannot be used is refused before anything starts, like the platform's.
void check_cd_setting() {
    const char* setting = std::getenv("VORBELIX_CDROM");
    std::string error;
    if (setting != nullptr && !cd::check_cdrom_setting(setting, error)) {
        std::fprintf(stderr, "vorbelix: VORBELIX_CDROM: %s\n", error.c_str());
        std::exit(2);
    }
}

// The host in the explorer's window, whose library also drives the pointer.
void start_in_window() {
    int major = 0;
    int minor = 0;
    window::library_version(major, minor);
    host::set_pointer_driver_version(major, minor);
    host::start_host(window::make_window_backend);
}

}  // namespace

void MAIN(int argc, char** argv) {
    switch (command_of(argc, argv)) {
        case Command::bezier:
            start_in_window();
            BEZIER();
            std::exit(0);
        case Command::cd_nothing: std::exit(0);
        case Command::cd_play:
            // No exit handler on these paths: the screen is never touched.
            check_cd_setting();
            LOADFILES();
            cd::cd_play_command();
            std::exit(0);
        case Command::cd_stop:
            check_cd_setting();
            LOADFILES();
            cd::cd_stop_command();
            std::exit(0);
        case Command::info:
            // Setting ERR ahead of the checks makes INIT_GRAPHICS exit after storing its findings
            // but before any graphics mode is set; INF then makes END print them.
            ERR = 1;
            INF = 1;
            [[fallthrough]];
        case Command::normal_start:
            start_in_window();
            check_cd_setting();
            normal_start();
    }
    std::exit(0);
}

}  // namespace vx::app
