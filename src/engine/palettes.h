// The ten palettes and their names, as the configuration names them.
#pragma once

#include <array>

#include "kit/kit.h"

namespace vx::engine {

struct PaletteFiles {
    std::array<FixedText<80>, 10> FILENAMES{};    // the names shown, newline removed
    std::array<FixedText<80>, 10> FILENAMES2{};   // the palette files' DOS paths
    std::array<kit::PaletteData, 10> palettes{};  // PALETTE1 .. PALETTE10
};
inline constinit PaletteFiles palette_files{};
inline constinit std::array<FixedText<80>, 10>& FILENAMES = palette_files.FILENAMES;
inline constinit std::array<FixedText<80>, 10>& FILENAMES2 = palette_files.FILENAMES2;
inline constinit kit::PaletteData& PALETTE1 = palette_files.palettes[0];
inline constinit kit::PaletteData& PALETTE2 = palette_files.palettes[1];
inline constinit kit::PaletteData& PALETTE3 = palette_files.palettes[2];
inline constinit kit::PaletteData& PALETTE4 = palette_files.palettes[3];
inline constinit kit::PaletteData& PALETTE5 = palette_files.palettes[4];
inline constinit kit::PaletteData& PALETTE6 = palette_files.palettes[5];
inline constinit kit::PaletteData& PALETTE7 = palette_files.palettes[6];
inline constinit kit::PaletteData& PALETTE8 = palette_files.palettes[7];
inline constinit kit::PaletteData& PALETTE9 = palette_files.palettes[8];
inline constinit kit::PaletteData& PALETTE10 = palette_files.palettes[9];

// Palette number n (1..10).
inline kit::PaletteData& palette_number(int n) { return palette_files.palettes[n - 1]; }

}  // namespace vx::engine
