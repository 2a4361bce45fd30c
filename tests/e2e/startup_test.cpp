// The start of the program, its machine checks, reports and exit statuses.
#include <gtest/gtest.h>

#include "support/program_dir.h"
#include "support/run_program.h"

namespace vx::testing {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// A machine that passes every check, its answers known.
constexpr const char* good_machine =
    "vga=16 mouse=3 mousetype=4 irq=12 mousever=8.20 cpu=586 mem=1024 xms=30000 handles=32";

// The changes go after the complete good list, so a changed key occurs twice and the cases rely on
// the later value winning: machine("mouse=0") still holds mouse=3 further left. An empty string
// adds just a trailing space.
std::string machine(const std::string& changes) { return std::string(good_machine) + " " + changes; }

TEST(Startup, InfoShowsWhatWasFoundEvenWhereAStartWouldFail) {
    ProgramDir dir;
    struct Case {
        std::string machine;
        std::string line;
    } cases[] = {
        {machine("mouse=0"),
         "Microsoft compatible  detected with 0 buttons on IRQ 0.\n"
         "Software driver version is 0.0 (Microsoft equivalent version).\n\n"},
        {machine("cpu=486"), "Microprocessor is identified as an 80486.\n\n"},
        {machine("cpu=386"), "Microprocessor is identified as an 80386.\n\n"},
        {machine("mem=512"), "Installed video memory is 512 Kb.\n\n"},
        {machine("vga=0"), "Video card/chip is identified as .\n\n"},
        {machine("vga=11"),
         "Video card/chip is identified as Paradise/Western Digital PVGA1A,WD90C00/1x/2x/3x SuperVGA.\n\n"},
        {machine("mousetype=2 irq=4"), "Microsoft compatible serial mouse detected with 3 buttons on IRQ 4.\n"},
        {machine("mousetype=9"), "Microsoft compatible unknown type detected"},
    };
    for (const auto& c : cases) {
        const auto result = run_program(dir.path, {"info"}, {{"VORBELIX_MACHINE", c.machine}});
        // The info report ends with status 1 even when it is complete, so the status cannot tell a
        // report from a failed start. The check that "Error" appears nowhere in the output does
        // that.
        EXPECT_EQ(result.status, 1);
        // Each case gives just the part of the report that its change affects, so this searches
        // for a substring. The message prints the whole output, since a missing line alone would
        // not show what was reported instead.
        EXPECT_NE(result.out.find(c.line), std::string::npos) << c.machine << "\n" << result.out;
        EXPECT_EQ(result.out.find("Error"), std::string::npos) << result.out;
    }
}

// Values on both sides of a limit fix where it lies: xms=1023 passes and 1022 fails, handles=0
// passes and -1 fails. Low video memory passes alone, but together with mouse=0 the start fails
// and the message is the one about memory.
TEST(Startup, ChecksAndTheirBounds) {
    ProgramDir dir;
    // A start that passes its checks goes on to the title picture, and the scripted key is what
    // ends it there with status 0.
    dir.write("title.txt", "idle 5\nkey space\n");
    struct Case {
        std::string changes;
        int status;
        std::string text;  // in the output, or "" for no output at all
    } cases[] = {
        {"", 0, ""},
        {"mem=512", 0, ""},  // recorded, not fatal by itself
        {"xms=1023", 0, ""},
        {"xms=1022", 1, "Error: XMS not found or not sufficient!"},
        {"handles=-1", 1, "Error: XMS not found or not sufficient!"},
        {"handles=0", 0, ""},
        {"cpu=286", 1, "Error: Microprocessor too slow!"},
        {"cpu=86", 1, "Error: Microprocessor too slow!"},
        {"cpu=686", 0, ""},
        {"vga=21", 1, "Error: Unable to identify video card!"},
        {"vga=1", 0, ""},
        {"mouse=-1", 1, "Error: No Microsoft compatible mouse detected!"},
        {"mem=512 mouse=0", 1, "Error: Not enough video memory! (512 Kb found, 1024 Kb required)"},
    };
    for (const auto& c : cases) {
        const auto result =
            run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine(c.changes)}, {"VORBELIX_SCRIPT", "title.txt"}});
        EXPECT_EQ(result.status, c.status) << c.changes;
        // An empty text needs its own branch, because find("") succeeds on every string and would
        // accept unwanted output.
        if (c.text.empty()) {
            EXPECT_EQ(result.out, "") << c.changes;
        } else {
            EXPECT_NE(result.out.find(c.text), std::string::npos) << c.changes << "\n" << result.out;
        }
    }
}

TEST(Startup, ExitTable) {
    ProgramDir dir;
    dir.write("title.txt", "idle 5\nkey space\n");
    // The disc is staged even though no case here plays it: a request sent by mistake would then
    // leave its trace in the error stream, which the last loop looks for.
    const Settings staged = {
        {"VORBELIX_MACHINE", good_machine}, {"VORBELIX_SCRIPT", "title.txt"}, {"VORBELIX_CDROM", "sim:1-12"}};
    // The normal start, and any word that is not one of the program's, end at the title picture's key.
    for (const auto& args : {std::vector<std::string>{}, {"hello"}, {"INFO"}}) {
        // INFO in capitals is one of the unknown words, so it starts the program and ends with 0,
        // where info would print its report and end with 1.
        const auto result = run_program(dir.path, args, staged);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
    }
    // Without the configuration: its message alone, before any exit handler.
    std::filesystem::remove(dir.path / "vorbelix.cfg");
    auto result = run_program(dir.path, {}, staged);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Error: Can't find vorbelix.cfg\n");
    // The configuration removed above is still gone, so now both are missing. Getting the palettes
    // message alone shows that the directory is checked before the configuration, and before the
    // words info and cd are acted on.
    std::filesystem::remove_all(dir.path / "palettes");
    for (const auto& args : {std::vector<std::string>{}, {"info"}, {"cd", "play"}, {"cd", "stop"}}) {
        result = run_program(dir.path, args, staged);
        EXPECT_EQ(result.status, 1) << args.size();
        EXPECT_EQ(result.out, "Error: Can't find directory 'palettes'!\n");
        EXPECT_EQ(result.err.find("simulated disc"), std::string::npos);  // no CD request was sent
    }
}

TEST(Startup, ABrokenConfigurationIsReportedNotReadPastItsEnd) {
    ProgramDir dir;
    dir.write("vorbelix.cfg", "palette1=palettes\\lava.map\ncdrom=D\n");
    const auto result = run_program(dir.path, {}, {{"VORBELIX_MACHINE", good_machine}});
    EXPECT_EQ(result.status, 1);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test:
    // the output must begin with the message, and whatever follows it is left open.
    EXPECT_EQ(result.out.rfind("Error: Can't read vorbelix.cfg!", 0), 0U) << result.out;
}

TEST(Startup, NoDisplayEndsWithTheFailureReport) {
    ProgramDir dir;
    // With x11 forced and DISPLAY empty, no window can be opened. No machine is staged in this
    // first run, so the failure shows up in the video card check; the second run passes the checks
    // and fails later.
    const auto result = run_program(
        dir.path, {},
        {{"VORBELIX_VIDEO", "window"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("Error: Unable to identify video card!"), std::string::npos) << result.out;
    // A display staged where none can be opened: the mode cannot be set, and nothing is said.
    const auto staged = run_program(dir.path, {},
                                    {{"VORBELIX_VIDEO", "window"},
                                     {"DISPLAY", ""},
                                     {"WAYLAND_DISPLAY", ""},
                                     {"SDL_VIDEODRIVER", "x11"},
                                     {"VORBELIX_MACHINE", good_machine}});
    EXPECT_EQ(staged.status, 1);
    EXPECT_EQ(staged.out, "");
}

TEST(CdCommands, PlayAndStopTheSimulatedDisc) {
    ProgramDir dir;
    auto result = run_program(dir.path, {"cd", "play"}, {{"VORBELIX_CDROM", "sim:1-12"}});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // The simulated disc reports on the error stream, which keeps the program's own output empty
    // as checked above.
    EXPECT_NE(result.err.find("simulated disc: playing track 1 to the end"), std::string::npos) << result.err;
    result = run_program(dir.path, {"cd", "stop"}, {{"VORBELIX_CDROM", "sim:1-12"}});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // No drive at all: the requests go unanswered and the program goes on.
    for (const char* setting : {"none", "/nonexistent/cdrom"}) {
        result = run_program(dir.path, {"cd", "play"}, {{"VORBELIX_CDROM", setting}});
        EXPECT_EQ(result.status, 0) << setting;
    }
    // A range that runs backwards, one that is not a number and one starting at track 0 are errors
    // in the setting itself. They end with status 2 and name the variable, unlike an absent drive,
    // which still gives 0.
    for (const char* setting : {"sim:5-2", "sim:abc", "sim:0-3"}) {
        result = run_program(dir.path, {"cd", "play"}, {{"VORBELIX_CDROM", setting}});
        EXPECT_EQ(result.status, 2) << setting;
        EXPECT_NE(result.err.find("VORBELIX_CDROM"), std::string::npos);
    }
}

}  // namespace
}  // namespace vx::testing
