// Animation files: a start and an end view in TOML and the number of frames between
// them, as the explorer's animation menu holds them.
//
//     formula = "Mandelbrot"
//     palette = "palettes/lava.map"
//     frames = 250
//     [start]
//     p = -0.743643887
//     q = 0.131825904
//     zoom = 1.0
//     iter = 100
//     [end]
//     p = -0.743643887
//     q = 0.131825904
//     zoom = 1e9
//     iter = 2000
//
// Keys left out keep the program's initial values; `square = true` widens every frame
// to square pixels.
#pragma once

#include <string>

#include "engine/animation_values.h"
#include "render/problem.h"
#include "render/view.h"

namespace vx::render {

inline constexpr unsigned long most_frames = 65535;

struct Animation {
    View start;  // formula and square of every frame are those of `start`
    View end;
    PaletteChoice palette;
    unsigned long frames = 25;  // 1..65535
};

Problem parse_animation(const std::string& text, const std::string& name, const std::string& folder,
                        Animation& animation);
Problem read_animation_file(const std::string& path, Animation& animation);

// The start and end sets as the frame arithmetic takes them.
engine::FrameValues frame_values_of(const View& view);
// The view of one frame: the animation's formula and squareness with the frame's values.
View frame_view(const Animation& animation, const engine::FrameValues& values);

}  // namespace vx::render
