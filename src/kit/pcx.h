// 256-colour PCX pictures (version 5, one 8-bit plane, run-length coded rows,
// byte 12 and a 768-byte palette at the end): the codec behind the kit's picture
// operations and the input script's screenshots.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "kit/types.h"

namespace vx::kit {

struct PcxInfo {
    int width = 0;           // xmax - xmin + 1
    int height = 0;          // ymax - ymin + 1
    int bytes_per_line = 0;  // row stride in the file, at least the width
};

// Receives one decoded row: y from 0, `row` holds `width` pixels.
using PcxRowSink = std::function<void(int y, std::span<const std::uint8_t> row)>;

// Reads a picture from the start of `file`. Returns true only for a picture that can
// be read safely; on false nothing more is delivered and the sizes and palette are
// not to be used. Rows go to `sink` (may be empty) in order as they are decoded, one
// row buffer at a time, so a huge header in a tiny file costs nothing. `palette`
// receives the file's components as stored, 0..255.
bool read_pcx(std::FILE* file, PcxInfo& info, PaletteData& palette, const PcxRowSink& sink);

// Runs work(0) ... work(count - 1) once each, perhaps several at once on other threads,
// and returns when all are done.
using ParallelFor = std::function<void(int count, const std::function<void(int)>& work)>;
// Lets encode_pcx spread its rows over `parallel_for` (the program's worker pool);
// empty: one thread. The bytes are the same either way.
void spread_pcx_encoding(ParallelFor parallel_for);

// Encodes `height` rows of `width` pixels (`stride` bytes apart) with `palette`
// (components 0..63, written multiplied by 4), spread as spread_pcx_encoding set.
// Empty when the size is out of range or the memory for the file cannot be had.
std::string encode_pcx(const std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                       const PaletteData& palette);
// The same, with the rows spread over `spread` (empty: all on the calling thread).
std::string encode_pcx_with(const ParallelFor& spread, const std::uint8_t* pixels, int width, int height,
                            std::ptrdiff_t stride, const PaletteData& palette);

}  // namespace vx::kit
