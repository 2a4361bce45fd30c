/*
 * Formats a percentage, a label and an estimate of the time left into a fixed buffer, and draws
 * that line over itself on a stream. Progress remembers when it last drew and how long that line
 * was, so update can skip early calls and blank out leftovers, and finish can wipe the line.
 */
#include "render/progress.h"

#include <algorithm>
#include <cmath>

namespace vx::render {

namespace {

constexpr std::size_t longest_line = 160;

// The line into `line`; its length.
std::size_t format_progress_line(char (&line)[longest_line], double fraction, std::string_view what,
                                 double elapsed_seconds) {
    // Written as a negation so that NaN becomes 0 as well.
    if (!(fraction >= 0.0)) fraction = 0.0;
    if (fraction > 1.0) fraction = 1.0;
    char left[32] = "";
    if (fraction > 0.0 && elapsed_seconds >= 0.0) {
        // A quarter done after 10 seconds gives 10 * 0.75 / 0.25, so 0:30 left.
        const double remaining = elapsed_seconds * (1.0 - fraction) / fraction;
        const long seconds = std::lround(remaining);
        if (seconds >= 3600)
            std::snprintf(left, sizeof left, "  %ld:%02ld:%02ld left", seconds / 3600, seconds / 60 % 60, seconds % 60);
        else
            std::snprintf(left, sizeof left, "  %ld:%02ld left", seconds / 60, seconds % 60);
    }
    const int length = std::snprintf(line, sizeof line, "%3d%%  %.*s%s", static_cast<int>(fraction * 100.0),
                                     static_cast<int>(what.size()), what.data(), left);
    // snprintf returns the length it wanted, which can exceed the buffer, or a negative number on
    // error; the result is held to 0..159.
    return std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof line - 1);
}

}  // namespace

std::string progress_line(double fraction, std::string_view what, double elapsed_seconds) {
    char line[longest_line];
    return std::string(line, format_progress_line(line, fraction, what, elapsed_seconds));
}

Progress::Progress(bool shown, std::function<double()> seconds, std::FILE* out)
    : shown_(shown), seconds_(std::move(seconds)), out_(out) {
    if (shown_) start_ = seconds_();
}

void Progress::update(double fraction, std::string_view what) {
    if (!shown_) return;
    const double now = seconds_();
    // The negative start value lets the first call draw, and a fraction of 1 is drawn however soon
    // it comes.
    if (last_drawn_ >= 0.0 && now - last_drawn_ < 0.1 && fraction < 1.0) return;
    last_drawn_ = now;
    char line[longest_line];
    const std::size_t length = format_progress_line(line, fraction, what, now - start_);
    // Blanks over the end of a longer line drawn before.
    const std::size_t pad = drawn_length_ > length ? drawn_length_ - length : 0;
    std::fprintf(out_, "\r%s%*s", line, static_cast<int>(pad), "");
    std::fflush(out_);
    drawn_length_ = length;
}

void Progress::finish() {
    if (!shown_ || drawn_length_ == 0) return;
    std::fprintf(out_, "\r%*s\r", static_cast<int>(drawn_length_), "");
    std::fflush(out_);
    drawn_length_ = 0;
}

}  // namespace vx::render
