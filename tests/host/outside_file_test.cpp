// Outside files are read only when they are regular files, and opening one never waits.
#include "host/outside_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/dos_path.h"
#include "support/normal_user.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using namespace vx::host;
namespace fs = std::filesystem;

TEST(OutsideFile, OnlyRegularFilesOpen) {
    TempDir dir;
    std::ofstream(dir.path / "plain") << "text";
    fs::create_directory(dir.path / "folder");
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);  // nobody ever writes to it
    fs::create_symlink("/dev/zero", dir.path / "zero");
    fs::create_symlink(dir.path / "plain", dir.path / "link");
    fs::create_symlink(dir.path / "gone", dir.path / "dangling");
    struct Case {
        const char* name;
        bool opens;
        bool missing;
    } cases[] = {
        {"plain", true, false}, {"link", true, false},      {"missing", false, true}, {"dangling", false, true},
        {"folder", false, false}, {"fifo", false, false},   {"zero", false, false},   {"plain/below", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool missing = !c.missing;
        std::FILE* file = open_regular_file((dir.path / c.name).string(), &missing);
        EXPECT_EQ(file != nullptr, c.opens);
        EXPECT_EQ(missing, c.missing);
        if (file != nullptr) {
            EXPECT_EQ(std::fgetc(file), 't');
            EXPECT_EQ(read_limit(file), 4);
            std::fclose(file);
        }
        // Through a DOS name the same.
        std::FILE* by_dos_name = dos_fopen(c.name, "r", &missing);
        EXPECT_EQ(by_dos_name != nullptr, c.opens);
        if (by_dos_name != nullptr) std::fclose(by_dos_name);
        std::string text;
        EXPECT_EQ(read_regular_file((dir.path / c.name).string(), text), c.opens);
        EXPECT_EQ(text, c.opens ? "text" : "");
    }
}

TEST(OutsideFile, AFileTheUserMayNotReadIsNotMissing) {
    TempDir dir;
    std::ofstream(dir.path / "secret") << "text";
    ASSERT_EQ(::chmod((dir.path / "secret").c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    EXPECT_TRUE(as_normal_user([&] {
        bool missing = true;
        return open_regular_file((dir.path / "secret").string(), &missing) == nullptr && !missing;
    }));
}

TEST(OutsideFile, ReadLimits) {
    std::FILE* memory = fmemopen(nullptr, 16, "w+");
    ASSERT_NE(memory, nullptr);
    EXPECT_GT(read_limit(memory), 1LL << 40);  // a stream in memory ends by itself
    std::fclose(memory);
    std::FILE* zero = std::fopen("/dev/zero", "rb");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(read_limit(zero), 0);  // a device may never end
    std::fclose(zero);
}

}  // namespace
}  // namespace vx::testing
