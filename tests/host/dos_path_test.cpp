#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/atomic_file.h"
#include "host/dos_path.h"
#include "host/folder_index.h"
#include "host/reset.h"
#include "host/signals.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using namespace vx::host;
namespace fs = std::filesystem;

class DosPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path / "palettes");
        fs::create_directories(dir.path / "Pictures" / "anim");
        std::ofstream(dir.path / "palettes" / "lava.map") << "x";
        std::ofstream(dir.path / "VORBELIX.CFG") << "x";
        set_drive_root(dir.path.string());
        forget_folders();
    }
    void TearDown() override { set_drive_root(previous_root); }

    std::string previous_root = drive_root();
    TempDir dir;
    std::string root = dir.path.string();
};

TEST_F(DosPathTest, MapsDriveRootSeparatorsAndCase) {
    struct Case {
        const char* dos;
        std::string host;
    } cases[] = {
        {"palettes\\lava.map", "palettes/lava.map"},
        {"PALETTES\\LAVA.MAP", "palettes/lava.map"},  // found whatever its case
        {"palettes/lava.map", "palettes/lava.map"},   // either separator
        {"vorbelix.cfg", "VORBELIX.CFG"},
        {"\\test.pcx", root + "/test.pcx"},  // the drive root
        {"c:\\pictures\\ANIM\\frame01.pcx", root + "/Pictures/anim/frame01.pcx"},
        {"D:frame.pcx", "frame.pcx"},             // a drive without a separator
        {"pictures\\\\anim\\", "Pictures/anim"},  // empty components skipped
        {"new\\pic.pcx", "new/pic.pcx"},          // nothing to find: as written
        {"pic.pcx              ", "pic.pcx"},     // blank padding ends the name
        {"", ""},
        {"\\", root},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_to_host_path(c.dos), c.host) << c.dos;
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

// New names are the usual case when frames are written: each costs one look-up of the
// exact name, and each folder is listed at most once, however many files it holds.
TEST_F(DosPathTest, EachFolderIsListedOnce) {
    fs::create_directory(dir.path / "Frames");
    for (int i = 0; i < 3000; ++i) std::ofstream(dir.path / "Frames" / ("old" + std::to_string(i)));
    std::ofstream(dir.path / "Frames" / "Kept.pcx") << "x";
    forget_folders();
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "FRAMES\\F" + std::to_string(i) + ".PCX";
        ASSERT_EQ(dos_to_host_path(name), "Frames/F" + std::to_string(i) + ".PCX");
    }
    EXPECT_EQ(dos_to_host_path("frames\\kept.PCX"), "Frames/Kept.pcx");
    EXPECT_EQ(folder_listings(), 2);  // the drive root (for FRAMES) and Frames
    // Names that exist as written need no listing at all.
    forget_folders();
    EXPECT_EQ(dos_to_host_path("Frames\\Kept.pcx"), "Frames/Kept.pcx");
    EXPECT_EQ(dos_to_host_path("palettes\\lava.map"), "palettes/lava.map");
    EXPECT_EQ(folder_listings(), 0);
}

TEST_F(DosPathTest, TheProgramsOwnWritesKeepTheIndex) {
    fs::create_directory(dir.path / "anim");
    EXPECT_EQ(dos_to_host_path("anim\\new.pcx"), "anim/new.pcx");  // lists anim
    const long listed = folder_listings();
    // Written in one case, found in another without listing the folder again.
    ASSERT_TRUE(write_file_atomically((dir.path / "anim" / "Made.pcx").string(), std::string("x")));
    EXPECT_EQ(dos_to_host_path("anim\\MADE.PCX"), "anim/Made.pcx");
    EXPECT_EQ(dos_to_host_path("\\anim\\made.pcx"), root + "/anim/Made.pcx");
    // A file gone since the listing is not taken for the name.
    fs::remove(dir.path / "anim" / "Made.pcx");
    EXPECT_EQ(dos_to_host_path("anim\\MADE.PCX"), "anim/MADE.PCX");
    EXPECT_EQ(folder_listings(), listed);
}

TEST_F(DosPathTest, AFolderMadeSinceTheListingIsFound) {
    EXPECT_EQ(dos_to_host_path("SHOTS\\a.pcx"), "SHOTS/a.pcx");  // no such folder yet
    // The user makes the folder in another window and saves again.
    fs::create_directory(dir.path / "shots");
    // (The folder's time of change ticks coarser than this test runs: set it apart.)
    const timespec long_ago[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.path.c_str(), long_ago, 0), 0);
    EXPECT_EQ(dos_to_host_path("SHOTS\\a.pcx"), "shots/a.pcx");
}

// A fresh program knows no folder and no signal of the one before.
TEST_F(DosPathTest, AResetForgetsTheFoldersAndAStopSignal) {
    fs::create_directory(dir.path / "anim");
    EXPECT_EQ(dos_to_host_path("ANIM\\new.pcx"), "anim/new.pcx");
    EXPECT_GT(folder_listings(), 0);
    // A file made behind the program's back is seen once the program starts afresh.
    std::ofstream(dir.path / "anim" / "Other.pcx") << "x";
    EXPECT_EQ(dos_to_host_path("anim\\OTHER.PCX"), "anim/OTHER.PCX");
    install_stop_signals();
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(stop_requested().load());
    EXPECT_EQ(stop_signal(), SIGTERM);
    ::signal(SIGTERM, SIG_DFL);  // the test program itself ends by it again

    reset_host();
    set_drive_root(dir.path.string());
    EXPECT_EQ(folder_listings(), 0);
    EXPECT_FALSE(stop_requested().load());
    EXPECT_EQ(stop_signal(), 0);
    EXPECT_EQ(dos_to_host_path("anim\\OTHER.PCX"), "anim/Other.pcx");
    EXPECT_EQ(folder_listings(), 1);  // anim, listed afresh
}

}  // namespace
}  // namespace vx::testing
