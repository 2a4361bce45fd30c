#include "host/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string_view>

#include "host/folder_index.h"

namespace vx::host {

namespace {

constexpr std::size_t random_part = 6;  // the XXXXXX of mkstemp
constexpr std::string_view mark = "vorbelix-";
constexpr std::size_t pid_digits = 10;  // the most a pid_t holds
constexpr int most_links = 40;          // as many as the kernel follows in one name

int read_umask() {
    // /proc gives it without touching the process state; the swap below briefly changes
    // the mask for every thread, so it is only the fallback.
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        int mask = -1;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<int>(value & 0777);
                break;
            }
        }
        std::fclose(status);
        if (mask >= 0) return mask;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<int>(mask & 0777);
}

bool fail_with(int* error, int value) {
    if (error != nullptr) *error = value;
    return false;
}

// What of a target's name its temporary file keeps: all of it, or as much as leaves
// room under the file system's name limit for the rest, cut between UTF-8 characters.
// The same for every run, so one run finds what another left.
std::string_view kept_part(std::string_view name) {
    constexpr std::size_t room = NAME_MAX - (1 + 1 + mark.size() + pid_digits + 1 + random_part);
    if (name.size() <= room) return name;
    std::size_t cut = room;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++back) --cut;
    return name.substr(0, cut);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows `path` through its links to the name that is no link, or that does not exist
// (a dangling link: a shell's `>` creates the file it names). 0, or the errno value.
int follow_links(std::string& path) {
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        if (links == most_links) return ELOOP;
        std::string text(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length < 0) return errno;
        if (length == 0) return ENOENT;
        if (static_cast<std::size_t>(length) >= text.size()) return ENAMETOOLONG;
        text.resize(static_cast<std::size_t>(length));
        // A relative link is read from the folder the link is in.
        path = text.front() == '/' ? text : folder_of(path) + text;
    }
}

bool still_running(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// The writer's pid in a temporary file's name after `start`, or -1 for a name of
// another shape.
long writer_of(std::string_view candidate, std::string_view start) {
    std::string_view rest = candidate.substr(start.size());
    std::size_t digits = 0;
    while (digits < rest.size() && digits < pid_digits + 1 && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0 || digits > pid_digits || rest[0] == '0') return -1;
    long pid = 0;
    for (std::size_t i = 0; i < digits; ++i) pid = pid * 10 + (rest[i] - '0');
    if (pid > std::numeric_limits<pid_t>::max()) return -1;
    rest.remove_prefix(digits);
    if (rest.size() != 1 + random_part || rest[0] != '-') return -1;
    for (const char c : rest.substr(1))
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) return -1;
    return pid;
}

// Only our own temporary files are removed, and only those whose run has ended: the
// name carries the writer's pid, and a writer holds a lock on its file until it is
// renamed or removed. Its pid gone and nobody holding the lock is what a run killed
// outright leaves; a pid alive (or another machine's, behind a lock) keeps the file.
void remove_stale_temporaries(const std::string& folder, const std::string& name) {
    const std::string start = "." + std::string(kept_part(name)) + "." + std::string(mark);
    for (const std::string& candidate : names_beginning_with(folder, start)) {
        const long pid = writer_of(candidate, start);
        if (pid < 0 || still_running(pid)) continue;
        const std::string path = folder + candidate;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            note_removed(folder, candidate);
        ::close(fd);
    }
}

}  // namespace

std::string temporary_name_start(std::string_view name, long pid) {
    return "." + std::string(kept_part(name)) + "." + std::string(mark) + std::to_string(pid) + "-";
}

bool begin_file_beside(const std::string& host_path, FileBeside& file, int* error) {
    return prepare_file_beside(host_path, file, error) && open_file_beside(file, error);
}

bool prepare_file_beside(const std::string& host_path, FileBeside& file, int* error) {
    if (host_path.empty() || host_path.find('\0') != std::string::npos) return fail_with(error, EINVAL);
    if (host_path.back() == '/') return fail_with(error, EISDIR);

    // What the name stands for, through any links (a loop: ELOOP).
    struct stat named {};
    const bool exists = ::stat(host_path.c_str(), &named) == 0;
    if (!exists && errno != ENOENT) return fail_with(error, errno);
    if (exists && S_ISDIR(named.st_mode)) return fail_with(error, EISDIR);
    if (exists && !S_ISREG(named.st_mode)) return fail_with(error, EINVAL);

    // A link stays a link: the file it leads to is the one replaced, in its own folder.
    std::string target = host_path;
    if (const int reason = follow_links(target); reason != 0) return fail_with(error, reason);
    const std::string folder = folder_of(target);
    const std::string name = target.substr(folder.size());
    if (name.empty()) return fail_with(error, EISDIR);

    int mode = -1;
    struct stat found {};
    const bool found_file = ::lstat(target.c_str(), &found) == 0;
    if (exists) {
        // A link of /proc whose text is no path of that file (a deleted file's, or one in
        // another mount namespace) cannot be replaced by a rename.
        if (!found_file || found.st_dev != named.st_dev || found.st_ino != named.st_ino)
            return fail_with(error, EINVAL);
        // A target the user may not write is not replaced behind its protection.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail_with(error, errno);
        mode = static_cast<int>(found.st_mode & 0777);
    }

    remove_stale_temporaries(folder, name);
    file.folder = folder;
    file.name = name;
    file.temporary.clear();
    file.fd = -1;
    file.mode = mode;
    return true;
}

bool open_file_beside(FileBeside& file, int* error) {
    const mode_t mode = file.mode >= 0 ? static_cast<mode_t>(file.mode) : static_cast<mode_t>(0666 & ~read_umask());
    // The temporary file is hidden beside the target: a write cut short by a crash or a
    // kill leaves no half file under a name anyone would open.
    std::string temporary = file.folder + temporary_name_start(file.name, ::getpid()) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fail_with(error, errno);
    // The lock is held until the file has its name, so no other run takes it for stale.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, mode) != 0) {
        const int reason = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        return fail_with(error, reason);
    }
    file.temporary = std::move(temporary);
    file.fd = fd;
    return true;
}

bool write_to_file_beside(FileBeside& file, std::span<const char> bytes, int* error) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return fail_with(error, wrote < 0 ? errno : EIO);
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool put_file_in_place(FileBeside& file, int* error) {
    return sync_file_beside(file, error) && put_synced_file_in_place(file, error);
}

namespace {
std::atomic<bool> some_syncs_fail{false};
std::mutex failing_sync_mutex;
std::string failing_sync_name;

// A disk that cannot keep the data of that file (for tests).
bool sync_fails(const FileBeside& file) {
    if (!some_syncs_fail.load(std::memory_order_relaxed)) return false;
    std::lock_guard lock(failing_sync_mutex);
    return file.name == failing_sync_name;
}
}  // namespace

void fail_syncs_of(const std::string& name) {
    std::lock_guard lock(failing_sync_mutex);
    failing_sync_name = name;
    some_syncs_fail.store(!name.empty());
}

bool sync_file_beside(FileBeside& file, int* error) {
    const bool failing = sync_fails(file);
    if (failing) errno = EIO;
    if (!failing && ::fsync(file.fd) == 0) return true;
    const int reason = errno;
    drop_file_beside(file);
    return fail_with(error, reason);
}

bool put_synced_file_in_place(FileBeside& file, int* error) {
    const std::string target = file.folder + file.name;
    if (std::rename(file.temporary.c_str(), target.c_str()) != 0) {
        const int reason = errno;
        drop_file_beside(file);
        return fail_with(error, reason);
    }
    ::close(file.fd);
    file.fd = -1;
    note_created(file.folder, file.name);
    return true;
}

void drop_file_beside(FileBeside& file) {
    if (file.fd < 0) return;
    ::unlink(file.temporary.c_str());
    ::close(file.fd);
    file.fd = -1;
}

bool write_file_atomically(const std::string& host_path, std::span<const char> bytes, int* error) {
    FileBeside file;
    if (!begin_file_beside(host_path, file, error)) return false;
    if (!write_to_file_beside(file, bytes, error)) {
        drop_file_beside(file);
        return false;
    }
    return put_file_in_place(file, error);
}

}  // namespace vx::host
