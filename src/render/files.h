// Reading the files users name: only regular files, and only up to a size that fits
// what they are meant to hold, so a FIFO or a device never blocks or floods the program.
#pragma once

#include <cstddef>
#include <string>

#include "render/problem.h"

namespace vx::render {

// `what` names the file in messages ("palette", "location file", ...).
Problem check_regular_file(const std::string& path, const char* what);
Problem read_whole_file(const std::string& path, const char* what, std::size_t max_bytes, std::string& contents);

// The name as messages show it: control bytes escaped.
std::string shown(const std::string& name);

// The folder a file would be written into exists (the current folder for a bare name).
bool folder_of_exists(const std::string& path);

// Writes `bytes` through a hidden temporary file renamed over `path`.
Problem write_whole_file(const std::string& path, const std::string& bytes);

}  // namespace vx::render
