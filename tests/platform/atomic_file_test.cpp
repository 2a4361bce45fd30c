// The writer of every file the programs write: whole files or nothing, and never a file
// the user may not write.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/folder_index.h"
#include "support/normal_user.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using platform::write_file_atomically;
namespace fs = std::filesystem;

// Files of the folder, by name.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t mode_of(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override { platform::forget_folders(); }
    TempDir dir;
    std::string path(const char* name) const { return (dir.path / name).string(); }
};

TEST_F(AtomicFile, CreatesWithOrdinaryPermissions) {
    const std::string bytes = "new picture";
    ASSERT_TRUE(write_file_atomically(path("a.pcx"), bytes));
    EXPECT_EQ(contents(dir.path / "a.pcx"), bytes);
    EXPECT_EQ(listing(dir.path), std::vector<std::string>{"a.pcx"});
    // A file made the ordinary way gets 0666 less the umask; ours must match it.
    std::ofstream(dir.path / "plain").put('x');
    EXPECT_EQ(fs::status(dir.path / "a.pcx").permissions(), fs::status(dir.path / "plain").permissions());
}

TEST_F(AtomicFile, ReplacesAFileAndKeepsItsMode) {
    for (const mode_t mode : {0600, 0640, 0664, 0755, 0700, 0200}) {
        SCOPED_TRACE(mode);
        std::ofstream(dir.path / "a.pcx") << "an older and longer picture";
        ASSERT_EQ(::chmod(path("a.pcx").c_str(), mode), 0);
        ASSERT_TRUE(write_file_atomically(path("a.pcx"), std::string("new")));
        EXPECT_EQ(contents(dir.path / "a.pcx"), "new");
        EXPECT_EQ(mode_of(dir.path / "a.pcx"), mode);
        EXPECT_EQ(listing(dir.path), std::vector<std::string>{"a.pcx"});
    }
}

// As an ordinary user, in a folder of that user's own, as a shell's write would be refused.
TEST_F(AtomicFile, AProtectedTargetIsNotReplaced) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        bool owned_by_user;  // else by root
        mode_t mode;
        bool written;
    } cases[] = {
        {"read_only.pcx", true, 0444, false},
        {"owner_reads.pcx", true, 0400, false},
        {"none.pcx", true, 0000, false},
        {"roots.pcx", false, 0644, false},
        {"roots_open.pcx", false, 0666, true},
        {"own.pcx", true, 0644, true},
        {"write_only.pcx", true, 0200, true},
    };
    hand_to_normal_user(dir.path);
    const NormalUser user = normal_user();
    for (const Case& c : cases) {
        if (!c.owned_by_user && !root) continue;  // no other owner to be had
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path / c.name;
        std::ofstream(file) << "the old picture";
        if (c.owned_by_user) {
            ASSERT_EQ(::chown(file.c_str(), user.uid, user.gid), 0);
        }
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const bool as_expected = as_normal_user([&] {
            int error = 0;
            const bool written = write_file_atomically(file.string(), std::string("new"), &error);
            return written == c.written && (written || error == EACCES);
        });
        EXPECT_TRUE(as_expected);
        EXPECT_EQ(contents(file), c.written ? "new" : "the old picture");
        EXPECT_EQ(mode_of(file), c.mode);
    }
    // Nothing but the pictures: no temporary file is left by a refusal.
    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (c.owned_by_user || root) expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(dir.path), expected);
}

TEST_F(AtomicFile, OnlyRegularFilesAreReplaced) {
    fs::create_directories(dir.path / "folder" / "inside");
    fs::create_directory(dir.path / "empty_folder");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    fs::create_symlink(dir.path / "fifo", dir.path / "to_fifo");
    std::ofstream(dir.path / "target") << "linked";
    fs::create_symlink(dir.path / "target", dir.path / "link");
    struct Case {
        const char* name;
        int error;  // 0: written
    } cases[] = {
        {"folder", EISDIR}, {"empty_folder", EISDIR}, {"fifo", EINVAL}, {"to_fifo", EINVAL}, {"link", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        EXPECT_EQ(write_file_atomically(path(c.name), std::string("new"), &error), c.error == 0);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(fs::is_directory(dir.path / "folder" / "inside"));
    EXPECT_TRUE(fs::is_directory(dir.path / "empty_folder"));
    EXPECT_TRUE(fs::is_fifo(dir.path / "fifo"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "to_fifo"));
    // A link is replaced by the file; what it pointed to stays as it was.
    EXPECT_FALSE(fs::is_symlink(dir.path / "link"));
    EXPECT_EQ(contents(dir.path / "link"), "new");
    EXPECT_EQ(contents(dir.path / "target"), "linked");
    EXPECT_EQ(listing(dir.path),
              (std::vector<std::string>{"empty_folder", "fifo", "folder", "link", "target", "to_fifo"}));
}

TEST_F(AtomicFile, FailuresLeaveNothingAndSayWhy) {
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {path("missing/a.pcx"), ENOENT},
        {"", EINVAL},
        {path("a.pcx") + std::string(1, '\0') + "b", EINVAL},  // the name would end at the NUL
        {path("a.pcx/"), EISDIR},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_FALSE(write_file_atomically(c.path, std::string("x"), &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    EXPECT_TRUE(listing(dir.path).empty());
}

// What a killed run leaves is removed at the next save of that name; a temporary file
// that a running writer holds, and anything else, stays.
TEST_F(AtomicFile, StaleTemporariesOfTheNameAreRemoved) {
    for (const char* name : {".a.pcx.Ab12Cd", ".a.pcx.x9Y8z7", ".a.pcx.held01", ".a.pcx.short", ".a.pcx.Ab12Cd.x",
                             ".b.pcx.Ab12Cd", "a.pcx.Ab12Cd"})
        std::ofstream(dir.path / name) << "half a picture";
    const int held = ::open(path(".a.pcx.held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(write_file_atomically(path("a.pcx"), std::string("new")));
    ::close(held);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{".a.pcx.Ab12Cd.x", ".a.pcx.held01", ".a.pcx.short",
                                                           ".b.pcx.Ab12Cd", "a.pcx", "a.pcx.Ab12Cd"}));
}

}  // namespace
}  // namespace vx::testing
