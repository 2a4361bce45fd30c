#include "host/outside_file.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace vx::host {

namespace {

// A regular file opened for reading, never waiting; -1 for anything else, with the
// open's errno in `open_error` when it did not open at all (0 when it opened and was
// no regular file).
int open_regular_descriptor(const std::string& host_path, struct stat& info, int& open_error) {
    open_error = 0;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        open_error = errno;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Why a name did not open as a regular file. The look at the name comes after the open
// and only chooses the words: nothing is opened after it.
OutsideStatus not_opened(const std::string& host_path, int open_error) {
    OutsideStatus status;
    struct stat info {};
    if (open_error == 0) {
        status.failure = OutsideFailure::not_regular;
    } else if (::stat(host_path.c_str(), &info) != 0) {
        status.failure = OutsideFailure::missing;
    } else if (!S_ISREG(info.st_mode)) {
        status.failure = OutsideFailure::not_regular;
    } else {
        status.failure = OutsideFailure::unopened;
        status.error = open_error;
    }
    return status;
}

// A stream over an open file that ends at the size it had when opened.
struct Bounded {
    int fd = -1;
    off64_t size = 0;
    off64_t at = 0;
};

ssize_t bounded_read(void* cookie, char* buffer, size_t want) {
    Bounded& file = *static_cast<Bounded*>(cookie);
    if (file.at >= file.size) return 0;
    const auto count = static_cast<size_t>(std::min<off64_t>(static_cast<off64_t>(want), file.size - file.at));
    ssize_t got = 0;
    do {
        got = ::pread(file.fd, buffer, count, file.at);
    } while (got < 0 && errno == EINTR);
    if (got > 0) file.at += got;
    return got;
}

int bounded_seek(void* cookie, off64_t* offset, int whence) {
    Bounded& file = *static_cast<Bounded*>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR)
        base = file.at;
    else if (whence == SEEK_END)
        base = file.size;
    else if (whence != SEEK_SET)
        base = -1;
    if (base < 0 || *offset < -base || *offset > std::numeric_limits<off64_t>::max() - base) {
        errno = EINVAL;
        return -1;
    }
    file.at = base + *offset;
    *offset = file.at;
    return 0;
}

int bounded_close(void* cookie) {
    const Bounded* file = static_cast<Bounded*>(cookie);
    const int result = ::close(file->fd);
    delete file;
    return result;
}

}  // namespace

std::FILE* open_regular_file(const std::string& host_path, bool* missing) {
    if (missing != nullptr) *missing = false;
    struct stat info {};
    int open_error = 0;
    const int fd = open_regular_descriptor(host_path, info, open_error);
    if (fd < 0) {
        if (missing != nullptr) *missing = open_error == ENOENT || open_error == ENOTDIR;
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
    std::string read;
    if (!read_outside_file(host_path, std::numeric_limits<std::int64_t>::max(), read)) return false;
    text += read;
    return true;
}

std::FILE* open_outside_file(const std::string& host_path, OutsideStatus& status) {
    struct stat info {};
    int open_error = 0;
    const int fd = open_regular_descriptor(host_path, info, open_error);
    if (fd < 0) {
        status = not_opened(host_path, open_error);
        return nullptr;
    }
    status = OutsideStatus{};
    status.size = static_cast<std::int64_t>(info.st_size);
    auto* bounded = new Bounded{fd, info.st_size, 0};
    const cookie_io_functions_t functions{bounded_read, nullptr, bounded_seek, bounded_close};
    std::FILE* file = ::fopencookie(bounded, "rb", functions);
    if (file == nullptr) {
        status.failure = OutsideFailure::unopened;
        status.error = errno;
        bounded_close(bounded);
        return nullptr;
    }
    // Such a stream would take its lock at every getc even with one thread running (a
    // PCX is read byte by byte: 2.5 times the time).
    ::__fsetlocking(file, FSETLOCKING_BYCALLER);
    return file;
}

OutsideStatus read_outside_file(const std::string& host_path, std::int64_t max_bytes, std::string& text) {
    struct stat info {};
    int open_error = 0;
    const int fd = open_regular_descriptor(host_path, info, open_error);
    if (fd < 0) return not_opened(host_path, open_error);
    OutsideStatus status;
    status.size = static_cast<std::int64_t>(info.st_size);
    if (status.size > max_bytes) {
        ::close(fd);
        status.failure = OutsideFailure::too_large;
        return status;
    }
    std::string read(static_cast<std::size_t>(status.size), '\0');
    std::size_t have = 0;
    while (have < read.size()) {
        const ssize_t got = ::read(fd, read.data() + have, read.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            status.failure = OutsideFailure::unread;
            break;
        }
        if (got == 0) break;  // it has shrunk since
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (status) {
        read.resize(have);
        text = std::move(read);
    }
    return status;
}

}  // namespace vx::host
