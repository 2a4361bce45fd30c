// vorbelix-render as a user runs it: its pictures are the explorer's, byte for byte, at
// the explorer's sizes; it takes a view back from a picture the explorer saved; an
// animation gives the same files however it is split, stopped and resumed; bad input
// and failed writes end it with one line and leave no file behind.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.h"
#include "render/output.h"
#include "render/png.h"
#include "support/program_dir.h"
#include "support/run_program.h"
#include "support/script_steps.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;

// Runs the explorer by script and vorbelix-render by arguments, then compares the files, messages
// and exit statuses they leave. Scripts are strings of menu, dialog and key steps joined in order
// and ended by quit(). render() hands back whatever happened, while render_ok() insists on silent
// success. The FortyFrames fixture renders one undisturbed run first, and split, killed and
// stopped runs are measured against it. Two of the failure tests take the folder's contents with
// files_under() before a run and demand the same contents after it.
std::string quit() { return menu(11) + "idle 30\nkey y\nwait 1000000\n"; }

// Change Values: P, Q, iterations, zoom and X typed in turn.
std::string typed_values(const std::vector<std::string>& values) {
    // Position i here belongs to values[i], so the order of the values matters and there may be
    // five at most. The rows are 36 apart, and the menu is opened anew for each value.
    const int tops[] = {180, 216, 252, 288, 324};
    std::string script;
    for (std::size_t i = 0; i < values.size(); ++i)
        script += menu(7) + dialog(tops[i]) + "type " + values[i] + "\nkey enter\n";
    return script;
}

// Starts the program in `dir` and waits for its result without judging it, so tests that expect a
// failure call this one. Relative names in `args` are taken from `dir`.
ProgramResult render(const fs::path& dir, const std::vector<std::string>& args, long file_size_limit = 0) {
    ProgramOptions options;
    options.program = VORBELIX_RENDER_EXE;
    options.file_size_limit = file_size_limit;
    return finish_program(start_program(dir, args, options), dir);
}

// Renders and expects it done: status 0, nothing said (standard error is no terminal).
void render_ok(const fs::path& dir, const std::vector<std::string>& args) {
    const auto result = render(dir, args);
    // A failed ASSERT leaves only this helper; the calling test goes on, and its own checks on the
    // files then fail as well.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
}

// Every file under `dir` by its relative name, with its bytes; the run's own output
// files left out.
std::map<std::string, std::string> files_under(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), dir).string();
        // The harness keeps the program's two streams in the same folder. They change with each
        // run, so maps taken before and after would differ if they were included.
        if (name == ".stdout" || name == ".stderr") continue;
        files[name] = read_whole(entry.path());
    }
    return files;
}

// Pictures in `dir` so far, counted while a run writes there (hidden files come and go).
std::size_t pictures_in(const fs::path& dir) {
    std::size_t count = 0;
    std::error_code ec;
    // The error_code forms do not throw when the folder changes or is missing; an error simply
    // ends the count. The result is therefore a lower bound good enough for polling, not an exact
    // listing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string()[0] != '.') ++count;
    return count;
}

// Names starting with a dot, in this folder only and not below it. Unlike pictures_in() this
// throws if the folder cannot be read, so it is meant for after the program has ended.
std::set<std::string> hidden_files(const fs::path& dir) {
    std::set<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string()[0] == '.') hidden.insert(entry.path().filename().string());
    return hidden;
}

TEST(RenderProgram, ThePicturesOfTheExplorerByteForByteAtItsSizes) {
    const char* sizes[] = {"320x200", "640x480", "800x600", "1024x768"};
    const std::vector<std::string> view = {"--p", "-0.5", "--q", "0.25", "--iter", "100", "--zoom", "2", "--x", "2.5"};
    // Row r of the first dialog is the size sizes[r]: 36 for 320x200, down to 36 + 36 * 3 = 144
    // for 1024x768. The two orders must stay in step.
    for (int r = 0; r < 4; ++r) {
        ProgramDir dir;
        std::string script =
            "idle 5\nkey space\n" + menu(1) + dialog(36 + 36 * r) + typed_values({"-0.5", "0.25", "100", "2", "2.5"});
        // Formula n sits at 36 + 36 * n, so 72 to 216, and its picture is saved before the next is
        // chosen. The typed name \f1 becomes f1.pcx in the run's folder, which is where the loop
        // below looks for it.
        for (int n = 1; n <= 5; ++n)
            script += menu(2) + dialog(36 + 36 * n) + menu(0) + "idle 30\nkey space\n" + menu(6) + "type \\f" +
                      std::to_string(n) + "\nkey enter\n";
        dir.write("save.txt", script + quit());
        const auto explorer =
            run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "save.txt"}});
        ASSERT_EQ(explorer.status, 0) << explorer.err;

        // Holds the saved pictures themselves: if choosing a formula had no effect, two of them
        // would be equal and the set would end with fewer than five.
        std::set<std::string> distinct;
        for (int n = 1; n <= 5; ++n) {
            const std::string saved = read_whole(dir.path / ("f" + std::to_string(n) + ".pcx"));
            // Stops here when nothing useful was saved, so that two nearly empty files cannot
            // count as a match.
            ASSERT_GT(saved.size(), 1000U) << sizes[r] << " formula " << n;
            distinct.insert(saved);
            std::vector<std::string> args = {"--formula", std::to_string(n), "--size", sizes[r], "-o", "r.pcx"};
            args.insert(args.end(), view.begin(), view.end());
            render_ok(dir.path, args);
            // Compared inside EXPECT_TRUE, so a mismatch reports the size and formula and does not
            // print two binary files.
            EXPECT_TRUE(read_whole(dir.path / "r.pcx") == saved) << sizes[r] << " formula " << n;
            // The saved picture alone gives it again, through a PCX and through a PNG.
            render_ok(dir.path, {"--from", "f" + std::to_string(n) + ".pcx", "-o", "back.png"});
            // No size, formula or palette is given on the way through back.png, so all of it has
            // to travel inside the pictures. Ending in PCX again allows a comparison with the
            // explorer's file byte for byte.
            render_ok(dir.path, {"--from", "back.png", "-o", "back.pcx"});
            EXPECT_TRUE(read_whole(dir.path / "back.pcx") == saved) << sizes[r] << " formula " << n;
        }
        EXPECT_EQ(distinct.size(), 5U) << sizes[r];
    }
}

// The explorer's own first animation, as an animation file.
constexpr const char* first_animation =
    "formula = \"Mandelbrot\"\nframes = 3\n"
    "[start]\np = -1.626665\nq = 0.0\nzoom = 2.0\niter = 58\nx = 1.0\n"
    "[end]\np = -1.626665\nq = 0.0\nzoom = 64.0\niter = 147\nx = 1.0\n";

TEST(RenderProgram, TheExplorersAnimationFramesAndAFrameRenderedAgain) {
    ProgramDir dir;
    // Both folders are made beforehand; vorbelix-render refuses an output folder that does not
    // exist.
    fs::create_directory(dir.path / "frames");
    fs::create_directory(dir.path / "mine");
    // The script enters 3 frames and the name frames\f, then starts the animation. The explorer
    // adds the frame number itself, giving frames/f1.pcx to frames/f3.pcx, while the renderer puts
    // it in place of %d. The numbers typed must match those in first_animation.
    dir.write("anim.txt", "idle 5\nkey space\n" + menu(1) + dialog(36) + animation(2) + "type 3\nkey enter\n" +
                              animation(3) + "type frames\\f\nkey enter\n" + animation(5) + "idle 30\n" + quit());
    const auto explorer = run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "anim.txt"}});
    ASSERT_EQ(explorer.status, 0) << explorer.err;
    dir.write("first.toml", first_animation);
    render_ok(dir.path, {"--animation", "first.toml", "--size", "320x200", "-o", "mine/f%d.pcx"});
    for (int k = 1; k <= 3; ++k) {
        const std::string name = "f" + std::to_string(k) + ".pcx";
        const std::string frame = read_whole(dir.path / "frames" / name);
        ASSERT_GT(frame.size(), 1000U) << name;
        EXPECT_TRUE(read_whole(dir.path / "mine" / name) == frame) << name;
    }

    // A frame again, from the frame alone; then twice as large with its own view and palette.
    render_ok(dir.path, {"--from", "frames/f2.pcx", "-o", "again.pcx"});
    // The frame in the middle is used because its view is neither the start nor the end written in
    // the animation file; it can only come from the frame's own record.
    EXPECT_TRUE(read_whole(dir.path / "again.pcx") == read_whole(dir.path / "frames/f2.pcx"));
    render_ok(dir.path, {"--from", "frames/f2.pcx", "--size", "640x400", "-o", "big.png"});
    render::SavedPicture frame, big;
    // A Problem that tests as true means the picture could not be read, and the comparisons below
    // would then look at an unfilled structure.
    ASSERT_FALSE(render::read_saved_picture((dir.path / "frames/f2.pcx").string(), frame));
    ASSERT_FALSE(render::read_saved_picture((dir.path / "big.png").string(), big));
    EXPECT_EQ(big.width, 640);
    EXPECT_EQ(big.height, 400);
    // One view was read from a PCX and the other from a PNG. record_of() brings both to the same
    // form, so they can be compared value by value although the files carry them differently.
    EXPECT_EQ(render::record_of(big.location.view), render::record_of(frame.location.view));
    EXPECT_EQ(big.location.palette.colours, frame.location.palette.colours);
}

// Forty small frames zooming into the seahorse valley.
constexpr const char* forty_frames =
    "formula = \"Mandelbrot\"\nframes = 40\npalette = \"palettes/ice.map\"\n"
    "[start]\np = -0.75\nq = 0.1\nzoom = 1.0\niter = 100\n"
    "[end]\np = -0.743643887\nq = 0.131825904\nzoom = 5000.0\niter = 600\n";

// Keeps the files of a single uninterrupted run, by name, as the reference for the tests below.
// SetUp runs again for each test, so each has its own folder and its own reference. A fatal
// failure in SetUp keeps the test's body from running, so no test compares with an incomplete
// reference.
struct FortyFrames : ::testing::Test {
    ProgramDir dir;
    std::map<std::string, std::string> one_run;
    void SetUp() override {
        dir.write("zoom.toml", forty_frames);
        fs::create_directory(dir.path / "one");
        render_ok(dir.path, {"--animation", "zoom.toml", "--size", "96x72", "-o", "one/f%03d.png"});
        one_run = files_under(dir.path / "one");
        ASSERT_EQ(one_run.size(), 40U);
        // Frames count from 1 and %03d pads them to three digits: the first is f001.png, the last
        // f040.png.
        ASSERT_TRUE(one_run.count("f001.png") == 1 && one_run.count("f040.png") == 1);
    }
};

TEST_F(FortyFrames, RangesGiveTheFilesOfOneRun) {
    fs::create_directory(dir.path / "split");
    // The ranges meet without gap or overlap: 7 + 1 + 15 + 17 = 40 frames, with "8" as a range of
    // one. A frame's name and view depend on its number in the whole animation, not on its place
    // in the range.
    for (const char* range : {"1-7", "8", "9-23", "24-40"})
        render_ok(dir.path,
                  {"--animation", "zoom.toml", "--size", "96x72", "--frames", range, "-o", "split/f%03d.png"});
    EXPECT_TRUE(files_under(dir.path / "split") == one_run);
}

TEST_F(FortyFrames, GnuParallelRunsFourRangesThatGiveTheFilesOfOneRun) {
    const std::string parallel = VORBELIX_PARALLEL;
    // The path is set when the tests are built; empty means there is nothing to run, and the test
    // is skipped, not failed.
    if (parallel.empty()) GTEST_SKIP() << "GNU Parallel is not installed";
    fs::create_directory(dir.path / "parallel");
    ProgramOptions options;
    options.program = parallel;
    // GNU Parallel puts each range after ::: in place of {} and runs four at once, all writing to
    // one folder. With --halt now,fail=1 the first failing range stops the others and makes the
    // status nonzero, so the check below covers all four.
    const auto result =
        finish_program(start_program(dir.path,
                                     {"--will-cite", "-j4", "--halt", "now,fail=1", VORBELIX_RENDER_EXE, "--animation",
                                      "zoom.toml", "--size", "96x72", "--frames", "{}", "-o", "parallel/f%03d.png",
                                      ":::", "1-10", "11-20", "21-30", "31-40"},
                                     options),
                       dir.path);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(files_under(dir.path / "parallel") == one_run);
}

TEST_F(FortyFrames, AKilledRunResumedGivesTheFilesOfOneRunAndKeepsTheWholeFrames) {
    ProgramOptions options;
    options.program = VORBELIX_RENDER_EXE;
    // The same arguments serve the run that is killed and the one that resumes it: --resume in an
    // empty folder just starts from the beginning. A single thread makes the run slower and the
    // kill more likely to land within it.
    const std::vector<std::string> args = {"--animation", "zoom.toml",         "--size",  "96x72", "--threads", "1",
                                           "-o",          "resumed/f%03d.png", "--resume"};
    // A small run may end before the kill lands: then again, in an empty folder.
    for (int attempt = 0; attempt < 5; ++attempt) {
        fs::remove_all(dir.path / "resumed");
        fs::create_directory(dir.path / "resumed");
        const pid_t pid = start_program(dir.path, args, options);
        // Waits until five pictures are there, looking about once a millisecond and giving up
        // after 4000 looks, so a program that writes nothing cannot hang the test.
        for (int i = 0; i < 4000 && pictures_in(dir.path / "resumed") < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // SIGKILL cannot be caught, so the program gets no chance to tidy up; a hidden file may
        // stay behind.
        kill(pid, SIGKILL);
        finish_program(pid, dir.path);
        // Counted only after finish_program(), when nothing more is being written. Fewer than 40
        // pictures means that the kill came in time.
        if (pictures_in(dir.path / "resumed") < 40) break;
    }
    // What the kill left: whole frames (a half-written one only as a hidden file).
    std::map<std::string, ino_t> before;
    // A name that one_run lacks yields an empty string here, so an unexpected file fails the
    // comparison.
    for (const auto& [name, bytes] : files_under(dir.path / "resumed")) {
        if (name[0] == '.') continue;
        EXPECT_TRUE(bytes == one_run[name]) << name;
        // The inode number tells a file that was left alone from a new one put in its place, even
        // when their bytes are equal.
        struct stat st {};
        ASSERT_EQ(stat((dir.path / "resumed" / name).c_str(), &st), 0);
        before[name] = st.st_ino;
    }
    // With fewer than 5 frames there would be little to keep, and with all 40 nothing to resume;
    // either way the rest would prove nothing.
    ASSERT_GE(before.size(), 5U);
    ASSERT_LT(before.size(), 40U) << "the run ended before the kill";

    render_ok(dir.path, args);
    std::map<std::string, std::string> resumed;
    // The hidden file the kill may have left is passed over here as well: only the visible frames
    // have to equal those of one run.
    for (const auto& [name, bytes] : files_under(dir.path / "resumed"))
        if (name[0] != '.') resumed[name] = bytes;
    EXPECT_TRUE(resumed == one_run);
    // The frames there before were kept, not written again.
    for (const auto& [name, inode] : before) {
        struct stat st {};
        ASSERT_EQ(stat((dir.path / "resumed" / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, inode) << name;
    }
}

TEST_F(FortyFrames, AStopSignalEndsTheRunBetweenFramesWithNoHiddenFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const fs::path folder = dir.path / ("stopped" + std::to_string(signal));
        ProgramOptions options;
        options.program = VORBELIX_RENDER_EXE;
        ProgramResult result;
        for (int attempt = 0; attempt < 5; ++attempt) {
            fs::remove_all(folder);
            fs::create_directory(folder);
            // The program starts in dir.path, so it gets the folder's bare name, while the test
            // itself uses the full path.
            const pid_t pid = start_program(dir.path,
                                            {"--animation", "zoom.toml", "--size", "96x72", "--threads", "1", "-o",
                                             folder.filename().string() + "/f%03d.png"},
                                            options);
            // Waits for three finished frames so that the signal meets a program already at work,
            // past its start and reading of the animation file.
            for (int i = 0; i < 4000 && pictures_in(folder) < 3; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            kill(pid, signal);
            result = finish_program(pid, dir.path);
            if (pictures_in(folder) < 40) break;
        }
        // The status follows the shell's convention of 128 plus the signal: 130 for SIGINT, 143
        // for SIGTERM, 129 for SIGHUP.
        EXPECT_EQ(result.status, 128 + signal);
        // Unlike after a SIGKILL, the program can still remove its unfinished file, so none may
        // remain.
        EXPECT_TRUE(hidden_files(folder).empty()) << signal;
        const auto left = files_under(folder);
        EXPECT_LT(left.size(), 40U) << signal;
        for (const auto& [name, bytes] : left) EXPECT_TRUE(bytes == one_run[name]) << name;
    }
}

// On a terminal the run tells how far it is on standard error, in place, and removes
// the line at the end; the picture is the same as without it.
TEST(RenderProgram, OnATerminalAProgressLineThatGoesAway) {
    ProgramDir dir;
    int terminal = -1;
    // The child gets the new terminal as its standard input, output and error; the parent reads
    // what is written there through `terminal`.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child leaves by _exit, not by a return or an ASSERT: otherwise a second copy of the
        // test program would carry on from here and flush the buffers it shares with the parent.
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);  // only standard error stays on the terminal
        execl(VORBELIX_RENDER_EXE, VORBELIX_RENDER_EXE, "--p", "-0.7436447860", "--q", "0.1318252536", "--zoom", "1000",
              "--iter", "5000", "--size", "1600x1200", "--threads", "2", "-o", "tty.png", static_cast<char*>(nullptr));
        // Reached only if the program could not be started, since execl does not return otherwise.
        _exit(127);
    }
    std::string said;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        // On Linux this read fails with an error, not with an end of file, once the other side is
        // closed, so both 0 and -1 end the loop. Reading to the end also matters for the child,
        // which would block on a full terminal.
        if (got <= 0) break;  // the terminal closes when the program ends
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    // Checked after waitpid has collected the child, so a failed check leaves no process behind;
    // `said` then shows what the program had to say.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_NE(said.find("%"), std::string::npos) << said;
    EXPECT_NE(said.find("rows "), std::string::npos) << said;
    EXPECT_NE(said.find("left"), std::string::npos) << said;
    // A carriage return takes the cursor back to the start of the line, which is how the progress
    // is rewritten in place.
    EXPECT_NE(said.find('\r'), std::string::npos) << said;
    render_ok(dir.path, {"--p", "-0.7436447860", "--q", "0.1318252536", "--zoom", "1000", "--iter", "5000", "--size",
                         "1600x1200", "--quiet", "-o", "quiet.png"});
    // The second run is given neither a terminal nor a thread count, so equal files show that
    // neither of them reaches the picture.
    EXPECT_TRUE(read_whole(dir.path / "tty.png") == read_whole(dir.path / "quiet.png"));
}

TEST(RenderProgram, ALocationWrittenAndReadBackGivesTheSamePicture) {
    ProgramDir dir;
    render_ok(dir.path, {"--formula", "Mandelbrot zX", "--p", "-0.743643887037151", "--q", "0.1318259042053", "--zoom",
                         "1e3", "--iter", "300", "--x", "2.25", "--size", "120x90", "--square", "-o", "a.png",
                         "--save-location", "place.toml"});
    // --square is not repeated, nor are the formula and the numbers: they have to come out of
    // place.toml for b.png to match. The size is given again because it is set apart from the
    // location.
    render_ok(dir.path,
              {"--location", "place.toml", "--size", "120x90", "-o", "b.png", "--save-location", "again.toml"});
    EXPECT_TRUE(read_whole(dir.path / "a.png") == read_whole(dir.path / "b.png"));
    // Writing what was read must change nothing, so a location can be loaded and saved any number
    // of times without drifting.
    EXPECT_EQ(read_whole(dir.path / "again.toml"), read_whole(dir.path / "place.toml"));
    render::SavedPicture png;
    ASSERT_FALSE(render::read_saved_picture((dir.path / "a.png").string(), png));
    // The text inside the PNG is the location file itself, byte for byte, and keeps the digits of
    // p as typed, without rounding.
    EXPECT_EQ(png.png_text, read_whole(dir.path / "place.toml"));
    EXPECT_NE(png.png_text.find("p = -0.743643887037151\n"), std::string::npos) << png.png_text;
    EXPECT_NE(png.png_text.find("square = true\n"), std::string::npos) << png.png_text;
}

TEST(RenderProgram, BadInputSaysWhatInOneLineWithStatusTwoAndWritesNothing) {
    // `says` is a part of the expected message, long enough to tell which check refused the input.
    // Where it ends early, the rest of the wording is left open.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--bogus", "-o", "o.png"}, "--bogus"},
        {{"--p", "abc", "-o", "o.png"}, "--p abc is not a number"},
        {{"--zoom", "inf", "-o", "o.png"}, "--zoom inf is not a finite number"},
        {{"--q", "nan", "-o", "o.png"}, "--q nan is not a finite number"},
        {{"--p", "1e999", "-o", "o.png"}, "--p 1e999 "},
        {{"--zoom", "0", "-o", "o.png"}, "--zoom 0 must be above 0"},
        {{"--zoom", "-2", "-o", "o.png"}, "--zoom -2 must be above 0"},
        {{"--iter", "0", "-o", "o.png"}, "--iter 0 must be above 0 and at most 1e9"},
        {{"--iter", "1000000001", "-o", "o.png"}, "--iter 1000000001 must be above 0 and at most 1e9"},
        {{"--size", "1x100", "-o", "o.png"}, "--size 1x100 must be WIDTHxHEIGHT, each 2 to 16384"},
        {{"--size", "16385x2", "-o", "o.png"}, "--size 16385x2 must be"},
        {{"--size", "big", "-o", "o.png"}, "--size big must be"},
        {{"--formula", "Julia", "-o", "o.png"}, "--formula Julia is none of"},
        {{"--palette", "none.map", "-o", "o.png"}, "none.map does not exist"},
        {{"--palette", "bad.map", "-o", "o.png"}, "bad.map"},
        {{"--palette", "palettes", "-o", "o.png"}, "palettes is not a regular file"},
        {{"--location", "none.toml", "-o", "o.png"}, "none.toml does not exist"},
        {{"--location", "bad.toml", "-o", "o.png"}, "bad.toml:2:"},
        {{"--location", "zoom0.toml", "-o", "o.png"}, "zoom0.toml:1: zoom 0 must be above 0"},
        {{"--animation", "none.toml", "-o", "f%d.png"}, "none.toml does not exist"},
        {{"--animation", "frames0.toml", "-o", "f%d.png"},
         "frames0.toml:1: frames must be a whole number from 1 to 65535"},
        {{"--animation", "ten.toml", "--frames", "5-11", "-o", "f%d.png"}, "outside the animation's frames 1-10"},
        {{"--animation", "ten.toml", "--frames", "0-3", "-o", "f%d.png"}, "--frames 0-3 must be FIRST-LAST"},
        {{"--animation", "ten.toml", "-o", "f.png"}, "needs a frame number"},
        {{"--from", "plain.pcx", "-o", "o.png"}, "plain.pcx has no Vorbelix view record"},
        {{"--from", "ten.toml", "-o", "o.png"}, "ten.toml is not a PCX picture"},
        {{"--from", "none.pcx", "-o", "o.png"}, "none.pcx does not exist"},
        {{"-o", "nowhere/o.png"}, "the folder nowhere does not exist"},
        {{"--animation", "ten.toml", "-o", "nowhere/f%d.png"}, "the folder nowhere does not exist"},
        {{"-o", "o.jpg"}, "-o o.jpg must end in .png or .pcx"},
        {{"--p", "0.5"}, "nothing to do"},
    };
    ProgramDir dir;
    dir.write("bad.map", "1 2\n");
    dir.write("bad.toml", "p = 1.0\nzoom = = 2\n");
    dir.write("zoom0.toml", "zoom = 0\n");
    dir.write("frames0.toml", "frames = 0\n");
    dir.write("ten.toml", "frames = 10\n");
    kit::PaletteData palette{};
    const std::vector<std::uint8_t> pixels(4 * 3, 7);
    // A sound PCX picture without a view record: it can be decoded, but there is no view to take
    // from it.
    dir.write("plain.pcx", kit::encode_pcx(pixels.data(), 4, 3, 4, palette));
    const auto files = files_under(dir.path);
    for (const auto& c : cases) {
        const auto result = render(dir.path, c.args);
        // Uses the first two arguments as the label, so a case needs at least two.
        const std::string line = c.args[0] + " " + c.args[1];
        EXPECT_EQ(result.status, 2) << line << ": " << result.err;
        EXPECT_EQ(result.err.rfind("vorbelix-render: ", 0), 0U) << line << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << line << ": " << result.err;
        // The first line break has to be the last character, which makes the message exactly one
        // line. For an empty text both sides come out as npos, so it is the prefix check above
        // that demands a message at all.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << line << ": " << result.err;
        // Names and bytes are both compared, so this also catches an input file that was changed.
        EXPECT_TRUE(files_under(dir.path) == files) << line << " left a file";
    }
}

TEST(RenderProgram, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    ProgramDir dir;
    dir.write("old.png", "the old picture");
    dir.write("ten.toml", "frames = 10\n");
    fs::create_directory(dir.path / "frames");
    const struct {
        std::vector<std::string> args;
        // Where the output of the case would land, and so where a temporary file would be left.
        fs::path folder;
    } cases[] = {
        {{"--size", "400x300", "-o", "old.png"}, dir.path},
        {{"--size", "400x300", "-o", "old.png", "--save-location", "place.toml"}, dir.path},
        {{"--animation", "ten.toml", "--size", "400x300", "-o", "frames/f%d.pcx"}, dir.path / "frames"},
    };
    for (const auto& c : cases) {
        // Files may not grow past 2000 bytes, as on a full disk.
        const auto result = render(dir.path, c.args, 2000);
        // Status 1 stands for a run that failed at its work; input that was wrong from the start
        // gives 2.
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("could not write"), std::string::npos) << result.err;
        EXPECT_EQ(read_whole(dir.path / "old.png"), "the old picture");
        // The second case asks for a location file too. When its picture cannot be written, the
        // location must not appear either, or it would describe a picture that was never made.
        EXPECT_FALSE(fs::exists(dir.path / "place.toml"));
        EXPECT_TRUE(hidden_files(c.folder).empty()) << result.err;
        if (c.folder != dir.path) {
            // This folder starts out empty, so nothing at all may be in it, not even a first frame
            // cut short. The main folder holds the old picture and the input, and is searched only
            // for hidden files.
            EXPECT_TRUE(fs::is_empty(c.folder));
        }
    }
}

// Run as a user who may not write the folder, or the old file itself (write-protected
// in a folder open to all): the same failure, the old file kept as it was.
TEST(RenderProgram, WhatTheUserMayNotWriteGivesStatusOneAndKeepsTheOldFile) {
    // Only root may switch to another user, and root itself is not held back by these permission
    // bits, so the program has to run as somebody else.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    const auto all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
    const auto read_and_enter = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // In the first case the folder is closed to other users (755), so nothing can be created
    // beside the old file. In the second anyone may add files (1777), but the sticky bit keeps a
    // user from replacing a file owned by another, and the file itself is read-only. Both must end
    // in the same message.
    const struct {
        fs::perms folder, file;
    } cases[] = {{read_and_enter, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read},
                 {all | fs::perms::sticky_bit, read_only}};
    for (const auto& c : cases) {
        // A new folder for each case, so the permissions of one do not carry over to the next.
        ProgramDir dir;
        dir.write("old.png", "the old picture");
        fs::permissions(dir.path / "old.png", c.file);
        fs::permissions(dir.path, c.folder);
        ProgramOptions options;
        options.program = VORBELIX_RENDER_EXE;
        options.as_normal_user = true;
        const auto result =
            finish_program(start_program(dir.path, {"--size", "64x48", "-o", "old.png"}, options), dir.path);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("could not write old.png (Permission denied)"), std::string::npos) << result.err;
        EXPECT_EQ(read_whole(dir.path / "old.png"), "the old picture");
        // The permissions are compared as well as the bytes, since a file replaced by a copy could
        // have the same content under another mode.
        EXPECT_EQ(fs::status(dir.path / "old.png").permissions(), c.file);
        EXPECT_TRUE(hidden_files(dir.path).empty());
    }
}

// The view each reader is given: one value as the command line, a location file, a PNG's
// text and a PCX record carry it (the record as the double the text reads as).
struct OneValue {
    // The name as it stands in a location file; with "--" before it, it is also the option of the
    // command line.
    const char* key;
    const char* text;
    bool taken;  // a view, for every reader alike
};

// Starts from the default record and sets the one field whose name equals the key, so the other
// values stay valid and a refusal can only be due to this one. strtod also reads "inf" and "nan",
// which lets the record carry the numbers that the text forms spell out.
kit::ViewRecord record_with(const OneValue& value) {
    kit::ViewRecord record;
    const double number = std::strtod(value.text, nullptr);
    const std::pair<const char*, double*> fields[] = {
        {"p", &record.p}, {"q", &record.q}, {"zoom", &record.zoom}, {"iter", &record.iter}, {"x", &record.x}};
    for (const auto& [key, field] : fields)
        if (std::string_view(key) == value.key) *field = number;
    return record;
}

// Every reader takes the same values and refuses the same values, and what a run writes
// from a view it took (its picture, its location file) is taken again when read back.
TEST(RenderProgram, EveryReaderTakesTheSameViewsAndWhatIsWrittenReadsBack) {
    // Pairs on either side of a limit: zoom 1e-300 is taken and 1e-320 is not, iter 1e9 is and
    // 1e10 is not, p 1e299 is and 1e308 is not. The limits differ by key: 1e-320 is refused as a
    // zoom but taken as q, and iter may be a fraction such as 0.5 as long as it is above 0.
    const OneValue values[] = {
        {"zoom", "0", false},   {"zoom", "-2", false},    {"zoom", "1e-320", false}, {"zoom", "inf", false},
        {"zoom", "nan", false}, {"zoom", "1e-300", true}, {"zoom", "1e300", true},   {"iter", "0", false},
        {"iter", "-1", false},  {"iter", "1e10", false},  {"iter", "1e300", false},  {"iter", "inf", false},
        {"iter", "1e9", true},  {"iter", "0.5", true},    {"p", "1e308", false},     {"q", "-1e308", false},
        {"p", "-inf", false},   {"p", "1e299", true},     {"q", "1e-320", true},     {"x", "0", false},
        {"x", "nan", false},    {"x", "2.5", true},
    };
    ProgramDir dir;
    std::vector<std::uint8_t> pixels(4 * 4, 9);
    kit::PaletteData palette{};
    for (const OneValue& value : values) {
        // One line such as "zoom = 0" serves both as the whole location file and as the text
        // inside the PNG; values it does not name keep their defaults.
        const std::string assignment = std::string(value.key) + " = " + value.text + "\n";
        dir.write("place.toml", assignment);
        dir.write("text.png", render::encode_png(pixels.data(), 4, 4, palette, assignment));
        std::string pcx = kit::encode_pcx(pixels.data(), 4, 4, 4, palette);
        // The record is put into the bytes of a PCX already encoded. Refused values are stored
        // too: checking them is left to the reader, which is what this test needs.
        ASSERT_TRUE(kit::put_view_record(pcx, record_with(value)));
        dir.write("record.pcx", pcx);
        // The same value by four ways. The two that start from a picture name no size, since the
        // picture's own 4x4 is used.
        const std::vector<std::string> readers[] = {{std::string("--") + value.key, value.text, "--size", "4x4"},
                                                    {"--location", "place.toml", "--size", "4x4"},
                                                    {"--from", "text.png"},
                                                    {"--from", "record.pcx"}};
        for (const auto& reader : readers) {
            const std::string what = assignment.substr(0, assignment.size() - 1) + " through " + reader[0];
            std::vector<std::string> args = reader;
            for (const char* more : {"--quiet", "-o", "w.pcx", "--save-location", "w.toml"}) args.push_back(more);
            // Removed before each run, so a file from the reader before cannot pass for this one's
            // output.
            fs::remove(dir.path / "w.pcx");
            fs::remove(dir.path / "w.toml");
            const auto result = render(dir.path, args);
            if (!value.taken) {
                EXPECT_EQ(result.status, 2) << what << ": " << result.err;
                // --quiet is among the arguments, so this also shows that it does not silence the
                // line that explains a failure.
                EXPECT_EQ(result.err.rfind("vorbelix-render: ", 0), 0U) << what << ": " << result.err;
                EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << what << ": " << result.err;
                EXPECT_FALSE(fs::exists(dir.path / "w.pcx")) << what;
                continue;
            }
            ASSERT_EQ(result.status, 0) << what << ": " << result.err;
            // Both files it wrote give the view back.
            const auto again = render(dir.path, {"--location", "w.toml", "--size", "4x4", "-o", "again.png"});
            EXPECT_EQ(again.status, 0) << what << ": its location file " << read_whole(dir.path / "w.toml")
                                       << again.err;
            // The picture alone must be accepted as a source. Only the status is checked here;
            // that the pixels match is the matter of the tests further up.
            const auto from = render(dir.path, {"--from", "w.pcx", "-o", "again.png"});
            EXPECT_EQ(from.status, 0) << what << ": its picture: " << from.err;
        }
    }
}

// A frame computed from two views that are taken may still be none: from zoom 1 to 1e-300
// in four frames the last zoom comes out below 1e-300. The run says so before it writes a
// frame that no reader would take back.
TEST(RenderProgram, AnAnimationFrameNoReaderWouldTakeIsRefusedBeforeAnyFileIsWritten) {
    ProgramDir dir;
    // Both ends are views that are taken as they stand, so reading the file gives no reason to
    // refuse; only the calculated last frame falls outside the range.
    dir.write("out.toml", "frames = 4\n[start]\nzoom = 1.0\n[end]\nzoom = 1e-300\n");
    fs::create_directory(dir.path / "frames");
    const auto result = render(dir.path, {"--animation", "out.toml", "--size", "4x4", "-o", "frames/f%d.png"});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("frame 4 "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("is below the smallest zoom"), std::string::npos) << result.err;
    // Frames 1 to 3 could have been written, so an empty folder shows that the whole animation is
    // checked before the first frame is started.
    EXPECT_TRUE(fs::is_empty(dir.path / "frames"));
}

// A picture whose header gives a size no picture is rendered at: the size used is said.
TEST(RenderProgram, APictureOfAUselessSizeSaysWhichSizeItIsRenderedAt) {
    ProgramDir dir;
    const std::uint8_t pixel = 3;
    kit::PaletteData palette{};
    std::string pcx = kit::encode_pcx(&pixel, 1, 1, 1, palette);
    // A default record is a valid view, which leaves the size of 1x1 as the only thing wrong with
    // this picture.
    ASSERT_TRUE(kit::put_view_record(pcx, kit::ViewRecord{}));
    dir.write("dot.pcx", pcx);
    dir.write("dot.png", render::encode_png(&pixel, 1, 1, palette, "zoom = 2.0\n"));
    for (const char* picture : {"dot.pcx", "dot.png"}) {
        const auto result = render(dir.path, {"--from", picture, "-o", "big.png"});
        ASSERT_EQ(result.status, 0) << result.err;
        // The whole text is compared, so the note must be the only line. It goes with status 0:
        // the size is replaced and the run goes on, where the same size given with --size would be
        // refused.
        EXPECT_EQ(result.err, std::string("vorbelix-render: picture ") + picture +
                                  " is 1x1, not 2 to 16384 each way: rendering it at 1024x768\n");
        render::SavedPicture big;
        ASSERT_FALSE(render::read_saved_picture((dir.path / "big.png").string(), big));
        EXPECT_EQ(big.width, 1024);
        EXPECT_EQ(big.height, 768);
        // A size of its own needs no word.
        render_ok(dir.path, {"--from", picture, "--size", "8x6", "-o", "small.png"});
    }
}

// With too little memory for a picture, for its file or for the deep path's orbit, the run
// ends with one line and status 1, the old file as it was and no temporary file left; a
// worker thread the system refuses is said in the program's name.
TEST(RenderProgram, ShortOfMemoryEndsInOneLineWithStatusOneAndKeepsTheOldFile) {
    if (built_with_checker) GTEST_SKIP() << "a checker's build cannot run in a small address space";
    // Decimal megabytes, as the limits are in bytes. 16384 * 16384 is about 268 MB and misses the
    // 200 MB limit on its own. 8192 * 8192 is about 67 MB and fits in 170 MB, but the coder's two
    // bytes for each pixel add 134 MB, which makes 201 MB.
    constexpr long mb = 1000 * 1000;
    const std::string picture = "not enough memory for a ";
    const struct {
        std::vector<std::string> args;
        long limit;
        std::string says;
        // The file that the case would overwrite first; for an animation this is its frame 1.
        std::string old;
    } cases[] = {
        // 256 MB of picture in 200 MB.
        {{"--size", "16384x16384", "-o", "old.png"}, 200 * mb, picture + "16384x16384 picture", "old.png"},
        {{"--size", "16384x16384", "-o", "old.pcx"}, 200 * mb, picture + "16384x16384 picture", "old.pcx"},
        {{"--zoom", "1e20", "--size", "16384x16384", "-o", "old.png"},
         200 * mb,
         picture + "16384x16384 picture",
         "old.png"},
        {{"--animation", "five.toml", "--size", "16384x16384", "-o", "frames/f%d.png"},
         200 * mb,
         picture + "16384x16384 picture",
         "frames/f1.png"},
        // 64 MB of picture fit in 170 MB, the PCX coder's 128 MB of runs do not.
        {{"--iter", "5", "--size", "8192x8192", "-o", "old.pcx"},
         170 * mb,
         "not enough memory to encode old.pcx (8192x8192)",
         "old.pcx"},
        {{"--animation", "five.toml", "--size", "8192x8192", "-o", "frames/f%d.pcx"},
         170 * mb,
         "not enough memory to encode frames/f1.pcx (8192x8192)",
         "frames/f1.pcx"},
        // A small picture, but a reference orbit of a million steps and its approximation.
        {{"--p", "-0.75", "--q", "0.1", "--zoom", "1e20", "--iter", "1e6", "--size", "64x48", "-o", "old.png"},
         50 * mb,
         "vorbelix-render: not enough memory",
         "old.png"},
    };
    ProgramDir dir;
    // Five iterations keep the frames quick to compute, so the large ones reach the encoder soon.
    dir.write("five.toml", "frames = 5\n[start]\niter = 5\n[end]\niter = 5\n");
    fs::create_directory(dir.path / "frames");
    for (const auto& c : cases) {
        // Written before the snapshot, so the comparison after the run covers the old bytes as
        // well as the list of names.
        dir.write(c.old, "the old picture");
        const auto files = files_under(dir.path);
        ProgramOptions options;
        options.program = VORBELIX_RENDER_EXE;
        options.address_space_limit = c.limit;
        // Two workers' stacks fit beside every picture that does.
        std::vector<std::string> args = c.args;
        // A fixed count of two keeps the memory for thread stacks the same on any machine; with
        // one worker for each processor, the limits above could be used up by stacks and not by
        // the picture.
        args.insert(args.end(), {"--threads", "2"});
        const auto result = finish_program(start_program(dir.path, args, options), dir.path);
        // The output name stands last in each case's arguments, so it can serve as the label; a
        // new case should keep that order.
        const std::string line = c.args[c.args.size() - 1] + " in " + std::to_string(c.limit / mb) + " MB";
        EXPECT_EQ(result.status, 1) << line << ": " << result.err;
        EXPECT_EQ(result.err.rfind("vorbelix-render: ", 0), 0U) << line << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << line << ": " << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << line << ": " << result.err;
        EXPECT_TRUE(files_under(dir.path) == files) << line << " changed a file";
        EXPECT_TRUE(hidden_files(dir.path).empty() && hidden_files(dir.path / "frames").empty()) << line;
        // The next case then starts without this file and puts down its own.
        fs::remove(dir.path / c.old);
    }

    // Each thread's stack takes 64 MB: a worker or two fit beside the program, not four.
    ProgramOptions options;
    options.program = VORBELIX_RENDER_EXE;
    options.address_space_limit = 150 * mb;
    // A thread's default stack size follows this limit on Linux with glibc. Four stacks of 67 MB
    // would need 268 MB of the 150 MB allowed, while two need 134 MB.
    options.stack_limit = 64L * 1024 * 1024;
    const auto result = finish_program(
        start_program(dir.path, {"--threads", "4", "--size", "64x48", "-o", "few.png"}, options), dir.path);
    // Too few threads is no failure: the picture is still computed by those there are, and the
    // shortage is only reported.
    EXPECT_EQ(result.status, 0) << result.err;
    int started = -1;
    char rest[80] = "";
    // Both conversions have to succeed, hence the 2. %79 leaves room in rest[80] for the closing
    // zero, and the set stops before the line break.
    EXPECT_EQ(
        std::sscanf(result.err.c_str(), "vorbelix-render: only %d of 4 worker threads could %79[^\n]", &started, rest),
        2)
        << result.err;
    // Any count from 0 to 3 will do, because how many stacks fit depends on what the program
    // itself has mapped by then.
    EXPECT_GE(started, 0);
    EXPECT_LT(started, 4);
    EXPECT_STREQ(rest, "be started; computing with fewer");
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_TRUE(fs::exists(dir.path / "few.png"));
}

}  // namespace
}  // namespace vx::testing
