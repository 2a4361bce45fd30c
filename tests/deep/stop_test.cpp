// Stopping a deep picture: a stop signal ends vorbelix-render at once wherever the deep
// path is (in the reference orbit or in a pixel that runs to a cap of a billion), with
// the status of the signal and the older picture of that name kept; and the library
// never hands on a row that the stop flag cut short.
//
// The slow views lie on the real axis right of its tip (c = -2 for "Mandelbrot" and
// "Mandelbrot fun", the cube root of -2 for "Mandelbrot z4"): there every pixel is in the
// set on a chaotic orbit, so nothing can be skipped and each one runs to the cap. A
// picture of odd height has a middle row exactly on the axis, and only that row is slow.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "deep/deep.h"
#include "direct.h"
#include "support/program_dir.h"
#include "support/run_program.h"

namespace vx::deep {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* z4_tip_p = "-1.2599210498948731647672106072782283505702514647015079800819751121552996765139595";

// The library: a stop raised while the slow row is the only one left ends the picture,
// and that row is left as it was (the colour indexes never reach 255).
TEST(DeepStop, ARowCutShortByTheStopIsNotHandedOn) {
    const View v = testing::make_view(formula_mandel, "-2", "0", "1e30", 1e7, 16, 33);
    std::vector<std::uint8_t> picture(16 * 33, 255);
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    long rows_done = 0;
    Hooks hooks;
    hooks.stop = &stop;
    hooks.threads = 4;
    hooks.progress = [&](long done, long) {
        std::lock_guard lock(mutex);
        rows_done = done;
        changed.notify_all();
    };
    bool whole = true;
    std::thread render([&] { whole = render_deep_indexes(v, picture.data(), 16, hooks); });
    bool slow_row_left = false;
    {
        std::unique_lock lock(mutex);
        slow_row_left = changed.wait_for(lock, std::chrono::seconds(60), [&] { return rows_done >= 32; });
    }
    stop.store(true);
    render.join();
    ASSERT_TRUE(slow_row_left);
    EXPECT_FALSE(whole);
    for (int y = 0; y < 33; ++y) {
        long untouched = 0;
        for (int x = 0; x < 16; ++x) untouched += picture[static_cast<std::size_t>(y * 16 + x)] == 255;
        EXPECT_EQ(untouched, y == 16 ? 16 : 0) << "row " << y;
    }
}

// vorbelix-render on a terminal of its own, where its progress line shows once the
// pixels are being computed.
class OnTerminal {
public:
    OnTerminal(const fs::path& dir, const std::vector<std::string>& args) {
        pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ != 0) return;
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (const int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, SIG_DFL);
        std::vector<std::string> copies{VORBELIX_RENDER_EXE};
        copies.insert(copies.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ~OnTerminal() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (terminal_ >= 0) close(terminal_);
    }
    OnTerminal(const OnTerminal&) = delete;
    OnTerminal& operator=(const OnTerminal&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& said() const { return said_; }

    // Reads what it says until `text` shows (true) or `limit` passes.
    bool read_until(const std::string& text, milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (said_.find(text) == std::string::npos) {
            if (Clock::now() >= until || !read_some(until)) return false;
        }
        return true;
    }
    // True once it has its handler for `signal` in place, so that the signal reaches the
    // program's own handling and not the default action.
    bool wait_for_handler(int signal, milliseconds limit) {
        const auto until = Clock::now() + limit;
        const std::string status = "/proc/" + std::to_string(pid_) + "/status";
        while (Clock::now() < until) {
            std::ifstream in(status);
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("SigCgt:", 0) == 0) {
                    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
                    if (caught >> (signal - 1) & 1) return true;
                }
            std::this_thread::sleep_for(milliseconds(2));
        }
        return false;
    }
    // Its exit status once it has ended (reading on meanwhile), -1 when a signal killed
    // it, -2 when it was still running after `limit` (then it is killed).
    int finish(milliseconds limit) {
        const auto until = Clock::now() + limit;
        int status = 0;
        while (true) {
            const pid_t got = waitpid(pid_, &status, WNOHANG);
            if (got == pid_) break;
            if (Clock::now() >= until) return -2;
            read_some(Clock::now() + milliseconds(5));
        }
        ended_ = true;
        ended_at_ = Clock::now();
        while (read_some(Clock::now() + milliseconds(50))) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Clock::time_point ended_at() const { return ended_at_; }

private:
    // False at the terminal's end or when nothing came before `until`.
    bool read_some(Clock::time_point until) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
        pollfd p{terminal_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left > 0 ? left : 0)) <= 0) return false;
        char buffer[4096];
        const ssize_t got = read(terminal_, buffer, sizeof buffer);
        if (got <= 0) return false;  // the terminal closes when the program ends
        said_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int terminal_ = -1;
    bool ended_ = false;
    Clock::time_point ended_at_;
    std::string said_;
};

struct StopCase {
    const char* name;
    const char* formula;
    const char* p;
    const char* zoom;
    int signal;
    bool in_pixels;  // signalled while the pixels are computed; else while the reference is
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class DeepStopSignal : public ::testing::TestWithParam<StopCase> {};

TEST_P(DeepStopSignal, EndsTheProgramAtOnceAndKeepsTheOlderPicture) {
    const StopCase& c = GetParam();
    vx::testing::ProgramDir dir;
    fs::create_directory(dir.path / "out");
    const std::string older = "the picture of an earlier run";
    dir.write("out/deep.png", older);
    OnTerminal program(dir.path, {"--formula", c.formula, "--p", c.p, "--q", "0", "--zoom", c.zoom, "--iter", "1e9",
                                  "--size", "64x33", "-o", "out/deep.png"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.wait_for_handler(c.signal, milliseconds(60000)));
    if (c.in_pixels) {
        // The reference and its table are done when the rows are counted; the fast rows
        // take milliseconds, so soon the slow row is the one still running.
        ASSERT_TRUE(program.read_until("rows ", milliseconds(60000))) << program.said();
        std::this_thread::sleep_for(milliseconds(300));
    } else {
        // The reference at 1e2000 takes seconds of MPFR steps at 6700 bits.
        std::this_thread::sleep_for(milliseconds(300));
    }
    const auto signalled = Clock::now();
    ASSERT_EQ(kill(program.pid(), c.signal), 0);
    // Far more than a loaded machine needs; the rows of a billion steps would take minutes.
    const int status = program.finish(milliseconds(10000));
    ASSERT_NE(status, -2) << "still running 10 s after the signal\n" << program.said();
    const auto took = std::chrono::duration_cast<milliseconds>(program.ended_at() - signalled);
    RecordProperty("stop_ms", static_cast<int>(took.count()));
    ASSERT_EQ(status, 128 + c.signal) << program.said();
    EXPECT_EQ(program.said().find("vorbelix-render:"), std::string::npos) << program.said();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path / "out")) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"deep.png"});
    EXPECT_EQ(vx::testing::read_whole(dir.path / "out" / "deep.png"), older);
}

INSTANTIATE_TEST_SUITE_P(
    Views, DeepStopSignal,
    ::testing::Values(StopCase{"MandelbrotInAPixel", "Mandelbrot", "-2", "1e30", SIGTERM, true},
                      StopCase{"ExtendedExponentsInAPixel", "Mandelbrot", "-2", "1e300", SIGHUP, true},
                      StopCase{"FunInAPixel", "Mandelbrot fun", "-2", "1e30", SIGINT, true},
                      StopCase{"Z4InAPixel", "Mandelbrot z4", z4_tip_p, "1e30", SIGTERM, true},
                      StopCase{"InTheReferenceOrbit", "Mandelbrot", "-2", "1e2000", SIGTERM, false}),
    [](const ::testing::TestParamInfo<StopCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vx::deep
