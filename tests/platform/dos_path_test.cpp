/*
 * Checks how DOS-style names become host paths and how files are opened by them, against a small
 * tree built in a temporary folder. The drive root is state that outlives a test, so the fixture
 * points it at that folder before the body runs and restores the earlier root afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_path.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using namespace vx::platform;
namespace fs = std::filesystem;

class DosPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path / "palettes");
        fs::create_directories(dir.path / "Pictures" / "anim");
        std::ofstream(dir.path / "palettes" / "lava.map") << "x";
        // An upper-case name on disk that is asked for in lower case shows that the result takes
        // the spelling found on disk, not one fixed case.
        std::ofstream(dir.path / "VORBELIX.CFG") << "x";
        set_drive_root(dir.path.string());
    }
    void TearDown() override { set_drive_root(previous_root); }

    // Filled in when the fixture is constructed, before SetUp changes the root, so TearDown has
    // the earlier value to put back.
    std::string previous_root = drive_root();
    TempDir dir;
    // Must stay declared below dir, because members are initialised in order of declaration.
    std::string root = dir.path.string();
};

TEST_F(DosPathTest, MapsDriveRootSeparatorsAndCase) {
    struct Case {
        const char* dos;
        std::string host;
    } cases[] = {
        {"palettes\\lava.map", "palettes/lava.map"},
        {"PALETTES\\LAVA.MAP", "palettes/lava.map"},       // found whatever its case
        {"palettes/lava.map", "palettes/lava.map"},        // either separator
        {"vorbelix.cfg", "VORBELIX.CFG"},
        {"\\test.pcx", root + "/test.pcx"},                // the drive root
        {"c:\\pictures\\ANIM\\frame01.pcx", root + "/Pictures/anim/frame01.pcx"},
        {"D:frame.pcx", "frame.pcx"},                       // a drive without a separator
        {"pictures\\\\anim\\", "Pictures/anim"},            // empty components skipped
        {"new\\pic.pcx", "new/pic.pcx"},                    // nothing to find: as written
        {"pic.pcx              ", "pic.pcx"},               // blank padding ends the name
        {"", ""},
        {"\\", root},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_to_host_path(c.dos), c.host) << c.dos;
    // Case is settled component by component: both folders exist and take their spelling on disk,
    // while the file does not and keeps its capitals.
    EXPECT_EQ(dos_to_host_path("PICTURES\\Anim\\F.PCX"), "Pictures/anim/F.PCX");
}

TEST_F(DosPathTest, OpensByDosName) {
    std::FILE* f = dos_fopen("Palettes\\Lava.Map", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'x');
    std::fclose(f);
    EXPECT_EQ(dos_fopen("palettes\\ice.map", "r"), nullptr);
    EXPECT_EQ(dos_fopen("", "r"), nullptr);
}

}  // namespace
}  // namespace vx::testing
