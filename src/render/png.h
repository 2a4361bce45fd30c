// PNG pictures through libspng: 8-bit indexed with the 256-entry palette, and the view
// as the text of a chunk with the keyword "vorbelix".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace vx::render {

inline constexpr const char* png_text_keyword = "vorbelix";

// Components 0..63 are written times 4, as in the explorer's PCX files. Empty when the
// encoder failed; `short_of_memory`, when given, says whether for want of memory.
std::string encode_png(const std::uint8_t* indexes, int width, int height, const kit::PaletteData& palette,
                       const std::string& text, bool* short_of_memory = nullptr);

struct DecodedPng {
    int width = 0;
    int height = 0;
    kit::PaletteData palette{};       // as stored, 0..255
    std::optional<std::string> text;  // the "vorbelix" chunk
    std::vector<std::uint8_t> indexes;
};

// An 8-bit indexed PNG of at most 16384 pixels each way, read to its end (every chunk's
// checksum checked). False for anything else.
bool decode_png(std::span<const char> bytes, DecodedPng& png);

}  // namespace vx::render
