// What a folder holds, listed once per run: a name that does not exist as written is
// looked up here instead of listing the folder again for every new file, so writing
// thousands of frames into a folder costs one listing. The program's own writes and
// removals keep the index up to date; a file that another program adds later is not
// seen, unless it is looked for as a folder (see names_ignoring_case).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx::host {

// The names in `folder` ("" for the current folder) equal to `name` but for the case of
// A..Z, sorted; empty when there is none. With `recheck`, a folder that changed since it
// was listed is listed again when no name matches (for folders a user may just have made).
std::vector<std::string> names_ignoring_case(const std::string& folder, std::string_view name, bool recheck = false);

// The names in `folder` that begin with `prefix` exactly.
std::vector<std::string> names_beginning_with(const std::string& folder, std::string_view prefix);

// The program made `name` in `folder`, or removed it.
void note_created(const std::string& folder, const std::string& name);
void note_removed(const std::string& folder, const std::string& name);

// How many times a folder has been listed since the start (or the last forget_folders).
long folder_listings();

// Drops every index, so that the next look-up lists its folder again.
void forget_folders();

}  // namespace vx::host
