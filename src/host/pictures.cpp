/*
 * Reads, draws and writes PCX pictures under DOS names, returning 1 for success and 0 for failure.
 * OpenPicture holds the file and can decode it more than once: PCXPUT decodes it first to prove it
 * readable, then again to draw. Both writing calls go through make_pcx, which encodes a part of
 * the screen in memory before anything reaches the disk.
 */
#include "host/pictures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/atomic_file.h"
#include "host/dos_path.h"
#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

namespace {

class OpenPicture {
public:
    // A name that does not open leaves file_ null, and read() then fails, so callers test only
    // read().
    explicit OpenPicture(const char* name) : file_(dos_fopen(name, "rb")) {}
    ~OpenPicture() {
        if (file_ != nullptr) std::fclose(file_);
    }
    // A copy would close the same file a second time.
    OpenPicture(const OpenPicture&) = delete;
    OpenPicture& operator=(const OpenPicture&) = delete;

    // Reads the whole picture again from its start.
    bool read(PcxInfo& info, PaletteData& palette, const PcxRowSink& sink) {
        return file_ != nullptr && std::fseek(file_, 0, SEEK_SET) == 0 && read_pcx(file_, info, palette, sink);
    }

private:
    std::FILE* file_;
};

// Whether the DOS name names a file: its last part (after the drive and the last
// separator) has a name before its first dot, as DOS wants (c:\ and .pcx name none).
bool names_a_file(std::string_view dos_name) {
    // Cut at the first blank, as dos_to_host_path does, so that both judge the same name.
    dos_name = dos_name.substr(0, dos_name.find(' '));
    if (dos_name.size() >= 2 && dos_name[1] == ':' && std::isalpha(static_cast<unsigned char>(dos_name[0])) != 0)
        dos_name.remove_prefix(2);
    const std::size_t separator = dos_name.find_last_of("\\/");
    if (separator != std::string_view::npos) dos_name.remove_prefix(separator + 1);
    // The dot test also refuses "." and "..", which are folders.
    return !dos_name.empty() && dos_name[0] != '.';
}

}  // namespace

int PCXGETINFO(const char* name, int& xsize, int& ysize, int& numcol, PaletteData& palette) {
    OpenPicture picture(name);
    PcxInfo info;
    // Read into locals, so that a failure leaves the caller's values and palette untouched.
    PaletteData read_palette{};
    if (!picture.read(info, read_palette, {})) return 0;
    xsize = info.width;
    ysize = info.height;
    numcol = 256;
    palette = read_palette;
    return 1;
}

int PCXPUT(int mode, int x, int y, const char* name) {
    OpenPicture picture(name);
    PcxInfo info;
    // Needed by read() only: the picture's palette is not set here, and pixels go to the screen as
    // plain colour numbers.
    PaletteData palette{};
    // A picture that cannot be read to its end draws nothing at all.
    if (!picture.read(info, palette, {})) return 0;
    std::vector<std::uint8_t> xored;
    const auto draw_row = [&](int row, std::span<const std::uint8_t> pixels) {
        const int sy = y + row;
        if (sy < 0 || sy >= screen_height()) return;
        // Clips the row to the screen. On a screen 320 wide, a row of 100 pixels at x = -10 keeps
        // pixels 10..99, and at x = 300 pixels 0..19.
        const int from = std::max(0, -x);
        const int to = std::min<int>(static_cast<int>(pixels.size()), screen_width() - x);
        if (from >= to) return;
        const std::uint8_t* values = pixels.data();
        if (mode == XOR) {
            const std::uint8_t* there = screen_pixels() + static_cast<std::size_t>(sy) * screen_width() + x;
            // The decoder's row is const, so it is combined in a copy, whose storage serves again
            // for the next row.
            xored.assign(pixels.begin(), pixels.end());
            for (int i = from; i < to; ++i) xored[static_cast<std::size_t>(i)] ^= there[i];
            values = xored.data();
        }
        put_screen_pixels(x + from, sy, 1, values + from, to - from);
    };
    if (!picture.read(info, palette, draw_row)) return 0;
    mark_drawn();
    return 1;
}

namespace {

int make_pcx(int x1, int y1, int x2, int y2, const char* name, const ViewRecord* view) {
    // Corners may come in any order and both are included. Swapping must precede clipping, which
    // takes x1 and y1 for the low ends: on a 640-wide screen x from 700 to -5 becomes 0..639.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screen_width() - 1);
    y2 = std::min(y2, screen_height() - 1);
    // A rectangle wholly off the screen ends up reversed by the clipping, as 700..800 becomes
    // 700..639.
    if (x1 > x2 || y1 > y2) return 0;
    const std::string path = picture_host_path(name);
    if (path.empty()) return 0;
    std::string bytes = encode_pcx(screen_pixels() + static_cast<std::size_t>(y1) * screen_width() + x1, x2 - x1 + 1,
                                   y2 - y1 + 1, screen_width(), screen_palette());
    // Fails before the write, so a file already under that name is left as it was.
    if (view != nullptr && !put_view_record(bytes, *view)) return 0;
    return write_file_atomically(path, bytes) ? 1 : 0;
}

}  // namespace

std::string picture_host_path(const char* name) { return names_a_file(name) ? dos_to_host_path(name) : std::string(); }

int PCXMAKE(int x1, int y1, int x2, int y2, const char* name) { return make_pcx(x1, y1, x2, y2, name, nullptr); }

int pcx_make_with_view(int x1, int y1, int x2, int y2, const char* name, const ViewRecord& view) {
    return make_pcx(x1, y1, x2, y2, name, &view);
}

}  // namespace vx::host
