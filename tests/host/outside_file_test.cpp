// Outside files are read only when they are regular files, and opening one never waits.
#include "host/outside_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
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
    // A plain blocking open for reading waits on a FIFO until a writer appears, so a wrong way of
    // opening would hang the test here instead of failing it.
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);  // nobody ever writes to it
    fs::create_symlink("/dev/zero", dir.path / "zero");
    fs::create_symlink(dir.path / "plain", dir.path / "link");
    fs::create_symlink(dir.path / "gone", dir.path / "dangling");
    // A link counts as what it points to: one to a regular file opens, one to a device is refused
    // but not missing, and a dangling one is missing. So is a name below a plain file, since
    // nothing can exist there.
    struct Case {
        const char* name;
        bool opens;
        bool missing;
    } cases[] = {
        {"plain", true, false},   {"link", true, false},  {"missing", false, true}, {"dangling", false, true},
        {"folder", false, false}, {"fifo", false, false}, {"zero", false, false},   {"plain/below", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected answer, so the call has to set the flag whether
        // the file opens or not.
        bool missing = !c.missing;
        std::FILE* file = open_regular_file((dir.path / c.name).string(), &missing);
        EXPECT_EQ(file != nullptr, c.opens);
        EXPECT_EQ(missing, c.missing);
        if (file != nullptr) {
            EXPECT_EQ(std::fgetc(file), 't');
            // One byte has been read by now, yet the limit is 4 and not 3: it is the size of the
            // whole file, not what is left of it.
            EXPECT_EQ(read_limit(file), 4);
            std::fclose(file);
        }
        // Through a DOS name the same.
        std::FILE* by_dos_name = dos_fopen(c.name, "r", &missing);
        // The name is relative here, so these results hold only while relative names resolve
        // inside the temporary folder.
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
    // The folder must stay open to other users. Otherwise the normal user would be stopped at the
    // folder and the file's own mode would not be what is tested. The check runs as a normal user
    // because root reads files whatever their mode.
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    EXPECT_TRUE(as_normal_user([&] {
        bool missing = true;
        return open_regular_file((dir.path / "secret").string(), &missing) == nullptr && !missing;
    }));
}

// What another program does to the file after it was opened (adds to it, renames a
// larger one over its name) changes nothing of what is read, nor where its end is.
TEST(OutsideFile, AStreamEndsWhereTheFileEndedWhenItWasOpened) {
    TempDir dir;
    const fs::path name = dir.path / "picture";
    const struct {
        const char* how;
        std::function<void()> change;
    } cases[] = {
        {"grows", [&] { std::ofstream(name, std::ios::app) << "and more bytes after them"; }},
        {"is replaced",
         [&] {
             std::ofstream(dir.path / "larger") << "a larger file in its place";
             // The rename puts another file under the name, while the open stream still refers to
             // the old one, whose ten bytes stay readable until it is closed.
             fs::rename(dir.path / "larger", name);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Truncating and rewriting gives each case the same ten bytes to start from, whatever the
        // case before did to the name.
        std::ofstream(name, std::ios::trunc) << "0123456789";
        OutsideStatus status;
        std::FILE* file = open_outside_file(name.string(), status);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(status);
        EXPECT_EQ(status.size, 10);
        c.change();
        std::string text;
        for (int byte = std::fgetc(file); byte != EOF; byte = std::fgetc(file)) text.push_back(static_cast<char>(byte));
        EXPECT_EQ(text, "0123456789");
        // Seeking from the end must also use the size at opening: 10 - 4 lands on byte 6, so an
        // eight-byte read gets only "6789". In the grown file the real end would give other bytes.
        EXPECT_EQ(std::fseek(file, -4, SEEK_END), 0);
        // Zero-filled and longer than the four bytes expected, so the text compared below is
        // always terminated.
        char tail[8] = {};
        EXPECT_EQ(std::fread(tail, 1, sizeof tail, file), 4U);
        EXPECT_STREQ(tail, "6789");
        EXPECT_EQ(std::fseek(file, 0, SEEK_END), 0);
        EXPECT_EQ(std::ftell(file), 10);
        std::fclose(file);
    }
}

// Why a file was not read, for the words of a message: nothing there, no regular file,
// a file that would not open, one larger than the reader takes.
TEST(OutsideFile, SaysWhyAFileWasNotRead) {
    TempDir dir;
    std::ofstream(dir.path / "plain") << "text";
    std::ofstream(dir.path / "long") << "longer text";
    fs::create_directory(dir.path / "folder");
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.path / "zero");
    fs::create_symlink(dir.path / "gone", dir.path / "dangling");
    const struct {
        const char* name;
        OutsideFailure failure;
    } cases[] = {
        {"plain", OutsideFailure::none},          {"long", OutsideFailure::too_large},
        {"missing", OutsideFailure::missing},     {"dangling", OutsideFailure::missing},
        {"plain/below", OutsideFailure::missing}, {"folder", OutsideFailure::not_regular},
        {"fifo", OutsideFailure::not_regular},    {"zero", OutsideFailure::not_regular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "before";
        // The limit of 4 is inclusive: "text" has exactly four bytes and is read, while "longer
        // text" with eleven is refused. On any failure the caller's string keeps its old content,
        // which is why it starts as "before".
        const OutsideStatus read = read_outside_file((dir.path / c.name).string(), 4, text);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(text, c.failure == OutsideFailure::none ? "text" : "before");
        if (c.failure == OutsideFailure::too_large) {
            // The size is reported even though nothing was read, so a message can tell how large
            // the file is.
            EXPECT_EQ(read.size, 11);
        }
        OutsideStatus opened;
        std::FILE* file = open_outside_file((dir.path / c.name).string(), opened);
        // Opening takes no limit, so the long file opens here with failure none although reading
        // it above was refused.
        EXPECT_EQ(file != nullptr, c.failure == OutsideFailure::none || c.failure == OutsideFailure::too_large);
        if (file != nullptr) std::fclose(file);
        EXPECT_EQ(opened.failure, file != nullptr ? OutsideFailure::none : c.failure);
    }
    std::ofstream(dir.path / "secret") << "text";
    ASSERT_EQ(::chmod((dir.path / "secret").c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    EXPECT_TRUE(as_normal_user([&] {
        std::string text;
        const OutsideStatus read = read_outside_file((dir.path / "secret").string(), 100, text);
        // A file that exists but may not be read is told apart from a missing one, and the
        // system's error code is passed on for the reason.
        return read.failure == OutsideFailure::unopened && read.error == EACCES;
    }));
}

TEST(OutsideFile, ReadLimits) {
    std::FILE* memory = fmemopen(nullptr, 16, "w+");
    ASSERT_NE(memory, nullptr);
    EXPECT_GT(read_limit(memory), 1LL << 40);  // a stream in memory ends by itself
    std::fclose(memory);
    // Opened with fopen directly, because open_regular_file would refuse the device and leave no
    // stream to ask about.
    std::FILE* zero = std::fopen("/dev/zero", "rb");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(read_limit(zero), 0);  // a device may never end
    std::fclose(zero);
}

}  // namespace
}  // namespace vx::testing
