// vorbelix-render's command line, read with CLI11. Values stay text here: numbers,
// sizes and ranges are read by the one reader of each, so that every message about
// them reads the same.
#pragma once

#include <optional>
#include <string>

#include "render/problem.h"

namespace vx::render {

struct Options {
    std::optional<std::string> formula, p, q, zoom, iter, x, palette;
    std::optional<std::string> size;
    bool square = false;
    std::optional<std::string> output;
    std::optional<std::string> from, location, save_location;
    std::optional<std::string> animation, frames;
    bool resume = false;
    bool count_frames = false;  // --count-frames: say the animation's frame count, render nothing
    int threads = 0;
    bool quiet = false;
    bool help = false;  // --help: `help_text` is what to print
    std::string help_text;
};

Problem parse_command_line(int argc, const char* const* argv, Options& options);

}  // namespace vx::render
