// Ctrl+C, SIGTERM and SIGHUP end the program as Quit does: through its exit handler, at
// once, also in the middle of a picture or an animation, with no temporary file left and
// status 128 + the signal's number.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.h"
#include "support/left_by_killed_run.h"
#include "support/program_dir.h"
#include "support/run_program.h"
#include "support/script_steps.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;

bool wait_for(const fs::path& file) {
    for (int i = 0; i < 12000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fs::exists(file);
}

int width_of(const fs::path& picture) {
    std::FILE* file = std::fopen(picture.c_str(), "rb");
    if (file == nullptr) return 0;
    kit::PcxInfo info;
    kit::PaletteData palette{};
    const bool ok = kit::read_pcx(file, info, palette, {});
    std::fclose(file);
    return ok ? info.width : 0;
}

// Names in `folder` that begin with a dot: temporary files of writes.
std::vector<std::string> hidden_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.' && name != ".stdout" && name != ".stderr") names.push_back(name);
    }
    return names;
}

struct Ended {
    ProgramResult result;
    double seconds = 0;  // from the signal to the end
};

Ended signal_and_finish(pid_t pid, const fs::path& directory, int signal) {
    const auto sent = std::chrono::steady_clock::now();
    kill(pid, signal);
    Ended ended;
    ended.result = finish_program_within(pid, directory, std::chrono::seconds(60));
    ended.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    return ended;
}

// What the program says after its exit handler has run: the end went through it.
std::string ended_by(int signal) {
    return "vorbelix: ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")\n";
}

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// A picture that takes minutes: "Mandelbrot fun" at 1024*768 with 10^9 iterations. The
// screenshot 50 rows in shows the signal comes while it is drawn.
TEST(Signals, EndAPictureBeingDrawn) {
    for (const int signal : stop_signals) {
        SCOPED_TRACE(strsignal(signal));
        ProgramDir dir;
        dir.write("render.txt", "idle 5\nkey space\n" + menu(1) + dialog(144) + menu(2) + dialog(180) + menu(7) +
                                    dialog(252) + "type 1000000000\nkey enter\n" + menu(0) +
                                    "wait 50\nshot drawing.pcx\nwait 100000000\n");
        const pid_t pid =
            start_program(dir.path, {}, {{{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "render.txt"}}});
        ASSERT_TRUE(wait_for(dir.path / "drawing.pcx"));
        const Ended ended = signal_and_finish(pid, dir.path, signal);
        EXPECT_EQ(width_of(dir.path / "drawing.pcx"), 1024);  // the picture's mode: it was being drawn
        EXPECT_EQ(ended.result.status, 128 + signal) << ended.result.err;
        EXPECT_EQ(ended.result.err, ended_by(signal));
        EXPECT_EQ(ended.result.out, "");
        EXPECT_TRUE(hidden_files(dir.path).empty());
        std::printf("signal %d during a picture: ended %.3f s after it\n", signal, ended.seconds);
    }
}

// 400 frames at 320*200; the signal comes after the first ones are written. A temporary
// file that a killed run left for a frame's name is gone after this run wrote the frame.
TEST(Signals, EndAnAnimationWithWholeFramesOnly) {
    for (const int signal : stop_signals) {
        SCOPED_TRACE(strsignal(signal));
        ProgramDir dir;
        fs::create_directory(dir.path / "frames");
        dir.write("frames/" + left_by_killed_run("f001.pcx"), "half a frame of a run killed before");
        dir.write("run.txt", "idle 5\nkey space\n" + menu(1) + dialog(36) + animation(2) + "type 400\nkey enter\n" +
                                 animation(3) + "type frames\\f\nkey enter\n" + animation(5) + "wait 100000000\n");
        const pid_t pid =
            start_program(dir.path, {}, {{{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "run.txt"}}});
        ASSERT_TRUE(wait_for(dir.path / "frames" / "f003.pcx"));
        const Ended ended = signal_and_finish(pid, dir.path, signal);
        EXPECT_EQ(ended.result.status, 128 + signal) << ended.result.err;
        EXPECT_EQ(ended.result.err, ended_by(signal));
        EXPECT_TRUE(hidden_files(dir.path / "frames").empty());
        int frames = 0;
        for (const auto& entry : fs::directory_iterator(dir.path / "frames")) {
            EXPECT_EQ(width_of(entry.path()), 320) << entry.path();
            ++frames;
        }
        EXPECT_GE(frames, 3);
        EXPECT_LT(frames, 400);  // ended during the run
        // The frames on their way when the signal came were finished and named in order.
        char last[16];
        std::snprintf(last, sizeof last, "f%03d.pcx", frames);
        EXPECT_TRUE(fs::exists(dir.path / "frames" / last)) << frames << " frames, but no " << last;
        std::printf("signal %d during an animation: ended %.3f s after it, %d frames written\n", signal, ended.seconds,
                    frames);
    }
}

// Under nohup SIGHUP is ignored when the program starts; it stays ignored.
TEST(Signals, AnIgnoredSignalStaysIgnored) {
    ProgramDir dir;
    dir.write("title.txt", "idle 5\nshot title.pcx\nwait 1000000000\n");
    // Started by hand: start_program puts the stop signals back to their defaults.
    const pid_t pid = fork();
    if (pid == 0) {
        ::signal(SIGHUP, SIG_IGN);
        for (const char* name : {"VORBELIX_CDROM", "VORBELIX_MACHINE"}) unsetenv(name);
        setenv("VORBELIX_VIDEO", "headless", 1);
        setenv("VORBELIX_MACHINE", machine, 1);
        setenv("VORBELIX_SCRIPT", "title.txt", 1);
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        (void)!freopen("/dev/null", "w", stdout);
        (void)!freopen("/dev/null", "w", stderr);
        execl(VORBELIX_EXE, VORBELIX_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_TRUE(wait_for(dir.path / "title.pcx"));
    kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // ample time to act on it
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);                 // still running
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

}  // namespace
}  // namespace vx::testing
