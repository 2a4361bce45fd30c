/*
 * Handles views whose numbers go past what doubles hold: reads and checks their digits, writes
 * them so TOML can carry them, and decides when a picture or animation needs high precision. A
 * Number carries both a double and its text; decimal_of goes back to the text, so digits the
 * double loses still reach the deep code. is_deep_view makes the choice for one view,
 * deep_view_problem says why a deep one is refused, and render_deep_picture draws it. Animations
 * apply the same tests to their start and end.
 */
#include "render/deep_view.h"

#include <cmath>

#include "deep/deep.h"
#include "render/files.h"
#include "render/numbers.h"
#include "render/toml_reading.h"

namespace vx::render {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A TOML value's text as it may come, misplaced underscores and all, with none of them.
std::string without_underscores(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '_') out.push_back(c);
    return out;
}

deep::DecimalText read_toml_decimal(std::string_view text) {
    return deep::read_decimal_text(text, deep::Underscores::between_digits);
}

// The number as written, to all its digits; the nearest double's digits when it has
// no text of its own.
deep::Decimal decimal_of(const Number& number) {
    deep::Decimal d;
    // problem() fills d as it checks the text; an unreadable text falls through to the double.
    if (!number.text.empty() && deep::Decimal::problem(read_toml_decimal(number.text), d).empty()) return d;
    return deep::Decimal::from_double(number.value);
}

deep::View deep_of(const View& view, int width, int height) {
    deep::View v;
    v.fractaltype = view.formula;
    v.p = decimal_of(view.p);
    v.q = decimal_of(view.q);
    v.zoom = decimal_of(view.zoom);
    v.iter = view.iter.value;
    v.g = view.x.value;
    v.width = width;
    v.height = height;
    v.square = view.square;
    return v;
}

deep::FrameSet frame_set_of(const View& view) {
    return {decimal_of(view.p), decimal_of(view.q), decimal_of(view.zoom), view.iter.value, view.x.value};
}

Number number_of_decimal(const deep::Decimal& d, bool exact_double) {
    // A frame marked as exact doubles gets its text from number_of, as on the double path;
    // otherwise the decimal's own digits are kept, since the double may have rounded them.
    if (exact_double) return number_of(d.to_double());
    return Number{d.to_double(), d.text()};
}

}  // namespace

// iter and x are done once the double is read and checked. p, q and zoom are read a second time as
// decimals, with limits of their own.
std::optional<Number> read_view_number(std::string_view key, std::string_view text, std::string& why) {
    const bool deep_key = key == "p" || key == "q" || key == "zoom";
    const deep::DecimalText read = read_toml_decimal(text);
    // For p, q and zoom a refusal worded "is out of range" is not final: 1e400 overflows a double
    // but may still be a good zoom. The comparison below rests on parse_number's exact wording.
    auto parsed = parse_number(read, text, why);
    if (!deep_key) {
        if (!parsed) return std::nullopt;
        if (auto problem = view_value_problem(key, parsed->value)) {
            why = *problem;
            return std::nullopt;
        }
        return parsed;
    }
    // The forms of every other number, read to all their digits and to any depth.
    if (!parsed && why != "is out of range") return std::nullopt;
    deep::Decimal d;
    why = key == "zoom" ? deep::zoom_problem(read, d) : deep::coordinate_problem(read, d);
    if (!why.empty()) return std::nullopt;
    Number number{d.to_double(), std::string(text)};
    // A zoom like 1e400 has no finite double, so the check on doubles is skipped and
    // zoom_problem's verdict stands.
    if (std::isfinite(number.value))
        if (auto problem = view_value_problem(key, number.value)) {
            why = *problem;
            return std::nullopt;
        }
    return number;
}

std::string number_for_message(std::string_view text) {
    constexpr std::size_t longest = 40;
    // A number of 5000 digits is cut to its first 40 characters, followed by "... (5000
    // characters)".
    if (text.size() <= longest) return std::string(text);
    return std::string(text.substr(0, longest)) + "... (" + std::to_string(text.size()) + " characters)";
}

std::optional<std::string> view_problem(const View& view) {
    if (formula_name(view.formula).empty()) return "formula " + std::to_string(view.formula) + " is none of 1 to 5";
    const std::pair<const char*, const Number*> values[] = {
        {"p", &view.p}, {"q", &view.q}, {"zoom", &view.zoom}, {"iter", &view.iter}, {"x", &view.x}};
    for (const auto& [key, number] : values) {
        // Values are checked by reading their text back, so a view passes just when
        // read_view_number takes each number; one without text is checked by its double's digits.
        const std::string text = number->text.empty() ? number_of(number->value).text : number->text;
        std::string why;
        if (!read_view_number(key, text, why))
            return std::string(key) + " " + shown(number_for_message(text)) + " " + why;
    }
    return std::nullopt;
}

// True for a plain decimal that a TOML number could not carry. 1e400 overflows, 1e-400 falls to 0
// and 1e-310 is subnormal, so all three need quotes; 0.0 does not, since it is zero as written.
// Anything with other characters, such as inf or text already quoted, gives false.
bool needs_toml_string(const std::string& number_text) {
    const std::string digits = without_underscores(number_text);
    if (digits.empty() || digits.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    long mantissa_digits = 0;
    for (char c : digits) {
        if (c == 'e' || c == 'E') break;
        // Digits of the exponent do not count: 1.25e-300 has three.
        mantissa_digits += is_digit(c);
    }
    // toml++ takes 128 digits; the margin keeps clear of its counting. A number with
    // too many digits for us as well is still taken as a string, so that the message
    // says so.
    if (mantissa_digits > 100) return true;
    deep::Decimal d;
    if (!deep::Decimal::problem(digits, d).empty()) return false;
    const double value = d.to_double();
    return !std::isfinite(value) || (!d.is_zero() && (value == 0.0 || !std::isnormal(value)));
}

bool takes_number_string(std::string_view key) { return key == "p" || key == "q" || key == "zoom"; }

std::string location_number_text(std::string_view key, const Number& number) {
    if (takes_number_string(key) && needs_toml_string(number.text)) return toml_string(number.text);
    return toml_number_text(number);
}

// Puts quotes round the p, q and zoom values a TOML number cannot carry and copies all else
// unchanged: zoom = 1e400 # far becomes zoom = "1e400" # far. A second pass changes nothing, as a
// value that starts with a quote fails needs_toml_string.
std::string quote_deep_numbers(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        // key = NUMBER, then blanks and perhaps a comment.
        std::size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t key_from = i;
        while (i < line.size() && ((line[i] >= 'a' && line[i] <= 'z'))) ++i;
        const std::string_view key = line.substr(key_from, i - key_from);
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        bool quoted = false;
        if (takes_number_string(key) && i < line.size() && line[i] == '=') {
            ++i;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            const std::size_t value_from = i;
            while (i < line.size() && std::string_view(" \t\r#").find(line[i]) == std::string_view::npos) ++i;
            const std::string value(line.substr(value_from, i - value_from));
            std::size_t j = i;
            while (j < line.size() && (line[j] == ' ' || line[j] == '\t' || line[j] == '\r')) ++j;
            // Only blanks or a comment may follow the value; a line with anything more stays as it
            // is.
            if ((j == line.size() || line[j] == '#') && needs_toml_string(value)) {
                out.append(line.substr(0, value_from));
                out += '"' + value + '"';
                out.append(line.substr(i));
                quoted = true;
            }
        }
        if (!quoted) out.append(line);
        if (end < text.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

bool is_deep_view(const View& view, int width, int height) {
    // 5.4 is the view's width at zoom 1. A zoom of 1e-310 is finite, yet 5.4 divided by it
    // overflows, so both are tested before needs_deep is asked.
    if (!std::isfinite(view.zoom.value) || !std::isfinite(5.4 / view.zoom.value)) return true;
    return deep::needs_deep(deep_of(view, width, height));
}

std::optional<std::string> deep_view_problem(const View& view, int width, int height) {
    if (!is_deep_view(view, width, height)) return std::nullopt;
    std::string why = deep::deep_refusal(deep_of(view, width, height));
    if (why.empty()) return std::nullopt;
    return why;
}

Rendered render_deep_picture(const View& view, int width, int height, const engine::FrameHooks& hooks,
                             Picture& picture) {
    if (!make_room(picture, width, height)) return Rendered::short_of_memory;
    deep::Hooks deep_hooks;
    deep_hooks.stop = hooks.stop;
    deep_hooks.progress = hooks.progress;
    deep_hooks.threads = hooks.threads;
    deep::Stats stats;
    // A false result has two causes, a stop or lack of memory; stats tells them apart.
    if (!deep::render_deep_indexes(deep_of(view, width, height), picture.indexes.get(), width, deep_hooks, &stats))
        return stats.short_of_memory ? Rendered::short_of_memory : Rendered::stopped;
    // The explorer's last touch, as on the double path.
    const std::size_t corner =
        static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(width) + static_cast<std::size_t>(width - 1);
    // The pixel above the bottom right corner takes the corner's index: at 4 by 3 the corner is 2
    // * 4 + 3 = 11 and pixel 7 is overwritten. Needs a height of at least 2.
    picture.indexes[corner - static_cast<std::size_t>(width)] = picture.indexes[corner];
    return Rendered::whole;
}

namespace {

// The end set as a frame shows it: with the animation's formula and squareness.
View end_view(const Animation& animation) {
    View end = animation.end;
    end.formula = animation.start.formula;
    end.square = animation.start.square;
    return end;
}

}  // namespace

bool is_deep_animation(const Animation& animation, int width, int height) {
    // One deep end is enough; the end is tested with the formula and squareness its frames really
    // have.
    return is_deep_view(animation.start, width, height) || is_deep_view(end_view(animation), width, height);
}

bool zooms_past_the_doubles(const Animation& animation) {
    for (const View* view : {&animation.start, &animation.end})
        if (!std::isfinite(view->zoom.value) || !std::isfinite(5.4 / view->zoom.value)) return true;
    // From 1e-300 to 1e300 the ratio alone leaves the doubles.
    return !std::isfinite(animation.end.zoom.value / animation.start.zoom.value);
}

std::optional<std::string> deep_animation_problem(const Animation& animation, int width, int height) {
    if (auto why = deep_view_problem(animation.start, width, height)) return why;
    return deep_view_problem(end_view(animation), width, height);
}

View deep_frame_view(const Animation& animation, unsigned long k, int width, int height) {
    deep::Animation a;
    a.fractaltype = animation.start.formula;
    a.start = frame_set_of(animation.start);
    a.end = frame_set_of(animation.end);
    a.frames = animation.frames;
    // Frame k is asked for by number, with no zoom carried over from frame k - 1.
    const deep::FrameValues f = deep::frame_values(a, k, width, height, animation.start.square);
    View view = animation.start;
    view.p = number_of_decimal(f.view.p, f.exact_double);
    view.q = number_of_decimal(f.view.q, f.exact_double);
    view.zoom = number_of_decimal(f.view.zoom, f.exact_double);
    view.iter = number_of(f.view.iter);
    view.x = number_of(f.view.g);
    return view;
}

}  // namespace vx::render
