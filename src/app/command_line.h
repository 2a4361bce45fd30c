// The program's entry: the first command-line word chooses what runs.
#pragma once

namespace vx::app {

struct StartState {
    int ERR = 0;  // the start failed, or a report was asked for
    int INF = 0;  // 1: the exit handler prints the system report
};
inline constinit StartState start_state{};
inline constinit int& ERR = start_state.ERR;
inline constinit int& INF = start_state.INF;

// What a command line asks for, looked at word by word, exactly and case-sensitively.
enum class Command { normal_start, info, bezier, cd_play, cd_stop, cd_nothing };
Command command_of(int argc, const char* const* argv);

// Runs the command line; every path ends the program.
[[noreturn]] void MAIN(int argc, char** argv);

}  // namespace vx::app
