// Palette files read by vorbelix-render: the explorer's colours for every shipped file,
// and a clear refusal of what the explorer would have to guess at.
#include "render/palette_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/configuration.h"

namespace vx::render {
namespace {

namespace fs = std::filesystem;

// Checks the renderer's palette reader against the application's own and against text built by
// repeating one line. The shipped files are read by both readers and must agree in every colour,
// while the generated texts fix the scaling, the accepted line ends and the wording of refusals.
// Both readers fill a palette the caller hands in. The renderer's reader also returns a Problem
// that tests as false when all went well, hence the ASSERT_FALSE around calls meant to succeed.
std::string lines(int count, const char* line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

TEST(PaletteFile, ShippedPalettesReadAsTheExplorerReadsThem) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VORBELIX_SOURCE_DIR) / "data" / "palettes")) {
        kit::PaletteData ours{};
        ASSERT_FALSE(read_palette_file(entry.path().string(), ours)) << entry.path();
        kit::PaletteData explorer{};
        std::FILE* file = std::fopen(entry.path().c_str(), "r");
        ASSERT_NE(file, nullptr);
        app::read_palette_file(file, explorer);
        std::fclose(file);
        EXPECT_EQ(ours, explorer) << entry.path();
        ++files;
    }
    // The count keeps the loop from passing on an empty folder; a palette added to or taken from
    // data/palettes needs this number changed too.
    EXPECT_EQ(files, 10);
}

TEST(PaletteFile, ColumnsAndLineEnds) {
    kit::PaletteData palette{};
    // File values run from 0 to 255 and are divided by 4 to 0 to 63: 255 gives 63, 128 gives 32, 4
    // gives 1. The carriage returns and the blank lines after the last colour do not count against
    // the 256 lines.
    ASSERT_FALSE(parse_palette(lines(256, "255 128   4\r\n") + "\n\n", "p.map", palette));
    EXPECT_EQ(palette[200], (kit::RGB{63, 32, 1}));
    ASSERT_FALSE(parse_palette(lines(256, "  0  12 252\n"), "p.map", palette));
    EXPECT_EQ(palette[0], (kit::RGB{0, 3, 63}));
}

TEST(PaletteFile, MalformedFilesAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "palette p.map has 0 lines of colours, not 256"},
        {lines(255, "  0   0   0\n"), "palette p.map has 255 lines of colours, not 256"},
        {lines(257, "  0   0   0\n"), "palette p.map has 257 lines of colours, not 256"},
        {lines(10, "  0   0   0\n") + "1 2 3\n" + lines(245, "  0   0   0\n"),
         "palette p.map line 11: expected three numbers"},
        {lines(3, "  0   0   0\n") + "  0 256   0\n" + lines(252, "  0   0   0\n"),
         "palette p.map line 4: expected three numbers"},
        {"  0   0\n" + lines(255, "  0   0   0\n"), "palette p.map line 1: expected three numbers"},
        {" -1   0   0\n" + lines(255, "  0   0   0\n"), "palette p.map line 1: expected three numbers"},
        {"\xEF\xBB\xBF  0   0   0\n" + lines(255, "  0   0   0\n"), "palette p.map line 1: expected three numbers"},
        {"  0   0   0 x\n" + lines(255, "  0   0   0\n"), "palette p.map line 1: expected three numbers"},
    };
    for (const auto& c : cases) {
        kit::PaletteData palette{};
        const Problem problem = parse_palette(c.text, "p.map", palette);
        EXPECT_EQ(problem.status, status_bad_input);
        // A result of 0 from this rfind means the message starts with the expected text; more may
        // follow it.
        EXPECT_EQ(problem.message.rfind(c.message, 0), 0U) << problem.message;
    }
    kit::PaletteData palette{};
    EXPECT_EQ(read_palette_file("/nonexistent/lava.map", palette).message,
              "palette /nonexistent/lava.map does not exist");
}

}  // namespace
}  // namespace vx::render
