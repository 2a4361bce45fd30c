// From a view to its picture: the one path that computes pixels, as the explorer's
// full-screen renderer computes them on a screen of the picture's size.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/frame_render.h"
#include "render/view.h"

namespace vx::render {

inline constexpr int smallest_side = 2;
inline constexpr int largest_side = 16384;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indexes;  // width * height colour indexes, row by row
};

// The plane rectangle of `view` on a picture of width * height: the explorer's
// 5.4 x 4 over ZOOM, or as high and as wide as square pixels make it.
engine::FrameView frame_view_of(const View& view, int width, int height);

// Every pixel of the picture, with the explorer's last touch (the pixel above the
// bottom-right corner takes the corner's colour). False when `hooks.stop` ended it.
// Every picture and frame of vorbelix-render comes from here; the view's numbers keep
// the text they were given, for a path that needs more digits than a double holds.
bool render_picture(const View& view, int width, int height, const engine::FrameHooks& hooks, Picture& picture);

}  // namespace vx::render
