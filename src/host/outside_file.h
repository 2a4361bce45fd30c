// Files that come from outside the program (the configuration, palettes, pictures, the
// input script) are read only when they are regular files. They are opened without
// waiting, so a FIFO with no writer or a device in their place cannot hold up the start,
// and what is read is bounded by the size the file had when it was opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vx::host {

// Opens `host_path` for reading ("rb") when it is a regular file (or a link to one);
// nullptr otherwise. `missing`, when given, becomes true when nothing of that name exists
// and false for anything else (no permission, a folder, a FIFO, a device, ...).
std::FILE* open_regular_file(const std::string& host_path, bool* missing = nullptr);

// How many bytes a reader may take from `file`: the size of a regular file, no limit
// (INT64_MAX) for a stream in memory, which ends by itself, and 0 for anything else (a
// pipe, a device, a folder), which may never end.
std::int64_t read_limit(std::FILE* file);

// The whole of a regular file into `text`, at most as many bytes as it had when opened.
bool read_regular_file(const std::string& host_path, std::string& text);

}  // namespace vx::host
