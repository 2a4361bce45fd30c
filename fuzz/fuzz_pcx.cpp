// PCX pictures: the codec on a stream, and the kit's operations on a file named by a DOS
// name. Whatever they are given, the three must agree on what can be read, and a picture
// that reads must survive our own writer unchanged.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/dos_path.h"
#include "host/pictures.h"
#include "kit/kit.h"

namespace {

using namespace vx::kit;
using namespace vx::host;
using vx::fuzz::check;

// Pixels are kept (for the round trip and the drawing check) only up to this many.
constexpr std::size_t max_kept_pixels = 1 << 16;

struct Decoded {
    bool ok = false;
    PcxInfo info;
    PaletteData palette{};
    int rows = 0;
    bool rows_have_width = true;
    bool kept = true;
    std::vector<std::uint8_t> pixels;
};

Decoded decode(std::FILE* file) {
    Decoded d;
    std::size_t row_size = 0;
    d.ok = read_pcx(file, d.info, d.palette, [&](int y, std::span<const std::uint8_t> row) {
        check(y == d.rows, "rows arrive in order from 0");
        if (d.rows == 0) row_size = row.size();
        d.rows_have_width = d.rows_have_width && row.size() == row_size;
        ++d.rows;
        if (d.kept && d.pixels.size() + row.size() <= max_kept_pixels)
            d.pixels.insert(d.pixels.end(), row.begin(), row.end());
        else
            d.kept = false;
    });
    if (d.ok) {
        check(d.info.width >= 1 && d.info.height >= 1, "a picture has pixels");
        check(d.info.bytes_per_line >= d.info.width, "rows hold at least the width");
        check(d.rows == d.info.height, "one row each");
        check(d.rows_have_width && row_size == static_cast<std::size_t>(d.info.width), "rows are width pixels");
    }
    return d;
}

void round_trip(const Decoded& d) {
    const int width = d.info.width;
    const int height = d.info.height;
    if (!d.kept || width > 65534) return;  // beyond what our writer's header can say
    PaletteData palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(d.palette[i].r / 4), static_cast<std::uint8_t>(d.palette[i].g / 4),
                      static_cast<std::uint8_t>(d.palette[i].b / 4)};
    const std::string bytes = encode_pcx(d.pixels.data(), width, height, width, palette);
    check(!bytes.empty(), "our writer takes what we read");
    std::FILE* file = vx::fuzz::open_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const Decoded again = decode(file);
    std::fclose(file);
    check(again.ok, "our own picture reads");
    check(again.info.width == width && again.info.height == height, "our own picture keeps its size");
    check(again.pixels == d.pixels, "our own picture keeps its pixels");
    for (int i = 0; i < 256; ++i)
        check(again.palette[i] == RGB{static_cast<std::uint8_t>(palette[i].r * 4),
                                      static_cast<std::uint8_t>(palette[i].g * 4),
                                      static_cast<std::uint8_t>(palette[i].b * 4)},
              "our own picture keeps its palette");
}

bool write_picture_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool ok = (size == 0 || std::fwrite(data, 1, size, out) == size);
    return std::fclose(out) == 0 && ok;
}

std::int16_t header_i16(const std::uint8_t* data, std::size_t size, std::size_t at) {
    if (size < at + 2) return 0;
    return static_cast<std::int16_t>(data[at] | (data[at + 1] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Named files live in a private folder that stands for the drive root.
    set_drive_root(vx::fuzz::scratch_dir());
    check(RES640() == 1, "the headless kit sets 640*480");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* stream = vx::fuzz::open_input(data, size);
    check(stream != nullptr, "fmemopen");
    const Decoded d = decode(stream);
    std::fclose(stream);
    if (d.ok) round_trip(d);

    // The file is written under its small name and asked for in capitals with a drive,
    // as the program's own names often are.
    check(write_picture_file(vx::fuzz::scratch_dir() + "/fuzz.pcx", data, size), "write the input file");
    const char* name = "C:\\FUZZ.PCX";

    int xsize = -1, ysize = -1, numcol = -1;
    PaletteData palette{};
    const int info = PCXGETINFO(name, xsize, ysize, numcol, palette);
    check(info == (d.ok ? 1 : 0), "PCXGETINFO agrees with the codec");
    if (info == 1) {
        check(xsize == d.info.width && ysize == d.info.height && numcol == 256, "PCXGETINFO sizes");
        check(palette == d.palette, "PCXGETINFO palette");
    }

    // The header's resolution fields mean nothing to the reader: they choose where to draw,
    // so the fuzzer can move the picture over every edge of the screen.
    const int x = header_i16(data, size, 12);
    const int y = header_i16(data, size, 14);
    const int mode = size > 68 && (data[68] & 1) == 0 ? XOR : SET;
    FILLPAGE(0);
    const int put = PCXPUT(mode, x, y, name);
    check(put == info, "PCXPUT draws exactly what PCXGETINFO accepts");
    if (put == 1 && d.kept) {
        // On a black screen XOR and SET draw the same.
        for (int row = 0; row < d.info.height; ++row) {
            const int sy = y + row;
            if (sy < 0 || sy > MAXY) continue;
            for (int col = 0; col < d.info.width; ++col) {
                const int sx = x + col;
                if (sx < 0 || sx > MAXX) continue;
                check(GETPOINT(sx, sy) == d.pixels[static_cast<std::size_t>(row) * d.info.width + col],
                      "PCXPUT draws the picture's pixels");
            }
        }
    }
    return 0;
}
