// Runs the built program as a user would: in a directory, with settings, no terminal.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/normal_user.h"

namespace vx::testing {

struct ProgramResult {
    int status = -1;  // exit status, or -1 when killed by a signal
    std::string out;
    std::string err;
};

inline std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProgramOptions {
    std::vector<std::pair<std::string, std::string>> settings;  // VORBELIX_* and others, set in the child
    long file_size_limit = 0;      // bytes a file may reach (0: no limit), as on a full disk
    std::string program = {};      // the program to run; the explorer when empty
    bool as_normal_user = false;   // run as an ordinary user, not root (see normal_user.h)
    long address_space_limit = 0;  // bytes of address space (0: no limit), as on a machine short of memory
    long stack_limit = 0;          // bytes of the main stack, and of every thread's (0: as the test runner has it)
};

// The address and thread checkers reserve terabytes of address space at the start, so a
// program built with either cannot run under a small address_space_limit at all.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool built_with_checker = true;
#else
inline constexpr bool built_with_checker = false;
#endif

// Starts the program with `args` in `directory`, headless unless the settings say
// otherwise, standard input empty, output into files in `directory`.
inline pid_t start_program(const std::filesystem::path& directory, const std::vector<std::string>& args,
                           const ProgramOptions& options) {
    const auto out_path = directory / ".stdout";
    const auto err_path = directory / ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const char* name : {"VORBELIX_VIDEO", "VORBELIX_SCRIPT", "VORBELIX_MACHINE", "VORBELIX_CDROM"})
            unsetenv(name);
        setenv("VORBELIX_VIDEO", "headless", 1);
        for (const auto& [name, value] : options.settings) setenv(name.c_str(), value.c_str(), 1);
        if (options.file_size_limit > 0) {
            // Writes past the limit fail as on a full disk, instead of killing the program.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                               static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const auto& [resource, bytes] :
             {std::pair{RLIMIT_AS, options.address_space_limit}, std::pair{RLIMIT_STACK, options.stack_limit}}) {
            const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
            if (bytes > 0) setrlimit(resource, &limit);
        }
        // As started from a terminal: stop signals at their defaults, whatever the test runner had.
        for (const int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, SIG_DFL);
        std::vector<char*> argv;
        std::string exe = options.program.empty() ? std::string(VORBELIX_EXE) : options.program;
        argv.push_back(exe.data());
        std::vector<std::string> copies(args);
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Opened before the rights are dropped: the build folder need not be open to the
        // normal user (a clone in root's home), only the program itself executable.
        // Otherwise by name: a script (GNU Parallel) cannot start from a descriptor closed on exec.
        if (!options.as_normal_user) {
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        const int program = open(exe.c_str(), O_RDONLY | O_CLOEXEC);
        if (!become_normal_user()) _exit(125);
        fexecve(program, argv.data(), environ);
        _exit(127);
    }
    return pid;
}

// Waits for a started program and collects what it said.
inline ProgramResult finish_program(pid_t pid, const std::filesystem::path& directory) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ProgramResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = read_whole(directory / ".stdout");
    result.err = read_whole(directory / ".stderr");
    std::filesystem::remove(directory / ".stdout");
    std::filesystem::remove(directory / ".stderr");
    return result;
}

// As finish_program, but a program still running after `limit` (one that hangs) is
// killed and reported with status -2.
inline ProgramResult finish_program_within(pid_t pid, const std::filesystem::path& directory,
                                           std::chrono::milliseconds limit) {
    const auto ended = [pid] {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
    };
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ended() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool hung = !ended();
    if (hung) kill(pid, SIGKILL);
    ProgramResult result = finish_program(pid, directory);
    if (hung) result.status = -2;
    return result;
}

inline ProgramResult run_program(const std::filesystem::path& directory, const std::vector<std::string>& args,
                                 std::vector<std::pair<std::string, std::string>> settings = {},
                                 long file_size_limit = 0) {
    return finish_program(start_program(directory, args, ProgramOptions{std::move(settings), file_size_limit}),
                          directory);
}

}  // namespace vx::testing
