// DOS names ("palettes\lava.map", "\test.pcx", "c:\pictures\frame") to host paths.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vx::host {

// The name ends at its first blank. A drive prefix "X:" is dropped; '\' and '/' both
// separate; a leading separator means the drive root, the directory the program started
// in. A component that does not exist as written is matched case-insensitively where the
// directory holds one, for reading and writing alike (each folder is listed once per run).
std::string dos_to_host_path(std::string_view dos_name);

// Opens a DOS name with an fopen mode ("r", "rb", "w", ...). For reading only a regular
// file is opened, and never with a wait (see open_regular_file); `missing`, when given,
// tells whether a failure was because nothing of that name exists.
std::FILE* dos_fopen(std::string_view dos_name, const char* mode, bool* missing = nullptr);

// The drive root: the directory the program started in (the current directory when
// first asked, unless set).
const std::string& drive_root();
void set_drive_root(std::string directory);
// The next drive_root() takes the current directory again, as a new program would.
void forget_drive_root();

}  // namespace vx::host
