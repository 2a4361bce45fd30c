// Files and settings from outside, as a careless user or an attacker leaves them: special
// files where the program's files should be, text in other encodings, and names with
// control bytes in what the program repeats.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/program_dir.h"
#include "support/run_program.h"
#include "support/script_steps.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;
using Settings = std::vector<std::pair<std::string, std::string>>;

// A FIFO opened for reading blocks until a writer comes, and /dev/zero has no end, so a start that
// fell for either would never finish by itself. This bounds each case's wait.
constexpr auto no_hang = std::chrono::seconds(60);
const std::string cannot_read = "Error: Can't read vorbelix.cfg!";

// mkfifo fails on a name that exists, so the old file goes first; removing a name that isn't there
// is no error, which lets the same helper make a new fifo.txt. A failed ASSERT returns from this
// helper only, and the calling test goes on.
void fifo(const fs::path& file) {
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << file;
}

// create_symlink throws if the name is taken, hence the removal.
void link_to_zero(const fs::path& file) {
    fs::remove(file);
    fs::create_symlink("/dev/zero", file);
}

std::string text_of(const fs::path& file) { return read_whole(file); }

TEST(OutsideFiles, SpecialFilesNeverHoldUpTheStart) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        int status;
        std::string out;  // what standard output begins with
        // Rows that stop after `out` run title.txt; the last two name the special file itself as
        // the script.
        const char* script = "title.txt";
    } cases[] = {
        {"the configuration a FIFO", [](const fs::path& d) { fifo(d / "vorbelix.cfg"); }, 1, cannot_read},
        {"the configuration /dev/zero", [](const fs::path& d) { link_to_zero(d / "vorbelix.cfg"); }, 1, cannot_read},
        {"the configuration a folder",
         [](const fs::path& d) {
             // The folder can't take the name while the file holds it.
             fs::remove(d / "vorbelix.cfg");
             fs::create_directory(d / "vorbelix.cfg");
         },
         1, cannot_read},
        {"lava.map a FIFO", [](const fs::path& d) { fifo(d / "palettes" / "lava.map"); }, 1,
         "Error: Can't find directory 'palettes'!\n"},
        {"a palette a FIFO", [](const fs::path& d) { fifo(d / "palettes" / "ice.map"); }, 0, ""},
        {"a palette /dev/zero", [](const fs::path& d) { link_to_zero(d / "palettes" / "ice.map"); }, 0, ""},
        {"the title picture a FIFO", [](const fs::path& d) { fifo(d / "vorbelix.pcx"); }, 0, ""},
        {"the title picture /dev/zero", [](const fs::path& d) { link_to_zero(d / "vorbelix.pcx"); }, 0, ""},
        {"the input script a FIFO", [](const fs::path& d) { fifo(d / "fifo.txt"); }, 2, "", "fifo.txt"},
        {"the input script /dev/zero", [](const fs::path& d) { link_to_zero(d / "zero.txt"); }, 2, "", "zero.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory for each case, so one case's special file can't affect the next.
        ProgramDir dir;
        dir.write("title.txt", "idle 5\nkey space\n");
        c.make(dir.path);
        const pid_t pid = start_program(dir.path, {}, {{{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", c.script}}});
        const auto result = finish_program_within(pid, dir.path, no_hang);
        EXPECT_EQ(result.status, c.status) << result.err;
        // Compares only as many characters as the case expects; whatever is printed after them
        // goes unchecked.
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
        if (c.status == 2) {
            EXPECT_NE(result.err.find("cannot read the input script"), std::string::npos) << result.err;
        }
    }
}

TEST(OutsideFiles, AConfigurationInAnotherEncodingIsUnreadable) {
    const std::string good = text_of(fs::path(VORBELIX_SOURCE_DIR) / "data" / "vorbelix.cfg");
    std::string utf16 = "\xff\xfe";
    // Each byte gains a zero byte after it, which for ASCII is UTF-16 little-endian: 'A' becomes
    // 41 00. The braces make a string of these two characters; parentheses would mean a count and
    // a fill character.
    for (const char c : good) utf16 += std::string{c, '\0'};
    // Drops the two bytes of the mark and keeps the rest identical.
    std::string utf16_no_mark = utf16.substr(2);
    struct Case {
        const char* what;
        // Built from `good`, so a case differs from the readable configuration in its encoding or
        // one byte only. The NUL is added as std::string(1, '\0'), because a "\0" literal would
        // append nothing.
        std::string text;
        int status;
        std::string out;
    } cases[] = {
        {"UTF-16 as a Unicode editor saves it", utf16, 1, cannot_read},
        {"UTF-16 without a byte-order mark", utf16_no_mark, 1, cannot_read},
        {"a NUL in a name", good.substr(0, 20) + std::string(1, '\0') + good.substr(20), 1, cannot_read},
        {"UTF-8 with a byte-order mark", "\xef\xbb\xbf" + good, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDir dir;
        dir.write("title.txt", "idle 5\nkey space\n");
        dir.write("vorbelix.cfg", c.text);
        const auto result =
            run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "title.txt"}});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
    }
}

// What the user gave is repeated with control bytes escaped, and a NUL does not cut it short.
TEST(OutsideFiles, MessagesQuoteNamesSafely) {
    struct Case {
        // Needs at least one entry, as the loop looks at the first one's name.
        Settings settings;
        std::string script;  // written to s.txt when not empty
        int status;
        // Here \\x07 is four visible characters, while \a in the input is the single byte 7. A
        // script with a NUL is given its length, 10 for "jump", NUL, ESC and "[31m", or it would
        // end at "jump".
        std::string said;
    } cases[] = {
        {{{"VORBELIX_VIDEO", "win\adow"}}, "", 2, "VORBELIX_VIDEO must be window or headless, not 'win\\x07dow'"},
        {{{"VORBELIX_MACHINE", "vga=\x1b[2J"}}, "", 2, "VORBELIX_MACHINE: 'vga=\\x1B[2J': not a whole number"},
        {{{"VORBELIX_CDROM", "sim:\a1-2"}}, "", 2, "VORBELIX_CDROM: 'sim:\\x071-2' is not sim:FIRST-LAST"},
        {{{"VORBELIX_SCRIPT", "no\x1b]0;such"}}, "", 2, "cannot read the input script no\\x1B]0;such"},
        {{{"VORBELIX_SCRIPT", "s.txt"}}, "key \a\a\n", 2, "input script s.txt, line 1: unknown key '\\x07\\x07'"},
        {{{"VORBELIX_SCRIPT", "s.txt"}},
         std::string("jump\0\x1b[31m", 10) + "\n",
         2,
         "line 1: unknown step 'jump\\x00\\x1B[31m'"},
        {{{"VORBELIX_SCRIPT", "s.txt"}},
         "idle 5\nshot a\bb/x.pcx\nkey space\n",
         0,
         "input script line 2: cannot write a\\x08b/x.pcx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        ProgramDir dir;
        if (!c.script.empty()) dir.write("s.txt", c.script);
        Settings settings = c.settings;
        settings.emplace_back("VORBELIX_MACHINE", machine);
        // A case that sets the machine itself loses the default just appended, so the variable is
        // passed once.
        if (c.settings[0].first == "VORBELIX_MACHINE") settings.pop_back();
        const auto result = run_program(dir.path, {}, settings);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // The raw bytes must be absent from the whole error output, not just from the expected
        // message. Searching for a char makes the NUL a real search; as a C string it would be
        // empty and match at once.
        for (const char control : {'\a', '\x1b', '\b', '\0'})
            EXPECT_EQ(result.err.find(control), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace vx::testing
