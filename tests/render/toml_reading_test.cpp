// The TOML readers (location files, animation files, the view text of PNG pictures):
// nothing nested deep enough to run toml++ out of stack gets to it, whatever the keys,
// brackets and strings around it, and a byte-order mark leaves the file as it reads
// without one.
#include "render/toml_reading.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <bit>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "render/animation_file.h"
#include "render/location.h"
#include "render/output.h"
#include "render/png.h"
#include "support/program_dir.h"
#include "support/run_program.h"

namespace vx::render {
namespace {

std::string repeat(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A key of `parts` parts `a`, joined by `dot`.
std::string dotted(int parts, const std::string& dot = ".") { return repeat("a" + dot, parts - 1) + "a"; }

std::string too_deep(const std::string& name, int line) {
    return name + ":" + std::to_string(line) + ": keys and brackets nested more than " +
           std::to_string(deepest_toml_value) + " deep";
}

// Runs `work` on a thread whose stack is 128 KB, as small as some systems make a thread's.
void on_small_stack(const std::function<void()>& work) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 128 * 1024), 0);
    pthread_t thread;
    const auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

std::string png_with_text(const std::string& text) {
    const std::vector<std::uint8_t> pixels(4 * 3, 7);
    return encode_png(pixels.data(), 4, 3, kit::PaletteData{}, text);
}

struct Deep {
    const char* form;
    std::string text;
    int line;  // where it nests too deep
};

// Each as deep as toml++ crashed at before: 30 800 header or key parts on the main
// thread's 8 MB, 104 700 key parts inside an inline table, and on a 128 KB thread 97
// nested inline tables or 146 nested arrays (toml++ itself allows 256).
std::vector<Deep> deep_documents() {
    const std::string header = "[" + dotted(50'000) + "]\n";
    return {
        {"a table header", header, 1},
        {"an array-of-tables header", "[[" + dotted(50'000) + "]]\n", 1},
        {"a dotted key", "zoom = 2\n" + dotted(50'000) + " = 1\n", 2},
        {"quoted parts", repeat("\"a\".'b'.c.", 20'000) + "d = 1\n", 1},
        {"blanks between parts", "[ " + dotted(50'000, " . ") + " ]\n", 1},
        {"a dotted key in an inline table", "start = { " + dotted(120'000) + " = 1 }\n", 1},
        {"nested inline tables", "start = " + repeat("{ a = ", 250) + "1" + repeat(" }", 250) + "\n", 1},
        {"nested arrays", "palette = " + repeat("[", 250) + repeat("]", 250) + "\n", 1},
        {"arrays across lines", "palette = [\n" + repeat("[ # [[\n", 250) + repeat("]", 251) + "\n", 33},
        {"a header under a table", "[start]\n" + dotted(50'000) + " = 1\n", 2},
        // Strings and comments hide nothing that follows them.
        {"after an escaped quote", "palette = \"a\\\"[\" # ]]\n" + header, 2},
        {"after a literal string's backslash", "palette = 'C:\\'\n" + header, 2},
        {"after a multi-line string", "palette = \"\"\"\n\\\"\"\"[[\n{\"\"\"\"\"\n" + header, 4},
        {"after a multi-line literal", "palette = '''\n'''\n" + header, 3},
    };
}

TEST(TomlReading, DeepNestingIsRefusedBeforeParsingByEveryReader) {
    vx::testing::TempDir dir;
    for (const Deep& deep : deep_documents()) {
        std::ofstream("deep.png", std::ios::binary) << png_with_text(deep.text);
        on_small_stack([&] {
            Location location;
            const Problem problem = parse_location(deep.text, "spot.toml", "", location);
            EXPECT_EQ(problem.status, status_bad_input) << deep.form;
            EXPECT_EQ(problem.message, too_deep("spot.toml", deep.line)) << deep.form;
            Animation animation;
            EXPECT_EQ(parse_animation(deep.text, "zoom.toml", "", animation).message, too_deep("zoom.toml", deep.line))
                << deep.form;
            SavedPicture picture;
            EXPECT_EQ(read_saved_picture("deep.png", picture).message,
                      too_deep("deep.png (its vorbelix text)", deep.line))
                << deep.form;
        });
    }
}

// Up to the limit a document reaches toml++ and the reader's own checks; one level more
// and it does not. Brackets in strings and comments are no nesting.
TEST(TomlReading, NestingUpToTheLimitIsRead) {
    const int most = deepest_toml_value;
    const struct {
        std::string text;
        std::string message;  // its start; empty when the file is taken
    } cases[] = {
        {"[" + dotted(most) + "]\n", "spot.toml:1: unknown key a"},
        {"[" + dotted(most + 1) + "]\n", too_deep("spot.toml", 1)},
        {"[[" + dotted(most - 1) + "]]\n", "spot.toml:1: unknown key a"},
        {"[[" + dotted(most) + "]]\n", too_deep("spot.toml", 1)},
        {dotted(most) + " = 1\n", "spot.toml:1: unknown key a"},
        {"[a]\n" + dotted(most) + " = 1\n", too_deep("spot.toml", 2)},
        {"palette = " + repeat("[", most) + repeat("]", most) + "\n", "spot.toml:1: palette must name"},
        {"palette = " + repeat("[", most + 1) + repeat("]", most + 1) + "\n", too_deep("spot.toml", 1)},
        {"a = " + repeat("{ b = ", most - 1) + "1" + repeat(" }", most - 1) + "\n", "spot.toml:1: unknown key a"},
        {"a = " + repeat("{ b = ", most) + "1" + repeat(" }", most) + "\n", too_deep("spot.toml", 1)},
        {"a = [" + repeat("{ b = [", most / 2 - 1) + repeat("]}", most / 2 - 1) + "]\n", "spot.toml:1: unknown key a"},
        {"palette = \"" + repeat("[{", 100) + "\"\nzoom = 2\n", ""},
        {"palette = '" + repeat("[{", 100) + "\\'\nzoom = 2\n", ""},
        {"palette = \"\"\"" + repeat("\\\"\"[\n", 100) + "\"\"\"\"\"\nzoom = 2\n", ""},
        {"palette = '''" + repeat("[\n{'", 100) + "'''\nzoom = 2\n", ""},
        {repeat("# [[[{{{\n", 100) + "zoom = 2 # [[[[\n", ""},
        {"\"" + repeat("a.", 100) + "\" = 1\n", "spot.toml:1: unknown key"},
    };
    for (const auto& c : cases) {
        Location location;
        const Problem problem = parse_location(c.text, "spot.toml", "", location);
        if (c.message.empty()) {
            EXPECT_FALSE(problem) << c.text << " gave " << problem.message;
            EXPECT_EQ(location.view.zoom.value, 2.0) << c.text;
        } else {
            EXPECT_EQ(problem.message.rfind(c.message, 0), 0U) << c.text << " gave " << problem.message;
        }
    }
}

TEST(TomlReading, ADeepFileEndsTheProgramWithOneLineAndStatusTwo) {
    vx::testing::ProgramDir dir;
    const std::string deep = "frames = 4\n[" + dotted(50'000) + "]\n";
    dir.write("deep.toml", deep);
    dir.write("deep.png", png_with_text(deep));
    const struct {
        std::vector<std::string> args;
        std::string name;
    } runs[] = {
        {{"--location", "deep.toml", "-o", "o.png"}, "deep.toml"},
        {{"--animation", "deep.toml", "-o", "f%d.png"}, "deep.toml"},
        {{"--animation", "deep.toml", "--count-frames"}, "deep.toml"},
        {{"--from", "deep.png", "-o", "o.png"}, "deep.png (its vorbelix text)"},
    };
    for (const auto& run : runs) {
        vx::testing::ProgramOptions options;
        options.program = VORBELIX_RENDER_EXE;
        const auto result =
            vx::testing::finish_program(vx::testing::start_program(dir.path, run.args, options), dir.path);
        EXPECT_EQ(result.status, status_bad_input) << run.args[0] << ": " << result.err;
        EXPECT_EQ(result.err, "vorbelix-render: " + too_deep(run.name, 2) + "\n") << run.args[0];
        EXPECT_EQ(result.out, "") << run.args[0];
    }
}

TEST(TomlReading, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        std::string text;
        std::string message;  // what reading it says, with the mark or without
    } locations[] = {
        {"zoom = 2e+09\np = -0.74364388703715100000000001\nq = 1_000.5\niter = 300\nx = 2.50\n", ""},
        // Deep numbers are strings for toml++, the first line's too.
        {"p = -0." + repeat("1", 150) + "\nzoom = 1e1000\niter = 50\n", ""},
        {"p = 1.5\nzoom = -2\n", "spot.toml:2: zoom -2 must be above 0"},
    };
    for (const auto& [text, message] : locations) {
        Location plain, marked;
        EXPECT_EQ(parse_location(text, "spot.toml", "", plain).message, message) << text;
        EXPECT_EQ(parse_location(mark + text, "spot.toml", "", marked).message, message) << text;
        const Number* a[] = {&plain.view.p, &plain.view.q, &plain.view.zoom, &plain.view.iter, &plain.view.x};
        const Number* b[] = {&marked.view.p, &marked.view.q, &marked.view.zoom, &marked.view.iter, &marked.view.x};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(b[i]->text, a[i]->text) << text;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(b[i]->value), std::bit_cast<std::uint64_t>(a[i]->value)) << text;
        }
        EXPECT_EQ(location_text(marked, ""), location_text(plain, "")) << text;
    }
    const std::string animation_text = "frames = 4\n[start]\nzoom = 3.50\n[end]\nzoom = 1e3\niter = 0\n";
    Animation plain, marked;
    const Problem read = parse_animation(animation_text, "zoom.toml", "", plain);
    EXPECT_EQ(read.message, "zoom.toml:6: iter 0 must be above 0 and at most 1e9");
    EXPECT_EQ(parse_animation(mark + animation_text, "zoom.toml", "", marked).message, read.message);
}

}  // namespace
}  // namespace vx::render
