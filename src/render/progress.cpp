#include "render/progress.h"

#include <cmath>

namespace vx::render {

std::string progress_line(double fraction, const std::string& what, double elapsed_seconds) {
    if (!(fraction >= 0.0)) fraction = 0.0;
    if (fraction > 1.0) fraction = 1.0;
    char line[160];
    char left[32] = "";
    if (fraction > 0.0 && elapsed_seconds >= 0.0) {
        const double remaining = elapsed_seconds * (1.0 - fraction) / fraction;
        const long seconds = std::lround(remaining);
        if (seconds >= 3600)
            std::snprintf(left, sizeof left, "  %ld:%02ld:%02ld left", seconds / 3600, seconds / 60 % 60, seconds % 60);
        else
            std::snprintf(left, sizeof left, "  %ld:%02ld left", seconds / 60, seconds % 60);
    }
    std::snprintf(line, sizeof line, "%3d%%  %s%s", static_cast<int>(fraction * 100.0), what.c_str(), left);
    return line;
}

Progress::Progress(bool shown, std::function<double()> seconds, std::FILE* out)
    : shown_(shown), seconds_(std::move(seconds)), out_(out) {
    if (shown_) start_ = seconds_();
}

void Progress::update(double fraction, const std::string& what) {
    if (!shown_) return;
    const double now = seconds_();
    if (last_drawn_ >= 0.0 && now - last_drawn_ < 0.1 && fraction < 1.0) return;
    last_drawn_ = now;
    const std::string line = progress_line(fraction, what, now - start_);
    // Blanks over the end of a longer line drawn before.
    const std::size_t pad = drawn_length_ > line.size() ? drawn_length_ - line.size() : 0;
    std::fprintf(out_, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
    std::fflush(out_);
    drawn_length_ = line.size();
}

void Progress::finish() {
    if (!shown_ || drawn_length_ == 0) return;
    std::fprintf(out_, "\r%*s\r", static_cast<int>(drawn_length_), "");
    std::fflush(out_);
    drawn_length_ = 0;
}

}  // namespace vx::render
