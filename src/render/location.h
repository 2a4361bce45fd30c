// Location files: a view and its palette in TOML, to come back to a place later.
//
//     formula = "Mandelbrot"
//     p = -0.743643887037151
//     q = 0.131825904205330
//     zoom = 20000.0
//     iter = 1000
//     x = 1.0
//     palette = "palettes/lava.map"
//
// Every key may be left out (the program's initial value stands); `square = true`
// marks a view widened to square pixels. The same text goes into every PNG we write.
#pragma once

#include <string>

#include "render/problem.h"
#include "render/view.h"

namespace vx::render {

// The keys `text` has replace those of `location`. `name` is for messages, and a
// relative palette path is taken from `folder`.
Problem parse_location(const std::string& text, const std::string& name, const std::string& folder, Location& location);
Problem read_location_file(const std::string& path, Location& location);

// The location as a file in `folder` holds it: numbers as they were read, a palette
// path relative to that folder, or the palette's colours when it came from a picture.
std::string location_text(const Location& location, const std::string& folder);

// A path relative to the current folder, as seen from `folder`.
std::string path_seen_from(const std::string& path, const std::string& folder);

}  // namespace vx::render
