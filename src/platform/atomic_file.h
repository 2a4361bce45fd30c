// Whole files or nothing: every file the programs write (pictures, frames, screenshots,
// sound and location files) goes through here.
#pragma once

#include <span>
#include <string>

namespace vx::platform {

// Writes `bytes` to `host_path` through a hidden temporary file beside it (".NAME.XXXXXX")
// that is renamed over the target only when everything was written, flushed and closed:
// on failure the target is untouched and no temporary file is left. True on success.
//
// Refused, with nothing written, when the target exists and the user may not write to it
// (a write-protected file: EACCES; a read-only file system: EROFS) or when it is not a
// regular file (a folder: EISDIR; a FIFO or a device: EINVAL). A replaced file keeps the
// permissions it had; a new one gets what the umask leaves of 0666. Temporary files of
// the same name that a killed run left behind are removed first. `error`, when given,
// receives the errno value of a failure, for a message.
bool write_file_atomically(const std::string& host_path, std::span<const char> bytes, int* error = nullptr);

// Removes the hidden temporary files of `name` in `folder` (".NAME.XXXXXX"; `folder` empty
// or ending in '/') that no writer holds a lock on: those a killed run left behind. A
// writer locks its temporary file with flock until it is renamed or removed.
void remove_stale_temporaries(const std::string& folder, const std::string& name);

}  // namespace vx::platform
