// What a picture of vorbelix-render is made of: the formula and the five numbers of the
// explorer's view, whether its pixels are made square, and the palette.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/kit.h"
#include "render/numbers.h"

namespace vx::render {

struct View {
    int formula = 1;  // 1..5
    Number p{0.0, "0.0"};
    Number q{0.0, "0.0"};
    Number zoom{1.0, "1.0"};
    Number iter{50.0, "50"};
    Number x{1.0, "1.0"};  // the exponent of "Mandelbrot zX"
    // Keep the view's height and centre and make its width match the picture, so that
    // pixels are square; otherwise the picture shows the explorer's 5.4 x 4 rectangle.
    bool square = false;
};

inline constexpr const char* default_palette = "palettes/lava.map";

struct PaletteChoice {
    std::string path = default_palette;       // a .map file, relative to the current folder
    std::optional<kit::PaletteData> colours;  // or the colours themselves (0..63), taken from a picture
};

struct Location {
    View view;
    PaletteChoice palette;
};

// The five formula names as the Fractaltype dialog shows them, by number 1..5.
std::string_view formula_name(int formula);
// A formula by name (any case, blanks around it ignored) or by number 1..5; 0 if none.
int formula_by_name(std::string_view text);

// Why `value` cannot be the view's value `key` ("p", "q", "zoom", "iter", "x"), or
// nothing when it can.
std::optional<std::string> view_value_problem(std::string_view key, double value);

kit::ViewRecord record_of(const View& view);
View view_of(const kit::ViewRecord& record);

}  // namespace vx::render
