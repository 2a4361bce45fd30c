// Animation files (TOML): whatever the text, the reader either refuses it with one line
// naming the file and line, or gives two valid sets and 1..65535 frames whose every
// frame has finite values and a valid zoom, and a range that starts at frame k computes frame k exactly as
// a run from frame 1 does.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/animation_values.h"
#include "fuzz_support.h"
#include "kit/kit.h"
#include "render/animation_file.h"
#include "render/deep_view.h"
#include "view_checks.h"

namespace {

using namespace vx::render;
using vx::fuzz::check;
using vx::fuzz::check_problem;
using vx::fuzz::check_view;

constexpr const char* name = "fuzz.toml";

bool same(const vx::engine::FrameValues& a, const vx::engine::FrameValues& b) {
    return record_of(frame_view(Animation{}, a)) == record_of(frame_view(Animation{}, b));
}

// A frame between two valid sets: finite values and a zoom that sizes a view. (The
// linear steps may round a hair past the end set, as the explorer's run does.)
void check_frame(const View& view) {
    check(view.formula >= 1 && view.formula <= 5, "a formula 1..5");
    for (double value : {view.p.value, view.q.value, view.iter.value, view.x.value})
        check(std::isfinite(value), "every frame value finite");
    check(!view_value_problem("zoom", view.zoom.value), "every frame zoom valid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Long enough for the nesting that ran toml++ out of stack (50 000 key parts).
    if (size > 256 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Animation animation;
    if (Problem problem = parse_animation(text, name, "", animation)) {
        check_problem(problem, name);
        return 0;
    }
    check(animation.frames >= 1 && animation.frames <= most_frames, "1..65535 frames");
    check(animation.end.formula == animation.start.formula, "one formula for every frame");
    check_view(animation.start);
    check_view(animation.end);
    if (zooms_past_the_doubles(animation)) {
        // Frames past the doubles get their values in high precision.
        for (unsigned long k : {1UL, animation.frames}) {
            const View view = deep_frame_view(animation, k, 64, 48);
            std::string why;
            for (const Number* number : {&view.p, &view.q, &view.zoom})
                check(read_view_number(number == &view.zoom ? "zoom" : "p", number->text, why).has_value(),
                      "deep frame values read back");
            check(std::isfinite(view.iter.value) && std::isfinite(view.x.value), "every frame value finite");
        }
        return 0;
    }

    const auto start = frame_values_of(animation.start);
    const auto end = frame_values_of(animation.end);
    const double factor = vx::engine::animation_zoom_multiplier(start.zoom, end.zoom, animation.frames);
    double zoom = start.zoom;
    // Every frame of a short animation, the first and last few of a long one.
    for (unsigned long k = 1; k <= animation.frames; ++k) {
        const auto values = vx::engine::next_frame_values(start, end, animation.frames, k, zoom, factor);
        zoom = values.zoom;
        if (k > 40 && k + 8 < animation.frames) continue;
        check_frame(frame_view(animation, values));
        if (k <= 40 || k == animation.frames)
            check(same(values, vx::engine::frame_values_at(start, end, animation.frames, k)),
                  "a range starting at k gives frame k the run's values");
    }
    return 0;
}
