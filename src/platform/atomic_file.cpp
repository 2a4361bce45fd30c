#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "platform/folder_index.h"

namespace vx::platform {

namespace {

constexpr std::size_t random_part = 6;  // the XXXXXX of mkstemp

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

// A writer holds a lock on its temporary file until it is renamed or removed; one that
// nobody holds was left by a run that was killed.
void remove_stale_temporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = "." + name + ".";
    for (const std::string& candidate : names_beginning_with(folder, prefix)) {
        if (candidate.size() != prefix.size() + random_part) continue;
        bool random = true;
        for (std::size_t i = prefix.size(); i < candidate.size(); ++i)
            random = random && std::isalnum(static_cast<unsigned char>(candidate[i])) != 0;
        if (!random) continue;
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

bool begin_file_beside(const std::string& host_path, FileBeside& file, int* error) {
    return prepare_file_beside(host_path, file, error) && open_file_beside(file, error);
}

bool prepare_file_beside(const std::string& host_path, FileBeside& file, int* error) {
    if (host_path.empty() || host_path.find('\0') != std::string::npos) return fail_with(error, EINVAL);
    const std::size_t slash = host_path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = host_path.substr(0, name_at);
    const std::string name = host_path.substr(name_at);
    if (name.empty()) return fail_with(error, EISDIR);

    // A target the user may not write is not replaced behind its protection.
    int mode = -1;
    struct stat target {};
    if (::stat(host_path.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) return fail_with(error, EISDIR);
        if (!S_ISREG(target.st_mode)) return fail_with(error, EINVAL);
        if (::faccessat(AT_FDCWD, host_path.c_str(), W_OK, AT_EACCESS) != 0) return fail_with(error, errno);
        mode = static_cast<int>(target.st_mode & 0777);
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
    std::string temporary = file.folder + "." + file.name + ".XXXXXX";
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

bool sync_file_beside(FileBeside& file, int* error) {
    if (::fsync(file.fd) == 0) return true;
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

}  // namespace vx::platform
