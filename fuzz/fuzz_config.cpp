// The configuration scans, and the mapping of the palette names they find to host paths
// (what the palette loading does next with them).
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "app/configuration.h"
#include "cd/player.h"
#include "engine/palettes.h"
#include "fuzz_support.h"
#include "host/dos_path.h"

namespace {
using vx::fuzz::check;

template <std::size_t WIDTH>
void check_bounded(const vx::FixedText<WIDTH>& text) {
    check(text.text[WIDTH] == '\0', "a fixed text keeps its end");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Relative names resolve from the current folder: an empty one of our own.
    const std::string& dir = vx::fuzz::scratch_dir();
    check(::chdir(dir.c_str()) == 0, "chdir to the scratch folder");
    vx::host::set_drive_root(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx::engine;
    palette_files = PaletteFiles{};
    vx::cd::DEVNAME = {};
    std::FILE* file = vx::fuzz::open_input(data, size);
    check(file != nullptr, "fmemopen");
    const bool complete = vx::app::scan_configuration(file);
    std::fclose(file);

    for (const auto& name : FILENAMES) check_bounded(name);
    for (const auto& path : FILENAMES2) check_bounded(path);
    check_bounded(vx::cd::DEVNAME);
    if (!complete) return 0;
    for (const auto& path : FILENAMES2) (void)vx::host::dos_to_host_path(path.view());
    return 0;
}
