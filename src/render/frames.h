// Frame files of an animation: the name pattern with its one number, and the range of
// frames a run renders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx::render {

// A name such as "frames/f%05d.png": one %d (or %i, %u) with an optional 0 flag and
// width, and %% for a percent sign. Formatted here, never handed to printf.
struct FramePattern {
    std::string before;
    std::string after;
    bool zeros = false;
    int width = 0;
};

// On failure `why` says what is wrong with it.
std::optional<FramePattern> parse_frame_pattern(std::string_view text, std::string& why);
std::string frame_file_name(const FramePattern& pattern, unsigned long frame);

struct FrameRange {
    unsigned long first = 1;
    unsigned long last = 1;
};

// "A-B" or "A", frames counted from 1; `why` on failure.
std::optional<FrameRange> parse_frame_range(std::string_view text, std::string& why);

}  // namespace vx::render
