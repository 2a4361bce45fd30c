#include "host/dos_path.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/folder_index.h"
#include "host/outside_file.h"

namespace vx::host {

namespace fs = std::filesystem;

namespace {

// The entry of `directory` that is `name` but for case, or `name` itself when there is
// none. The exact name is tried first; the folder is listed only once per run.
std::string find_component(const fs::path& directory, const std::string& name, bool is_folder) {
    std::error_code ec;
    if (name == "." || name == ".." || fs::exists(directory / name, ec)) return name;
    const std::vector<std::string> matches = names_ignoring_case(directory.string(), name, is_folder);
    return matches.empty() ? name : matches.front();
}

}  // namespace

namespace {
std::string& root_slot() {
    static std::string root;  // empty until first asked
    return root;
}
}  // namespace

const std::string& drive_root() {
    std::string& root = root_slot();
    if (root.empty()) {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        root = ec ? std::string(".") : here.string();
    }
    return root;
}

void set_drive_root(std::string directory) { root_slot() = std::move(directory); }

void forget_drive_root() { root_slot().clear(); }

std::string dos_to_host_path(std::string_view dos_name) {
    // DOS names hold no blanks: a blank-padded name ends at its first blank.
    dos_name = dos_name.substr(0, dos_name.find(' '));
    // Reading and writing both match existing directories and files whatever their case,
    // so a name the user typed in capitals finds the folder made in small letters.
    if (dos_name.size() >= 2 && dos_name[1] == ':' &&
        ((dos_name[0] >= 'A' && dos_name[0] <= 'Z') || (dos_name[0] >= 'a' && dos_name[0] <= 'z')))
        dos_name.remove_prefix(2);
    const bool from_root = !dos_name.empty() && (dos_name[0] == '\\' || dos_name[0] == '/');

    std::vector<std::string> components;
    std::string current;
    for (const char c : dos_name) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) components.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) components.push_back(std::move(current));
    if (components.empty()) return from_root ? drive_root() : std::string{};

    fs::path path = from_root ? fs::path(drive_root()) : fs::path{};
    for (std::size_t i = 0; i < components.size(); ++i)
        path /= find_component(path, components[i], i + 1 < components.size());
    return path.string();
}

std::FILE* dos_fopen(std::string_view dos_name, const char* mode, bool* missing) {
    if (missing != nullptr) *missing = true;
    const std::string host = dos_to_host_path(dos_name);
    if (host.empty()) return nullptr;
    if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr) return open_regular_file(host, missing);
    if (missing != nullptr) *missing = false;
    return std::fopen(host.c_str(), mode);
}

}  // namespace vx::host
