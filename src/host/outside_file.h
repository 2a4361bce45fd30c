// Files that come from outside the program (the configuration, palettes, pictures, the
// input script, and all that vorbelix-render reads) are read only when they are regular
// files. They are opened without waiting, so a FIFO with no writer or a device in their
// place cannot hold up the start, and what is read is bounded by the size the file had
// when it was opened.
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

// What came of opening or reading an outside file, in enough detail for a message.
enum class OutsideFailure {
    none,
    missing,      // nothing under the name can be looked at (gone, or a folder on the way shut)
    not_regular,  // a folder, a FIFO, a device, a socket
    unopened,     // a regular file that would not open: `error` says why
    too_large,    // more than the reader takes: `size` says how much
    unread,       // an error while reading
};

struct OutsideStatus {
    OutsideFailure failure = OutsideFailure::none;
    int error = 0;          // errno, for `unopened`
    std::int64_t size = 0;  // the size the file had when it was opened
    explicit operator bool() const { return failure == OutsideFailure::none; }
};

// An outside file as a stream that ends where the file ended when it was opened, and
// seeks (SEEK_END too) within that size: a file that grows or is replaced meanwhile
// reads as it was. It takes no lock: one thread reads it. nullptr when it cannot be
// opened, with why in `status`.
std::FILE* open_outside_file(const std::string& host_path, OutsideStatus& status);

// The whole of an outside file into `text`, when it has at most `max_bytes`.
OutsideStatus read_outside_file(const std::string& host_path, std::int64_t max_bytes, std::string& text);

}  // namespace vx::host
