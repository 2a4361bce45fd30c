// The files vorbelix-render writes and reads back: PNG (with the location text) or PCX
// (the explorer's writer, with the view record), chosen by the name's extension.
#pragma once

#include <optional>
#include <string>

#include "kit/kit.h"
#include "render/picture.h"
#include "render/problem.h"
#include "render/view.h"

namespace vx::render {

enum class Format { png, pcx };

// By the extension, in any case; nothing for any other name.
std::optional<Format> format_of(const std::string& path);

// The bytes of a picture file at `path`: the picture, its palette (0..63) and where it
// came from; a problem (most likely the memory for them) when they cannot be made.
Problem picture_file(Format format, const Picture& picture, const kit::PaletteData& palette, const Location& location,
                     const std::string& path, std::string& bytes);

// A picture that Vorbelix wrote: its size, its palette (0..63) and its view.
struct SavedPicture {
    int width = 0;
    int height = 0;
    Location location;     // the view, and the palette's colours
    std::string png_text;  // the location text of a PNG
};

// Reads `path` whole; a bad-input problem when it is not a picture Vorbelix wrote.
Problem read_saved_picture(const std::string& path, SavedPicture& picture);

}  // namespace vx::render
