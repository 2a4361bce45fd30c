#include "host/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace vx::host {


std::FILE* open_regular_file(const std::string& host_path, bool* missing) {
    if (missing != nullptr) *missing = false;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (missing != nullptr) *missing = errno == ENOENT || errno == ENOTDIR;
        return nullptr;
    }
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) ::close(fd);
    return file;
}

std::int64_t read_limit(std::FILE* file) {
    const int fd = ::fileno(file);
    if (fd < 0) return std::numeric_limits<std::int64_t>::max();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::int64_t>(info.st_size);
}

bool read_regular_file(const std::string& host_path, std::string& text) {
    std::FILE* file = open_regular_file(host_path);
    if (file == nullptr) return false;
    std::int64_t left = read_limit(file);
    char buffer[4096];
    while (left > 0) {
        const std::size_t want = left < static_cast<std::int64_t>(sizeof buffer) ? static_cast<std::size_t>(left)
                                                                                  : sizeof buffer;
        const std::size_t got = std::fread(buffer, 1, want, file);
        if (got == 0) break;
        text.append(buffer, got);
        left -= static_cast<std::int64_t>(got);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

}  // namespace vx::host
