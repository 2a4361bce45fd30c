// Makes the title picture data/vorbelix.pcx: a picture rendered by the program's own
// engine in the lava palette, with the program's name drawn large over it.
//
//   vorbelix-make-title data/palettes/lava.map data/vorbelix.pcx
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/configuration.h"
#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/kernels.h"
#include "engine/passes.h"
#include "host/atomic_file.h"
#include "kit/kit.h"

namespace {

using namespace vx;

constexpr int width = 640;
constexpr int height = 480;

// The picture as one palette index per pixel, row after row. set() ignores places outside it, so
// the text's edge may reach past the border without a check by the caller.
struct Canvas {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(width * height);
    void set(int x, int y, int colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = static_cast<std::uint8_t>(colour);
    }
};

// A view into the seahorse valley, rendered as the full-screen renderer does.
void render(Canvas& canvas) {
    const double p = -0.74529, q = 0.11307, zoom = 400.0, iter = 900.0;
    const double rangex = 1 / zoom * 5.4, rangey = 1 / zoom * 4.0;
    std::vector<std::uint32_t> counts;
    // Each pass covers every second column and row from its own starting point, and the passes
    // together make up the picture. With first_column 1, entry 3 of a row lands on x = 1 + 2 * 3 =
    // 7.
    for (const auto& pass : engine::plan_passes(p, q, rangex, rangey, width - 1, height - 1)) {
        // The loop that draws runs over counts.size(), so the buffer must match this pass's
        // columns; leftovers from a wider pass would be drawn as well.
        counts.resize(pass.columns.size());
        for (std::size_t j = 0; j < pass.rows.size(); ++j) {
            engine::count_points(engine::mandel, pass.columns.data(), static_cast<int>(pass.columns.size()),
                                 pass.rows[j], iter, 1.0, counts.data());
            for (std::size_t i = 0; i < counts.size(); ++i)
                canvas.set(pass.first_column + 2 * static_cast<int>(i), pass.first_row + 2 * static_cast<int>(j),
                           engine::colour_index(counts[i]));
        }
    }
}

// Tells whether a glyph has a dot there. Bit 7 is the leftmost column, and the range checks come
// before the row is looked up.
bool ink(char c, int column, int row) {
    const auto& glyph = kit::glyph(static_cast<unsigned char>(c));
    return row >= 0 && row < kit::font_height && column >= 0 && column < kit::font_width &&
           ((glyph[row] >> (7 - column)) & 1) != 0;
}

// The text `scale` times the font's size, in `colour`, edged with `edge` so it reads on any part of the picture.
void draw_text(Canvas& canvas, const char* text, int left, int top, int scale, int colour, int edge) {
    const int length = static_cast<int>(std::strlen(text));
    // At scale 5 with 8-pixel characters, 47 pixels from the left is cell 47 / 40 = 1 and column
    // 47 / 5 % 8 = 1. The test against left is needed because division rounds towards zero, which
    // would put pixels just before the text into cell 0. Rows below the text are turned down by
    // ink().
    const auto covered = [&](int x, int y) {
        const int cell = (x - left) / (kit::font_width * scale);
        if (x < left || y < top || cell >= length) return false;
        return ink(text[cell], ((x - left) / scale) % kit::font_width, (y - top) / scale);
    };
    const int right = left + length * kit::font_width * scale;
    const int bottom = top + kit::font_height * scale;
    // The margin of 3 matches the reach of the edge, which is the same at any scale.
    for (int y = top - 3; y < bottom + 3; ++y)
        for (int x = left - 3; x < right + 3; ++x) {
            if (covered(x, y)) {
                canvas.set(x, y, colour);
                continue;
            }
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (dx * dx + dy * dy <= 10 && covered(x + dx, y + dy)) {
                        // The limit of 10 gives a rounded edge: an offset of 3,1 still counts, 3,2
                        // does not. Setting both counters past 3 then leaves both loops, as one
                        // hit is enough.
                        canvas.set(x, y, edge);
                        dy = dx = 4;
                    }
        }
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage ends with 2, a file that cannot be opened or written with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PALETTE.map OUT.pcx\n", argv[0]);
        return 2;
    }
    std::FILE* palette_file = std::fopen(argv[1], "r");
    if (palette_file == nullptr) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    kit::PaletteData palette{};
    app::read_palette_file(palette_file, palette);
    std::fclose(palette_file);
    // Entry 255 is never drawn by the renderer: the title's white.
    palette[255] = {63, 63, 63};

    Canvas canvas;
    // The picture comes first, since rendering would paint over the text.
    render(canvas);
    const char* title = "Vorbelix 3.0b";
    const int scale = 5;
    // Thirteen characters of 8 pixels at scale 5 are 520 wide, which leaves 60 on each side.
    const int left = (width - static_cast<int>(std::strlen(title)) * kit::font_width * scale) / 2;
    draw_text(canvas, title, left, 40, scale, 255, 0);
    draw_text(canvas, "click or press a key", (width - 20 * 8 * 2) / 2, height - 60, 2, 255, 0);

    const std::string bytes = kit::encode_pcx(canvas.pixels.data(), width, height, width, palette);
    // The output is written only once the whole picture is encoded, so an unreadable palette
    // leaves an existing file as it was.
    if (!host::write_file_atomically(argv[2], bytes)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
