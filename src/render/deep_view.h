// Views past the reach of doubles in vorbelix-render: where the numbers P, Q and ZOOM
// are read, where a picture is computed and where an animation's frames get their
// values, the views that doubles cannot resolve go to the deep path (docs/deep.md).
// Everything inside the double range stays on the explorer's exact double path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/frame_render.h"
#include "render/animation_file.h"
#include "render/picture.h"
#include "render/view.h"

namespace vx::render {

// The view value `key` ("p", "q", "zoom", "iter", "x") written as `text`. P, Q and ZOOM
// take decimals of any length (up to 5000 digits) and zooms up to 1e2000; their value
// is the nearest double (infinite for a zoom past the doubles). `why` on failure, a
// phrase that follows the number ("is past the deepest zoom, 1e2000").
std::optional<Number> read_view_number(std::string_view key, std::string_view text, std::string& why);
// A number as a message shows it: a long one cut after 40 characters.
std::string number_for_message(std::string_view text);
// Why `view` is none that a reader takes ("zoom 0 must be above 0"), nothing when it is
// one: its formula, and each value's text through read_view_number, as the command line,
// location files and PNG text read it. The one check for views that come as doubles (a
// PCX record, an animation's frames) and for every view a file is written from.
std::optional<std::string> view_problem(const View& view);

// TOML floats hold only doubles of at most 128 digits; longer or deeper numbers go into
// location files as strings (`zoom = "1e1000"`), and are read back from them.
bool needs_toml_string(const std::string& number_text);
// `text` with the values of p, q and zoom that a TOML float cannot hold put in quotes,
// as if written as strings: every other byte, and every line, stays where it was.
std::string quote_deep_numbers(const std::string& text);
// Whether a TOML string is taken as the number it holds for `key`.
bool takes_number_string(std::string_view key);
// The view value `key` as a location file writes it: digit for digit as it was given,
// in quotes where a TOML float cannot hold it.
std::string location_number_text(std::string_view key, const Number& number);

// True when `view` at width x height is past the double range.
bool is_deep_view(const View& view, int width, int height);
// Why `view` cannot be rendered at that size ("Mandelbrot cos" past the double range),
// nothing when it can.
std::optional<std::string> deep_view_problem(const View& view, int width, int height);
// The picture by the deep path, with the explorer's last touch.
Rendered render_deep_picture(const View& view, int width, int height, const engine::FrameHooks& hooks,
                             Picture& picture);

// True when a frame of `animation` may lie past the double range at that size.
bool is_deep_animation(const Animation& animation, int width, int height);
// True when its start or end zoom, or the ratio of the two, is past what a double holds.
bool zooms_past_the_doubles(const Animation& animation);
// Why such an animation cannot be rendered (a formula without a deep path), or nothing.
std::optional<std::string> deep_animation_problem(const Animation& animation, int width, int height);
// The view of frame k (1..frames) of such an animation, its values in the precision the
// deepest frame needs; frames inside the double range have the explorer's double values.
View deep_frame_view(const Animation& animation, unsigned long k, int width, int height);

}  // namespace vx::render
