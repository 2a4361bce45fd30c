/*
 * Splits a frame name pattern into the text before and after its one number, and builds each file
 * name by padding the number and joining the three. The range parser shares no state with that; it
 * reads one or two whole numbers and checks their order. Both parsers return nothing on failure
 * and leave a phrase in why that is worded to follow the text it complains about.
 */
#include "render/frames.h"

#include <charconv>

namespace vx::render {

namespace {

constexpr int widest = 20;

bool whole_number(std::string_view text, unsigned long& value) {
    // Nine digits at most, so 999999999 fits even a 32-bit unsigned long. Refusing empty text is
    // also what rejects "5-" and "-5" as ranges.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

}  // namespace

std::optional<FramePattern> parse_frame_pattern(std::string_view text, std::string& why) {
    FramePattern pattern;
    bool found = false;
    // Literal text collects in before until the number is found, then in after.
    std::string* into = &pattern.before;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            into->push_back(text[at]);
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '%') {
            into->push_back('%');
            ++at;
            continue;
        }
        std::size_t conversion = at + 1;
        const bool zeros = conversion < text.size() && text[conversion] == '0';
        if (zeros) ++conversion;
        int width = 0;
        // Stops once width passes 20, so a long run of digits cannot overflow the int: %999d is
        // left at 99 and refused below.
        while (conversion < text.size() && text[conversion] >= '0' && text[conversion] <= '9' && width <= widest)
            width = width * 10 + (text[conversion++] - '0');
        if (conversion >= text.size() ||
            (text[conversion] != 'd' && text[conversion] != 'i' && text[conversion] != 'u') || width > widest) {
            why = "may hold only one frame number such as %05d (and %% for a percent sign)";
            return std::nullopt;
        }
        if (found) {
            why = "holds more than one frame number";
            return std::nullopt;
        }
        found = true;
        pattern.zeros = zeros;
        pattern.width = width;
        into = &pattern.after;
        // Leaves at on the conversion letter, and the loop's ++at steps past it. In "f%05d.png" at
        // goes from 1 to 4, and after begins with the point.
        at = conversion;
    }
    if (!found) {
        why = "needs a frame number such as %05d";
        return std::nullopt;
    }
    return pattern;
}

std::string frame_file_name(const FramePattern& pattern, unsigned long frame) {
    std::string digits = std::to_string(frame);
    // The width is a minimum: with %03d frame 7 gives 007, while 12345 keeps all its digits.
    if (static_cast<int>(digits.size()) < pattern.width)
        digits.insert(0, static_cast<std::size_t>(pattern.width) - digits.size(), pattern.zeros ? '0' : ' ');
    return pattern.before + digits + pattern.after;
}

std::optional<FrameRange> parse_frame_range(std::string_view text, std::string& why) {
    FrameRange range;
    const std::size_t dash = text.find('-');
    // The comma expression copies first into last for a single frame and still yields true. Text
    // is split at the first dash, so "1-2-3" fails on the "2-3" that is left.
    const bool ok = dash == std::string_view::npos ? whole_number(text, range.first) && (range.last = range.first, true)
                                                   : whole_number(text.substr(0, dash), range.first) &&
                                                         whole_number(text.substr(dash + 1), range.last);
    if (!ok || range.first < 1) {
        why = "must be FIRST-LAST or one frame, counted from 1";
        return std::nullopt;
    }
    if (range.last < range.first) {
        why = "ends before it begins";
        return std::nullopt;
    }
    return range;
}

}  // namespace vx::render
