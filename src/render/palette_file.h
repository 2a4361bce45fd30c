// Palette files (.map) as vorbelix-render reads them: exactly what the explorer reads
// from them, and nothing it would have to guess at.
#pragma once

#include <string>

#include "kit/kit.h"
#include "render/problem.h"

namespace vx::render {

// 256 lines of three whole numbers 0..255 in the columns the explorer reads (1, 5 and
// 9), each divided by 4; blank lines may follow.
Problem parse_palette(const std::string& text, const std::string& name, kit::PaletteData& palette);
Problem read_palette_file(const std::string& path, kit::PaletteData& palette);

}  // namespace vx::render
