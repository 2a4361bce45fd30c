// Reading the files users name, all through the host's reader of outside files: only
// regular files, opened without waiting, read within the size they had when opened, and
// only up to a size that fits what they are meant to hold, so a FIFO or a device never
// blocks or floods the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "render/problem.h"

namespace vx::render {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// `what` names the file in messages ("palette", "location file", ...).
Problem read_whole_file(const std::string& path, const char* what, std::size_t max_bytes, std::string& contents);
// The file as a stream that ends where the file ended when it was opened; its size then
// in `size`.
Problem open_outside_file(const std::string& path, const char* what, OpenFile& file, std::int64_t& size);

// The name as messages show it: control bytes escaped.
std::string shown(const std::string& name);

// The folder a file would be written into exists (the current folder for a bare name).
bool folder_of_exists(const std::string& path);

// Writes `bytes` through a hidden temporary file renamed over `path`.
Problem write_whole_file(const std::string& path, const std::string& bytes);

}  // namespace vx::render
