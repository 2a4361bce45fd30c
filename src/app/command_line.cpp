#include "app/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/bezier.h"
#include "platform/startup.h"

namespace vx::app {

Command command_of(int argc, const char* const* argv) {
    if (argc < 2) return Command::normal_start;
    const char* word = argv[1];
    if (std::strcmp(word, "info") == 0) return Command::info;
    if (std::strcmp(word, "bezier") == 0) return Command::bezier;
    if (std::strcmp(word, "cd") == 0) {
        if (argc >= 3 && std::strcmp(argv[2], "play") == 0) return Command::cd_play;
        if (argc >= 3 && std::strcmp(argv[2], "stop") == 0) return Command::cd_stop;
        return Command::cd_nothing;
    }
    return Command::normal_start;
}

namespace {

[[noreturn]] void not_built(const char* what) {
    std::printf("Vorbelix 3.0b: %s is not part of this build yet; \"vorbelix bezier\" runs the demo.\n", what);
    std::exit(1);
}

}  // namespace

void MAIN(int argc, char** argv) {
    switch (command_of(argc, argv)) {
        case Command::bezier:
            platform::start_platform();
            BEZIER();
            std::exit(0);
        case Command::cd_nothing:
            std::exit(0);
        case Command::cd_play:
        case Command::cd_stop:
            not_built("CD control");
        case Command::info:
            ERR = 1;
            INF = 1;
            not_built("the system report");
        case Command::normal_start:
            not_built("the interactive program");
    }
    std::exit(0);
}

}  // namespace vx::app
