/*
 * Turns the host's outcomes for outside files into Problem values, where an empty Problem means
 * success. Both ways of reading, whole or as a stream, pass their status through one table of
 * messages, so most failures are worded alike whichever was asked for. Names reach a message
 * through shown, and writing is left to the host's atomic writer.
 */
#include "render/files.h"

#include <cstring>
#include <filesystem>

#include "host/atomic_file.h"
#include "host/outside_file.h"
#include "host/printable.h"

namespace vx::render {

namespace fs = std::filesystem;

std::string shown(const std::string& name) { return host::printable(name); }

namespace {

// The words vorbelix-render has always had for each way a file fails to be read.
Problem outside_problem(const host::OutsideStatus& status, const std::string& path, const char* what) {
    const std::string name = std::string(what) + " " + shown(path);
    switch (status.failure) {
        case host::OutsideFailure::none: return {};
        case host::OutsideFailure::missing: return bad_input(name + " does not exist");
        case host::OutsideFailure::not_regular: return bad_input(name + " is not a regular file");
        case host::OutsideFailure::unopened:
            return bad_input(name + " cannot be read (" + std::strerror(status.error) + ")");
        case host::OutsideFailure::too_large:
            return bad_input(name + " is too large (" + std::to_string(status.size) + " bytes)");
        case host::OutsideFailure::unread: break;
    }
    // Reached by unread, and by any value the switch does not name, so an unknown failure never
    // passes for success.
    return bad_input(name + " cannot be read");
}

}  // namespace

Problem read_whole_file(const std::string& path, const char* what, std::size_t max_bytes, std::string& contents) {
    return outside_problem(host::read_outside_file(path, static_cast<std::int64_t>(max_bytes), contents), path, what);
}

Problem open_outside_file(const std::string& path, const char* what, OpenFile& file, std::int64_t& size) {
    host::OutsideStatus status;
    // The caller's OpenFile owns the stream from here on, so the returns below need no closing of
    // their own.
    file.reset(host::open_outside_file(path, status));
    size = status.size;
    // A picture that would not open has never said why.
    if (status.failure == host::OutsideFailure::unopened)
        return bad_input(std::string(what) + " " + shown(path) + " cannot be read");
    return outside_problem(status, path, what);
}

bool folder_of_exists(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    // A bare name has an empty parent, which is_directory would not find. The error_code form
    // keeps a failed lookup from throwing; it counts as no folder.
    return folder.empty() || fs::is_directory(folder, ec);
}

Problem write_whole_file(const std::string& path, const std::string& bytes) {
    int error = 0;
    if (host::write_file_atomically(path, bytes, &error)) return {};
    // error stays 0 when the host reports no cause, and the bracketed reason is then left out.
    return write_failed("could not write " + shown(path) +
                        (error != 0 ? std::string(" (") + std::strerror(error) + ")" : ""));
}

}  // namespace vx::render
