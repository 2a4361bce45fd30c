// The writer of every file the programs write: whole files or nothing, and never a file
// the user may not write.
#include "host/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/folder_index.h"
#include "support/left_by_killed_run.h"
#include "support/normal_user.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using host::write_file_atomically;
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
    void SetUp() override { host::forget_folders(); }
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
        {"read_only.pcx", true, 0444, false}, {"owner_reads.pcx", true, 0400, false}, {"none.pcx", true, 0000, false},
        {"roots.pcx", false, 0644, false},    {"roots_open.pcx", false, 0666, true},  {"own.pcx", true, 0644, true},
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
    struct Case {
        const char* name;
        int error;
    } cases[] = {{"folder", EISDIR}, {"empty_folder", EISDIR}, {"fifo", EINVAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        EXPECT_FALSE(write_file_atomically(path(c.name), std::string("new"), &error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(fs::is_directory(dir.path / "folder" / "inside"));
    EXPECT_TRUE(fs::is_directory(dir.path / "empty_folder"));
    EXPECT_TRUE(fs::is_fifo(dir.path / "fifo"));
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"empty_folder", "fifo", "folder"}));
}

// A link stays a link: the file at its end gets the new bytes, through its temporary file
// in its own folder, and keeps its mode; what cannot be followed is refused.
TEST_F(AtomicFile, WritesThroughLinksAndNeverReplacesOne) {
    fs::create_directories(dir.path / "sub" / "deeper");
    std::ofstream(dir.path / "file") << "old";
    ASSERT_EQ(::chmod(path("file").c_str(), 0640), 0);
    std::ofstream(dir.path / "sub" / "far") << "old";
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    const std::pair<const char*, std::string> links[] = {
        {"to_file", "file"},
        {"absolute", (dir.path / "sub" / "far").string()},
        {"chain", "sub/hop"},       // read from the folder of each link in turn:
        {"sub/hop", "deeper/hop"},  // sub/deeper/hop
        {"sub/deeper/hop", "../../file"},
        {"dangling", "sub/new.pcx"},
        {"loop", "loop_back"},
        {"loop_back", "loop"},
        {"itself", "itself"},
        {"to_fifo", "fifo"},
        {"to_folder", "sub"},
    };
    for (const auto& [name, text] : links) fs::create_symlink(text, dir.path / name);
    struct Case {
        const char* name;
        int error;         // 0: written
        const char* file;  // the file written, from the test folder
        mode_t mode;
    } cases[] = {
        {"to_file", 0, "file", 0640},      {"absolute", 0, "sub/far", 0},     {"chain", 0, "file", 0640},
        {"dangling", 0, "sub/new.pcx", 0}, {"loop", ELOOP, nullptr, 0},       {"itself", ELOOP, nullptr, 0},
        {"to_fifo", EINVAL, nullptr, 0},   {"to_folder", EISDIR, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::FileBeside file;
        int error = 0;
        const bool begun = host::begin_file_beside(path(c.name), file, &error);
        EXPECT_EQ(begun, c.error == 0);
        EXPECT_EQ(error, c.error);
        if (!begun || c.file == nullptr) {
            host::drop_file_beside(file);
            continue;
        }
        EXPECT_TRUE(fs::equivalent(fs::path(file.temporary).parent_path(), (dir.path / c.file).parent_path()));
        const std::string bytes = std::string("new through ") + c.name;
        ASSERT_TRUE(host::write_to_file_beside(file, bytes));
        ASSERT_TRUE(host::put_file_in_place(file));
        EXPECT_EQ(contents(dir.path / c.file), bytes);
        if (c.mode != 0) {
            EXPECT_EQ(mode_of(dir.path / c.file), c.mode);
        }
    }
    for (const auto& [name, text] : links) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_symlink(dir.path / name));
        EXPECT_EQ(fs::read_symlink(dir.path / name).string(), text);
    }
    EXPECT_TRUE(fs::is_fifo(dir.path / "fifo"));
    // No temporary file anywhere.
    EXPECT_EQ(listing(dir.path),
              (std::vector<std::string>{"absolute", "chain", "dangling", "fifo", "file", "itself", "loop", "loop_back",
                                        "sub", "to_fifo", "to_file", "to_folder"}));
    EXPECT_EQ(listing(dir.path / "sub"), (std::vector<std::string>{"deeper", "far", "hop", "new.pcx"}));
    EXPECT_EQ(listing(dir.path / "sub" / "deeper"), std::vector<std::string>{"hop"});
}

// A link of /proc to an open file (what /dev/stdout is) is followed when its text is the
// file's own path; a pipe or a deleted file behind it is refused, and nothing is made.
TEST_F(AtomicFile, FollowsAnOpenFilesLinkOfProcOnlyToThatFile) {
    std::ofstream(dir.path / "out") << "old";
    std::ofstream(dir.path / "gone") << "old";
    const int out = ::open(path("out").c_str(), O_WRONLY | O_CLOEXEC);
    const int gone = ::open(path("gone").c_str(), O_WRONLY | O_CLOEXEC);
    int pipe_ends[2] = {-1, -1};
    ASSERT_GE(out, 0);
    ASSERT_GE(gone, 0);
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    ASSERT_EQ(::unlink(path("gone").c_str()), 0);
    const auto link_of = [](int fd) { return "/proc/self/fd/" + std::to_string(fd); };
    int error = 0;
    EXPECT_TRUE(write_file_atomically(link_of(out), std::string("new"), &error)) << error;
    EXPECT_EQ(contents(dir.path / "out"), "new");
    for (const int fd : {gone, pipe_ends[1]}) {
        SCOPED_TRACE(fs::read_symlink(link_of(fd)).string());
        error = 0;
        EXPECT_FALSE(write_file_atomically(link_of(fd), std::string("new"), &error));
        EXPECT_EQ(error, EINVAL);
    }
    for (const int fd : {out, gone, pipe_ends[0], pipe_ends[1]}) ::close(fd);
    EXPECT_EQ(listing(dir.path), std::vector<std::string>{"out"});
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

// A file is named only once it is on the disk: a sync that fails leaves the old file and
// no temporary one, and says so.
TEST_F(AtomicFile, AFailedSyncKeepsTheOldFile) {
    ASSERT_TRUE(write_file_atomically(path("a.pcx"), std::string("old")));
    host::fail_syncs_of("a.pcx");
    int error = 0;
    const bool written = write_file_atomically(path("a.pcx"), std::string("new"), &error);
    host::fail_syncs_of("");
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(contents(dir.path / "a.pcx"), "old");
    EXPECT_EQ(listing(dir.path), std::vector<std::string>{"a.pcx"});
}

// Only the program's own temporary files of that name whose run has ended (its pid gone,
// its lock free) are removed; a user's hidden files of any shape stay.
TEST_F(AtomicFile, RemovesOnlyTemporariesThatAKilledRunLeft) {
    using host::temporary_name_start;
    const std::string long_name = std::string(250, 'n') + ".pcx";
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {temporary_name_start("a.pcx", ended_run) + "Ab12Cd", true},
        {temporary_name_start("a.pcx", ended_run) + "x9Y8z7", true},
        {temporary_name_start(long_name, ended_run) + "Ab12Cd", true},
        {temporary_name_start("a.pcx", ended_run) + "held01", false},   // its lock is held
        {temporary_name_start("a.pcx", ::getpid()) + "Ab12Cd", false},  // its writer runs
        {temporary_name_start("a.pcx", ended_run) + "Ab12C", false},
        {temporary_name_start("a.pcx", ended_run) + "Ab12Cd.x", false},
        {".a.pcx.vorbelix-04194304-Ab12Cd", false},
        {".a.pcx.vorbelix--Ab12Cd", false},
        {temporary_name_start("b.pcx", ended_run) + "Ab12Cd", false},  // another name's
        {".a.pcx.backup", false},
        {".a.pcx.before", false},
        {".a.pcx.Ab12Cd", false},  // what older runs made: no telling it from a user's
        {"a.pcx.Ab12Cd", false},
    };
    std::vector<std::string> expected = {"a.pcx", long_name};
    for (const Case& c : cases) {
        std::ofstream(dir.path / c.name) << "half a picture";
        if (!c.removed) expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());
    const int held = ::open(path(cases[3].name.c_str()).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(write_file_atomically(path("a.pcx"), std::string("new")));
    ASSERT_TRUE(write_file_atomically((dir.path / long_name).string(), std::string("new")));
    ::close(held);
    EXPECT_EQ(listing(dir.path), expected);
}

// Every name the file system takes can be written: the temporary name keeps as much of
// the target's as fits, cut between characters.
TEST_F(AtomicFile, WritesNamesUpToTheNameLimit) {
    std::string euros;
    for (int i = 0; i < 85; ++i) euros += "\u20ac";  // 3 bytes each
    std::vector<std::string> names = {euros};
    for (const std::size_t length : {NAME_MAX - 8, NAME_MAX - 1, NAME_MAX})
        names.push_back(std::string(length - 4, 'a') + ".png");
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        host::FileBeside file;
        int error = 0;
        ASSERT_TRUE(host::begin_file_beside((dir.path / name).string(), file, &error)) << std::strerror(error);
        const std::string temporary = fs::path(file.temporary).filename().string();
        EXPECT_LE(temporary.size(), std::size_t{NAME_MAX});
        const std::string kept = temporary.substr(1, temporary.find(".vorbelix-") - 1);
        EXPECT_GE(kept.size(), 200U);  // enough for a person to see whose it is
        EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
        if (name == euros) {
            EXPECT_EQ(kept.size() % 3, 0U);
        }
        ASSERT_TRUE(host::write_to_file_beside(file, name));
        ASSERT_TRUE(host::put_file_in_place(file));
        EXPECT_EQ(contents(dir.path / name), name);
    }
    int error = 0;
    EXPECT_FALSE(write_file_atomically((dir.path / std::string(NAME_MAX + 1, 'a')).string(), std::string("x"), &error));
    EXPECT_EQ(error, ENAMETOOLONG);
    EXPECT_EQ(listing(dir.path).size(), names.size());
}

}  // namespace
}  // namespace vx::testing
