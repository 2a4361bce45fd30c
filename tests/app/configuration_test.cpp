#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/configuration.h"
#include "cd/player.h"
#include "engine/image_params.h"
#include "engine/palettes.h"
#include "host/dos_path.h"
#include "support/recording_backend.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using namespace vx::app;
using namespace vx::engine;
using vx::kit::PaletteData;
using vx::kit::RGB;

std::string ten_palettes(const std::string& drive_line = "cdrom=D\n") {
    std::string text;
    const char* names[] = {"lava", "ice", "ocean", "forest", "neon", "sunset", "rainbow", "steel", "aurora", "candy"};
    for (int i = 0; i < 10; ++i) text += "palette" + std::to_string(i + 1) + "=palettes\\" + names[i] + ".map\n";
    return text + drive_line;
}

bool scan(const std::string& text) {
    palette_files = PaletteFiles{};
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    const bool ok = scan_configuration(file);
    std::fclose(file);
    return ok;
}

PaletteData read_palette(const std::string& text) {
    PaletteData palette{};
    palette.fill({7, 7, 7});
    std::FILE* file = text.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    read_palette_file(file, palette);
    std::fclose(file);
    return palette;
}

TEST(Configuration, ScansTenPalettesAndTheDrive) {
    ASSERT_TRUE(scan(ten_palettes()));
    EXPECT_STREQ(FILENAMES[0].c_str(), "lava.map");
    EXPECT_STREQ(FILENAMES[9].c_str(), "candy.map");
    EXPECT_STREQ(FILENAMES2[0].c_str(), "palettes\\lava.map");
    EXPECT_STREQ(FILENAMES2[3].c_str(), "palettes\\forest.map");
    EXPECT_STREQ(cd::DEVNAME.c_str(), "D\n");  // the drive keeps its newline
    ASSERT_TRUE(scan(ten_palettes("cdrom=d\n")));
    EXPECT_EQ(cd::DEVNAME[0], 'd');
    // Lines ended DOS-style read the same.
    std::string dos = ten_palettes();
    for (std::size_t at = dos.find('\n'); at != std::string::npos; at = dos.find('\n', at + 2)) dos.insert(at, "\r");
    ASSERT_TRUE(scan(dos));
    EXPECT_STREQ(FILENAMES[1].c_str(), "ice.map");
    EXPECT_STREQ(FILENAMES2[1].c_str(), "palettes\\ice.map");
}

TEST(Configuration, FreeTextAndLongLinesMoveTheScansAsWritten) {
    // Text before "=" is free, but a backslash there is taken as the start of the name.
    std::string text = ten_palettes();
    text.replace(0, 8, "my\\first");
    ASSERT_TRUE(scan(text));
    EXPECT_STREQ(FILENAMES[0].c_str(), "first=palettes\\lava.map");
    // A name longer than 79 characters is cut: the rest of the line is scanned on.
    std::string longer =
        "p=palettes\\" + std::string(100, 'x') + ".map\n" + ten_palettes().substr(ten_palettes().find('\n') + 1);
    scan(longer);
    EXPECT_EQ(FILENAMES[0].length(), 79U);
}

TEST(Configuration, ShortFilesAreUnreadable) {
    const std::string full = ten_palettes();
    std::string nine_backslashes = full;
    nine_backslashes[nine_backslashes.rfind('\\')] = '/';
    const std::string cases[] = {
        "",
        "palette1=palettes\\lava.map\n",
        nine_backslashes,
        full.substr(0, full.rfind("cdrom")),                // no drive line
        full.substr(0, full.rfind("cdrom")) + "cdrom D\n",  // no "=" after the tenth
        std::string("\x7f\x45\x4c\x46\x00\x01", 6),
    };
    for (const auto& text : cases) EXPECT_FALSE(scan(text)) << text.size();
}

TEST(Configuration, PaletteColumnsAreDividedByFour) {
    std::string text = "255 255 255\n  4   8  12\n  3   0 -1\n256 999 abc\n";
    const PaletteData palette = read_palette(text);
    EXPECT_EQ(palette[0], (RGB{63, 63, 63}));
    EXPECT_EQ(palette[1], (RGB{1, 2, 3}));
    EXPECT_EQ(palette[2], (RGB{0, 0, 0}));
    EXPECT_EQ(palette[3], (RGB{63, 63, 0}));  // beyond 255 shows as the brightest, not as garbage
    // A short file repeats its last line in the rest.
    EXPECT_EQ(palette[4], palette[3]);
    EXPECT_EQ(palette[255], palette[3]);
    // The columns are fixed: a line too short for a column gives 0 there.
    EXPECT_EQ(read_palette("8\n")[0], (RGB{2, 0, 0}));
    // An empty file keeps what was there.
    EXPECT_EQ(read_palette("")[0], (RGB{7, 7, 7}));
}

TEST(Configuration, FallbackColoursAreFixedAndBlackAtZero) {
    std::srand(1);  // the program never seeds: the sequence starts as at every start
    PaletteData first{}, second{};
    fill_fallback_colours(first);
    std::srand(1);
    fill_fallback_colours(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0], (RGB{0, 0, 0}));
    int coloured = 0;
    for (const RGB& c : first) {
        EXPECT_LT(c.r, 64);
        coloured += c.r + c.g + c.b > 0;
    }
    EXPECT_GT(coloured, 200);
}

class LoadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        palette_files = PaletteFiles{};
        image_params = ImageParams{};
    }
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir.path / name).parent_path());
        std::ofstream(dir.path / name) << text;
    }
    TempDir dir;
};

// The program's own exit, with what it printed on standard output.
#define EXPECT_LOADFILES_EXIT(text) \
    EXPECT_EXIT(                    \
        {                           \
            dup2(2, 1);             \
            LOADFILES();            \
            std::exit(0);           \
        },                          \
        ::testing::ExitedWithCode(1), text)

TEST_F(LoadFiles, MissingPaletteFolderOrConfiguration) {
    EXPECT_LOADFILES_EXIT("Error: Can't find directory 'palettes'!");
    write("palettes/lava.map", "0 0 0\n");
    EXPECT_LOADFILES_EXIT("Error: Can't find vorbelix.cfg");
    std::filesystem::create_directory(dir.path / "vorbelix.cfg");  // a folder where the file should be
    EXPECT_LOADFILES_EXIT("Error: Can't read vorbelix.cfg!");
    std::filesystem::remove(dir.path / "vorbelix.cfg");
    write("VORBELIX.CFG", "palette1=palettes\\lava.map\n");
    EXPECT_LOADFILES_EXIT("Error: Can't read vorbelix.cfg!");
}

// The beep before the message, heard as the process ends: the tones are printed after
// the message, on the same stream, by an exit handler of the test.
TEST_F(LoadFiles, AMissingConfigurationBeepsForASecondBeforeItsMessage) {
    write("palettes/lava.map", "0 0 0\n");
    EXPECT_EXIT(
        {
            static std::shared_ptr<Record> heard = record_from_now();
            std::atexit([] {
                for (const auto& t : heard->tones)
                    std::printf("tone %u at %lld\n", t.hertz, static_cast<long long>(t.at));
            });
            dup2(2, 1);
            LOADFILES();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Error: Can't find vorbelix.cfg\n(.|\n)*tone 800 at 0\ntone 0 at 1000000");
}

TEST_F(LoadFiles, ReadsTheConfigurationAndTheTenPalettes) {
    write("palettes/lava.map", std::string(256 * 12, ' ').replace(0, 12, "252   0   4\n"));
    std::string lava;
    for (int i = 0; i < 256; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "%3d %3d %3d\n", i, 255 - i, 8);
        lava += line;
    }
    write("palettes/lava.map", lava);
    write("PALETTES/Ice.MAP", "");  // found whatever its case; empty keeps the fallback
    write("vorbelix.cfg", ten_palettes());
    LOADFILES();
    EXPECT_STREQ(PALETTE.c_str(), "lava.map");
    INITPALETTE();
    INITPALETTE2();
    INITPALETTE3();
    EXPECT_EQ(PALETTE1[0], (RGB{0, 63, 2}));  // entry 0 comes from the file too
    EXPECT_EQ(PALETTE1[255], (RGB{63, 0, 2}));
    EXPECT_EQ(PALETTE2[0], (RGB{0, 0, 0}));
    EXPECT_EQ(PALETTE3[0], (RGB{0, 0, 0}));  // missing: fallback colours, black entry 0
    EXPECT_NE(PALETTE3[1], PALETTE2[1]);     // one sequence, drawn on from palette to palette
}

}  // namespace
}  // namespace vx::testing
