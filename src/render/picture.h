// From a view to its picture: the one path that computes pixels, as the explorer's
// full-screen renderer computes them on a screen of the picture's size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/frame_render.h"
#include "render/view.h"

namespace vx::render {

inline constexpr int smallest_side = 2;
inline constexpr int largest_side = 16384;

struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t[]> indexes;  // width * height colour indexes, row by row
    std::span<const std::uint8_t> pixels() const {
        return {indexes.get(), indexes ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0};
    }
};

// Room for a width * height picture, zeroed. Its memory comes from an allocation that
// does not throw: false, and no picture, when it cannot be had.
bool make_room(Picture& picture, int width, int height);

enum class Rendered { whole, stopped, short_of_memory };

// The plane rectangle of `view` on a picture of width * height: the explorer's
// 5.4 x 4 over ZOOM, or as high and as wide as square pixels make it.
engine::FrameView frame_view_of(const View& view, int width, int height);

// Every pixel of the picture, with the explorer's last touch (the pixel above the
// bottom-right corner takes the corner's colour); stopped when `hooks.stop` ended it.
// Every picture and frame of vorbelix-render comes from here; the view's numbers keep
// the text they were given, for a path that needs more digits than a double holds.
Rendered render_picture(const View& view, int width, int height, const engine::FrameHooks& hooks, Picture& picture);

}  // namespace vx::render
