#include "render/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/atomic_file.h"
#include "host/printable.h"

namespace vx::render {

namespace fs = std::filesystem;

std::string shown(const std::string& name) { return host::printable(name); }

Problem check_regular_file(const std::string& path, const char* what) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return bad_input(std::string(what) + " " + shown(path) + " does not exist");
    if (!fs::is_regular_file(status)) return bad_input(std::string(what) + " " + shown(path) + " is not a regular file");
    return {};
}

Problem read_whole_file(const std::string& path, const char* what, std::size_t max_bytes, std::string& contents) {
    if (Problem problem = check_regular_file(path, what)) return problem;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return bad_input(std::string(what) + " " + shown(path) + " cannot be read");
    if (size > max_bytes)
        return bad_input(std::string(what) + " " + shown(path) + " is too large (" + std::to_string(size) + " bytes)");
    std::ifstream in(path, std::ios::binary);
    if (!in) return bad_input(std::string(what) + " " + shown(path) + " cannot be read (" + std::strerror(errno) + ")");
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || contents.size() > max_bytes)
        return bad_input(std::string(what) + " " + shown(path) + " cannot be read");
    return {};
}

bool folder_of_exists(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    return folder.empty() || fs::is_directory(folder, ec);
}

Problem write_whole_file(const std::string& path, const std::string& bytes) {
    int error = 0;
    if (host::write_file_atomically(path, bytes, &error)) return {};
    return write_failed("could not write " + shown(path) + (error != 0 ? std::string(" (") + std::strerror(error) + ")" : ""));
}

}  // namespace vx::render
