// Files written through symbolic links, by both programs: every link stays a link, and the
// file it leads to (made when the link dangles) holds what was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_dir.h"
#include "support/run_program.h"
#include "support/script_steps.h"
#include "support/wav_reader.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;

struct Link {
    const char* name;
    const char* text;
};

// The files it holds as written: the end file, and what its bytes begin with.
struct Written {
    const char* file;
    std::string start;
};

const std::string png = "\x89PNG\r\n\x1a\n";
const std::string pcx = "\x0a\x05\x01\x08";

void make_links(const fs::path& dir, const std::vector<Link>& links) {
    for (const Link& link : links) fs::create_symlink(link.text, dir / link.name);
}

// Each link as it was made, each file with its new bytes, and no temporary file anywhere.
void expect_written(const fs::path& dir, const std::vector<Link>& links, const std::vector<Written>& files) {
    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        ASSERT_TRUE(fs::is_symlink(dir / link.name));
        EXPECT_EQ(fs::read_symlink(dir / link.name).string(), link.text);
    }
    for (const Written& written : files) {
        SCOPED_TRACE(written.file);
        ASSERT_FALSE(fs::is_symlink(dir / written.file));
        EXPECT_EQ(read_whole(dir / written.file).substr(0, written.start.size()), written.start);
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".vorbelix-"), std::string::npos) << entry.path();
}

ProgramResult render(const fs::path& dir, const std::vector<std::string>& args) {
    ProgramOptions options;
    options.program = VORBELIX_RENDER_EXE;
    return finish_program(start_program(dir, args, options), dir);
}

std::string quit() { return menu(11) + "idle 30\nkey y\nwait 1000000\n"; }

TEST(Links, TheRenderProgramWritesThroughThem) {
    ProgramDir dir;
    fs::create_directories(dir.path / "kept" / "frames");
    fs::create_directory(dir.path / "frames");
    dir.write("kept/old.png", "an older picture");
    dir.write("frames.toml",
              "formula = \"Mandelbrot\"\nframes = 3\n"
              "[start]\np = -1.626665\nq = 0.0\nzoom = 2.0\niter = 58\nx = 1.0\n"
              "[end]\np = -1.626665\nq = 0.0\nzoom = 64.0\niter = 147\nx = 1.0\n");
    const std::vector<Link> links = {
        {"out.png", "kept/old.png"},
        {"out.pcx", "kept/new.pcx"},  // dangling
        {"view.toml", "chain.toml"},
        {"chain.toml", "kept/view.toml"},
        {"frames/f2.png", "../kept/frames/f2.png"},  // read from the link's own folder
        {"loop.png", "loop.png"},
    };
    make_links(dir.path, links);
    struct Run {
        std::vector<std::string> args;
        int status;
    } runs[] = {
        {{"--size", "64x48", "-o", "out.png", "--save-location", "view.toml"}, 0},
        {{"--size", "64x48", "-o", "out.pcx"}, 0},
        {{"--animation", "frames.toml", "--size", "32x20", "-o", "frames/f%d.png"}, 0},
        {{"--size", "64x48", "-o", "loop.png"}, 1},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.args.back());
        const auto result = render(dir.path, run.args);
        EXPECT_EQ(result.status, run.status) << result.err;
        if (run.status != 0) {
            EXPECT_NE(result.err.find("Too many levels of symbolic links"), std::string::npos) << result.err;
        }
    }
    expect_written(dir.path, links,
                   {{"kept/old.png", png},
                    {"kept/new.pcx", pcx},
                    {"kept/view.toml", "formula = "},
                    {"frames/f1.png", png},
                    {"kept/frames/f2.png", png},
                    {"frames/f3.png", png}});
}

TEST(Links, TheExplorerWritesThroughThem) {
    ProgramDir dir;
    fs::create_directories(dir.path / "kept");
    fs::create_directory(dir.path / "frames");
    dir.write("kept/pic.pcx", "an older picture");
    dir.write("kept/f2.pcx", "an older frame");
    const std::vector<Link> links = {
        {"pic.pcx", "kept/pic.pcx"},         {"shot.pcx", "kept/shot.pcx"},  // dangling
        {"frames/f2.pcx", "../kept/f2.pcx"}, {"run.wav", "sound.wav"},      {"sound.wav", "kept/run.wav"},
    };
    make_links(dir.path, links);
    // Save PCX of a picture at 320*200, a screenshot, then a three-frame animation.
    dir.write("run.txt", "idle 5\nkey space\n" + menu(1) + dialog(36) + menu(0) + "idle 30\nkey space\n" + menu(6) +
                             "type \\pic\nkey enter\nidle 30\nshot shot.pcx\n" + animation(2) + "type 3\nkey enter\n" +
                             animation(3) + "type frames\\f\nkey enter\n" + animation(5) + "idle 30\n" + quit());
    const auto result = run_program(
        dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "run.txt"}, {"VORBELIX_AUDIO", "run.wav"}});
    ASSERT_EQ(result.status, 0) << result.err;
    expect_written(dir.path, links,
                   {{"kept/pic.pcx", pcx},
                    {"kept/shot.pcx", pcx},
                    {"frames/f1.pcx", pcx},
                    {"kept/f2.pcx", pcx},
                    {"frames/f3.pcx", pcx},
                    {"kept/run.wav", "RIFF"}});
    EXPECT_TRUE(parse_wav(read_whole(dir.path / "kept/run.wav")).valid);
}

// The sound file sent where standard output goes, through a link to the link of /proc
// that /dev/stdout is: the file standard output was sent to gets the sound.
TEST(Links, TheSoundFileReachesTheFileOfStandardOutput) {
    ProgramDir dir;
    const std::vector<Link> links = {{"out.wav", "/proc/self/fd/1"}};
    make_links(dir.path, links);
    dir.write("run.txt", "idle 5\nkey space\n" + quit());
    const auto result = run_program(
        dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "run.txt"}, {"VORBELIX_AUDIO", "out.wav"}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(parse_wav(result.out).valid) << result.out.substr(0, 64);
    expect_written(dir.path, links, {});
}

}  // namespace
}  // namespace vx::testing
