// Palette files (".map"): 256 lines of three numbers. Whatever a file holds, the palette
// must end up with display components 0..63, and an empty file must leave it alone.
#include <cstdint>
#include <cstdio>

#include "app/configuration.h"
#include "fuzz_support.h"
#include "host/host.h"
#include "kit/kit.h"

namespace {
using namespace vx::kit;
using namespace vx::host;
using vx::fuzz::check;
constexpr RGB before{70, 80, 90};  // out of the display's range: any entry read is told apart
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = vx::fuzz::open_input(data, size);
    check(file != nullptr, "fmemopen");
    PaletteData palette;
    palette.fill(before);
    vx::app::read_palette_file(file, palette);
    std::fclose(file);

    if (size == 0) {
        for (const RGB& entry : palette) check(entry == before, "an empty file keeps the colours");
        return 0;
    }
    for (const RGB& entry : palette)
        check(entry == before || (entry.r <= 63 && entry.g <= 63 && entry.b <= 63), "components 0..63");
    return 0;
}
