// Runs the built program as a user would: in a directory, with settings, no terminal.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// Runs the program with `args` in `directory`, with VORBELIX_* settings replaced by `settings`
// (headless unless said otherwise) and standard input empty.
inline ProgramResult run_program(const std::filesystem::path& directory, const std::vector<std::string>& args,
                                 std::vector<std::pair<std::string, std::string>> settings = {}) {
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
        for (const auto& [name, value] : settings) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        std::string exe = VORBELIX_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copies(args);
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ProgramResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = read_whole(out_path);
    result.err = read_whole(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

}  // namespace vx::testing
