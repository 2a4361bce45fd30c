// Deep zoom: views past the reach of doubles. A view's centre and zoom are decimal
// numbers of any length; one orbit at the centre is computed in high precision
// (MPFR) and every pixel is iterated as its small difference from that orbit in
// doubles, or in doubles with a separate exponent where the differences fall below
// the double range. Counts and colours follow the same rules as the explorer's
// formulas: the same escape test, the same cap, the same colour index.
//
// The program that renders pictures asks `needs_deep` first: views that doubles can
// resolve keep the explorer's exact double renderer, the others come here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame_render.h"

namespace vx::deep {

// ---- Numbers ------------------------------------------------------------------------

inline constexpr int max_digits = 5000;           // digits in the mantissa of one number
inline constexpr long max_exponent = 1000000;     // |exponent| after the e
inline constexpr int max_zoom_power = 2000;       // zoom up to 1e2000
inline constexpr int min_zoom_power = -300;       // zoom from 1e-300
inline constexpr int max_coordinate_power = 300;  // |P|, |Q| below 1e300

// The one reading of decimal text, under every number the programs take (the command
// line, location and animation files, PNG text, deep views): an optional sign, digits
// with an optional point and at least one digit, an optional exponent (e or E, an
// optional sign, digits). Nothing else: no blanks, no hexadecimal, no inf or nan. With
// `between_digits`, single underscores between digits, as TOML writes them. A double
// (vorbelix-render's numbers) and a Decimal (any depth) are each made from its parts.
enum class Underscores { refused, between_digits };

struct DecimalText {
    // Where the text left the form above: `number` when it did not.
    enum class End { number, no_digits, no_exponent_digits, more_after };
    End end = End::no_digits;
    bool infinity_or_nan = false;  // the whole text, past its sign, is inf, infinity or nan in any case
    bool negative = false;
    std::string written;   // the text without its underscores
    std::string whole;     // the digits before the point
    std::string fraction;  // the digits after it
    bool exponent_negative = false;
    std::string exponent;  // the digits after the e, none without one
    bool is_number() const { return end == End::number; }
};
DecimalText read_decimal_text(std::string_view text, Underscores underscores);

// A decimal number as it was written, kept whole so that it can be written back
// exactly as read; its value is taken from the text at whatever precision is needed.
class Decimal {
public:
    Decimal() = default;  // 0

    // Parses `text` as read_decimal_text reads it, without underscores, within
    // max_digits and max_exponent. False with a one-line reason in `error`.
    static bool parse(std::string_view text, Decimal& out, std::string& error);
    // The same with the reason as a phrase that follows the number ("is no decimal
    // number", "has 6000 digits, more than 5000"); empty when `text` is one.
    static std::string problem(std::string_view text, Decimal& out);
    // The same for a text already read; its text is the one without underscores.
    static std::string problem(const DecimalText& read, Decimal& out);
    // The shortest text that reads back as exactly `value` (finite).
    static Decimal from_double(double value);

    const std::string& text() const { return text_; }
    double to_double() const;  // the nearest double (correctly rounded)
    bool is_zero() const { return digits_.empty(); }
    bool negative() const { return negative_; }
    // The value is 0.d1d2d3... x 10^decimal_exponent() with d1 != 0 (0 for zero).
    long decimal_exponent() const { return point_; }
    // Exact comparisons of |value| with 10^power.
    bool magnitude_below_power(long power) const;  // |value| < 10^power
    bool magnitude_above_power(long power) const;  // |value| > 10^power
    // The value as digits and an exponent without a decimal point ("-12345e-4"), for
    // readers that would take the point from the locale.
    std::string plain_text() const;

private:
    std::string text_ = "0";
    std::string digits_;  // significant digits, no leading or trailing zeros
    long point_ = 0;
    bool negative_ = false;
};

// A centre coordinate (|value| < 1e300) and a zoom (1e-300 <= zoom <= 1e2000, > 0).
// `what` names the value in the message ("--p", "zoom in location.toml", ...).
bool parse_coordinate(std::string_view text, std::string_view what, Decimal& out, std::string& error);
bool parse_zoom(std::string_view text, std::string_view what, Decimal& out, std::string& error);
// The reasons alone, as phrases that follow the number ("is past the deepest zoom,
// 1e2000", "must be above 0"); empty when `text` is a coordinate or a zoom.
std::string coordinate_problem(std::string_view text, Decimal& out);
std::string zoom_problem(std::string_view text, Decimal& out);
std::string coordinate_problem(const DecimalText& read, Decimal& out);
std::string zoom_problem(const DecimalText& read, Decimal& out);

// ---- Views --------------------------------------------------------------------------

// Formula numbers, as the explorer numbers them.
inline constexpr int formula_mandel = 1;
inline constexpr int formula_zx = 2;
inline constexpr int formula_z4 = 3;
inline constexpr int formula_fun = 4;
inline constexpr int formula_cos = 5;

struct View {
    int fractaltype = formula_mandel;
    Decimal p;                               // centre
    Decimal q;                               // grows downwards on the picture
    Decimal zoom = Decimal::from_double(1);  // the plane is 5.4 x 4.0 over zoom
    double iter = 50.0;                      // cap; may be fractional
    double g = 1.0;                          // the exponent of "Mandelbrot zX"
    int width = 1024;                        // pixels; the largest coordinates are width - 1, height - 1
    int height = 768;
    bool square = false;  // keep the height 4.0 / zoom, make the width height * (width-1)/(height-1)
};

// A pixel is deep when the distance from one pixel to the next, across or down,
// falls below this fraction of the centre's magnitude (at least 1):
// max(1, |P|, |Q|) * 1e-12. Doubles keep about 16 digits, so the explorer's picture is
// still exact there, with four digits to spare for the growth of rounding errors
// along the orbit.
inline constexpr double switch_ratio = 1e-12;

// True when the view is past the double range and needs the deep path.
bool needs_deep(const View& view);

// The view for the explorer's double renderer (engine::render_frame_indexes), its
// plane size derived as the explorer derives it: (1 / zoom) * 5.4 and (1 / zoom) * 4.0.
engine::FrameView double_view(const View& view);

inline constexpr int max_side = 65536;   // pixels each way
inline constexpr double max_iter = 1e9;  // the largest cap

// Empty when the deep path can render `view`, else the one-line reason ("Mandelbrot zX"
// and "Mandelbrot cos" have no deep path, a size or cap out of range).
std::string deep_refusal(const View& view);

// Bits of precision of the reference orbit: enough to tell neighbouring pixels apart
// at the view's zoom and size, with 64 bits to spare.
int precision_bits(const View& view);

// The plane coordinates of pixel (x, y) as decimal text with `digits` significant
// digits, by the explorer's full-screen mapping (P - RANGEX/2 + x * RANGEX/MAXX, ...).
std::string pixel_text(const View& view, int x, int y, bool imaginary, int digits);

// ---- Rendering ----------------------------------------------------------------------

struct Hooks {
    // Raised from outside (Escape, a signal): the work ends within a few thousand steps,
    // in the reference orbit, its table or a pixel alike.
    const std::atomic<bool>* stop = nullptr;
    // Called on the calling thread now and then and at the end: rows done of all rows.
    std::function<void(long rows_done, long rows_total)> progress;
    int threads = 0;            // workers on a pool of their own; 0: the shared pool, one per core
    bool approximation = true;  // skip iterations with bilinear approximation where it holds
};

struct Stats {
    double reference_ms = 0.0;     // the high-precision orbit at the centre
    double pixels_ms = 0.0;        // every pixel against it
    int precision = 0;             // bits of the reference
    long reference_length = 0;     // steps of the reference orbit
    bool extended = false;         // differences held with a separate exponent
    int threads = 0;               // workers that ran
    std::uint64_t steps = 0;       // perturbation steps done one by one
    std::uint64_t skipped = 0;     // steps skipped by approximation
    std::uint64_t rebases = 0;     // times a pixel went back to the start of the reference
    bool short_of_memory = false;  // a worker could not have the memory for its row
};

// Iteration counts of every pixel (0 for the cap, as the explorer's K) into `counts`,
// row after row. False when the view cannot be rendered (`error` says why) or when
// `stop` ended the work (`error` left empty; the rows not done, those cut short
// included, are 0).
bool render_deep_counts(const View& view, std::vector<std::uint32_t>& counts, const Hooks& hooks = {},
                        Stats* stats = nullptr, std::string* error = nullptr);
// The same as colour indexes (the explorer's rule) into `out`, rows `stride` bytes apart,
// each row as soon as it is done (no counts of the whole picture are held); rows that a
// stop kept from being done are left as they were.
bool render_deep_indexes(const View& view, std::uint8_t* out, std::ptrdiff_t stride, const Hooks& hooks = {},
                         Stats* stats = nullptr, std::string* error = nullptr);

// ---- Animations ---------------------------------------------------------------------

struct FrameSet {
    Decimal p;
    Decimal q;
    Decimal zoom = Decimal::from_double(1);
    double iter = 50.0;
    double g = 1.0;
};

struct Animation {
    int fractaltype = formula_mandel;
    FrameSet start;
    FrameSet end;
    unsigned long frames = 25;  // 1..65535
};

struct FrameValues {
    View view;  // the frame's view at the given size
    // True when the frame's values are exactly those of the explorer's double
    // arithmetic (and the view is inside the double range): view.p, q and zoom then
    // read back as those doubles.
    bool exact_double = false;
};

// The values of frame k (1..frames) by the explorer's animation rules: P, Q, ITER and X
// move linearly, ((end - start) / N) * k + start; the zoom is chained from the start
// zoom, multiplied k times by pow(end / start, 1 / N). Frames inside the double range
// come from exactly the explorer's double arithmetic; deeper frames from the same
// rules in high precision.
FrameValues frame_values(const Animation& animation, unsigned long k, int width, int height, bool square);

}  // namespace vx::deep
