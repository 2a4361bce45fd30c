// Whole files or nothing: every file the programs write (pictures, frames, screenshots,
// sound and location files) goes through here.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vx::host {

// Writes `bytes` to `host_path` through a hidden temporary file beside it that is renamed
// over the target only when everything was written, flushed and closed: on failure the
// target is untouched and no temporary file is left. True on success.
//
// A link is never replaced: the file at the end of its chain (relative texts read from
// the link's own folder) is, with its temporary file in that file's folder; a dangling
// link gets the file it names, as a shell's `>` would. A link of /proc (/proc/self/fd/N)
// is followed when its text names the very file the link opens; a pipe, a terminal or a
// deleted file behind it is refused.
//
// Refused, with nothing written, when the target exists and the user may not write to it
// (a write-protected file: EACCES; a read-only file system: EROFS), when it is not a
// regular file (a folder: EISDIR; a FIFO, a device or a /proc link that cannot be
// followed: EINVAL) or when its links loop (ELOOP). A replaced file keeps the permissions
// it had; a new one gets what the umask leaves of 0666. `error`, when given, receives the
// errno value of a failure, for a message.
//
// The temporary file is named ".NAME.vorbelix-PID-XXXXXX": the writer's process id and six
// random letters or digits, NAME cut short (between UTF-8 characters) so that the whole
// fits the 255-byte name limit for any legal target name. Such files of the same NAME
// that a killed run left behind are removed first: only when their pid is no running
// process and no one holds their lock. Nothing of any other shape is ever removed.
bool write_file_atomically(const std::string& host_path, std::span<const char> bytes, int* error = nullptr);

// The start of the name of a temporary file that the writer with process id `pid` makes
// for a target called `name`: ".NAME.vorbelix-PID-", the random part follows.
std::string temporary_name_start(std::string_view name, long pid);

// A file written piece by piece under a hidden temporary name beside its target, locked,
// and put in place only when whole: what write_file_atomically does in one call.
struct FileBeside {
    std::string folder;     // empty or ending in '/'
    std::string name;       // the target's name in it (the file a link leads to)
    std::string temporary;  // the hidden file's path
    int fd = -1;            // open while the file is being written
    int mode = -1;          // the mode of the file it replaces; -1 for a new file
};

// Refuses the target as write_file_atomically does, follows its links, removes the
// temporary files a killed run left of this name, and opens a new one with the mode the
// file will have. `folder` and `name` are then those of the file at the end of the links.
bool begin_file_beside(const std::string& host_path, FileBeside& file, int* error = nullptr);
// The two halves of that: the refusal and the removal, on the thread that keeps the
// folder index, and the opening, which may run on any thread.
bool prepare_file_beside(const std::string& host_path, FileBeside& file, int* error = nullptr);
bool open_file_beside(FileBeside& file, int* error = nullptr);
// Appends `bytes`; on failure the file stays open for the caller to drop.
bool write_to_file_beside(FileBeside& file, std::span<const char> bytes, int* error = nullptr);
// Syncs the file and renames it over its target; on failure it is removed.
bool put_file_in_place(FileBeside& file, int* error = nullptr);
// The two halves of that: the sync, which may run on any thread (it touches nothing but
// the file), and the rename, on the thread that began the file.
bool sync_file_beside(FileBeside& file, int* error = nullptr);
bool put_synced_file_in_place(FileBeside& file, int* error = nullptr);
// Closes and removes the temporary file, if one is open.
void drop_file_beside(FileBeside& file);

// For tests: every sync of a file of that name (in any folder) fails with EIO, as on a
// disk that lost the data; an empty name: none fails.
void fail_syncs_of(const std::string& name);

}  // namespace vx::host
