// The progress line on standard error: how much is done, of what, and the time left,
// redrawn in place a few times a second; shown only on a terminal.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace vx::render {

// " 42%  rows 1234/2880  0:12 left", the time left from the time so far.
std::string progress_line(double fraction, std::string_view what, double elapsed_seconds);

class Progress {
public:
    // `seconds` tells the time (any start); nothing is drawn unless `shown`.
    Progress(bool shown, std::function<double()> seconds, std::FILE* out = stderr);
    // `fraction` of the whole work (0..1); drawn at most ten times a second. It takes no
    // memory, so a picture's rows can tell it while the workers run.
    void update(double fraction, std::string_view what);
    // Removes the line.
    void finish();

private:
    bool shown_;
    std::function<double()> seconds_;
    std::FILE* out_;
    double start_ = 0.0;
    double last_drawn_ = -1.0;
    std::size_t drawn_length_ = 0;
};

}  // namespace vx::render
