/*
 * Turns picture sizes, palette frames, pointer positions and key presses into what a window needs,
 * with no window calls of its own. Geometry starts in fit_rect, whose rectangle feeds both
 * scale_plan for drawing and window_to_mode for the way back from the pointer. Pixels go through
 * frame_rows_to_argb and, when the size changes, through Resampler, which keeps its weights
 * between pictures of the same sizes. ShownFrame saves work across frames: ask changed() for the
 * rows, convert those, then give the same rows to remember(). The rest are functions without
 * state.
 */
#include "window/window_mapping.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "kit/kit.h"

namespace vx::window {

using namespace vx::kit;

PixelSize shown_size(PixelSize mode) {
    if (mode.width == 320 && mode.height == 200) return {320, 240};
    return mode;
}

PixelSize natural_window_size(PixelSize mode, PixelSize room) {
    PixelSize wanted = mode;
    if (mode.width == 320 && mode.height == 200) wanted = {640, 480};
    // A size of zero or less means there is no limit to fit into, so the wanted size stands.
    if (room.width <= 0 || room.height <= 0) return wanted;  // desktop unknown
    if (wanted.width <= room.width && wanted.height <= room.height) return wanted;
    // Fits by mode, not by wanted: fit_rect applies the 4:3 shape itself. For 320x200 in a 600x400
    // room that gives 533x400.
    const PixelRect fitted = fit_rect(room, mode);
    return {fitted.width, fitted.height};
}

PixelRect resized_window_place(const PixelRect& window, PixelSize size, const PixelRect& room) {
    // Half the old size leads to the old centre and half the new one back to a corner. A window at
    // x 100, 640 wide, has its centre at 420; at 1280 wide it would start at -220, which the clamp
    // below moves to the room's left edge.
    int x = window.x + window.width / 2 - size.width / 2;
    int y = window.y + window.height / 2 - size.height / 2;
    if (room.width > 0 && room.height > 0) {
        // Right and bottom edges first, so a window larger than the room keeps its top left on it.
        x = std::max(std::min(x, room.x + room.width - size.width), room.x);
        y = std::max(std::min(y, room.y + room.height - size.height), room.y);
    }
    return {x, y, size.width, size.height};
}

PixelRect fit_rect(PixelSize window, PixelSize mode) {
    const PixelSize shown = shown_size(mode);
    // The divisions below need sizes above zero; callers recognise the empty rectangle by its zero
    // width.
    if (window.width <= 0 || window.height <= 0 || shown.width <= 0 || shown.height <= 0) return {};
    long long width = window.width;
    // Tries the full window width first. Doubling both sides and adding the divisor's half rounds
    // to the nearest pixel in whole numbers; long long keeps the products from overflowing int.
    long long height = (width * shown.height * 2 + shown.width) / (2LL * shown.width);
    // Too tall, so the height decides instead. A 320x200 mode in a 1920x1080 window would need
    // 1440 rows; it gets 1080 rows and 1440 columns, placed at x 240.
    if (height > window.height) {
        height = window.height;
        width = std::min<long long>(window.width, (height * shown.width * 2 + shown.height) / (2LL * shown.height));
    }
    // A very flat or narrow window can round one side down to 0; one pixel is kept so that later
    // divisions by the shown size hold.
    width = std::max(1LL, width);
    height = std::max(1LL, height);
    return {static_cast<int>((window.width - width) / 2), static_cast<int>((window.height - height) / 2),
            static_cast<int>(width), static_cast<int>(height)};
}

ScalePlan scale_plan(PixelSize window, PixelSize mode) {
    ScalePlan plan;
    plan.shown = fit_rect(window, mode);
    // The plan returned here has an empty shown rectangle, which means there is nothing to draw.
    if (plan.shown.width <= 0 || mode.width <= 0 || mode.height <= 0) return plan;
    // One axis too small is enough. In a 300x225 window a 320x200 mode loses columns but gains
    // rows, and Resampler treats each axis by its own ratio.
    if (plan.shown.width < mode.width || plan.shown.height < mode.height) {
        plan.kind = ScaleKind::smooth_down;
        plan.prescaled = {plan.shown.width, plan.shown.height};
        return plan;
    }
    // Integer division gives the largest whole factor per axis, and the two may differ: 320x200
    // shown at 1600x1200 is 5 by 6 and so exact, while at 1024x768 it is 3 by 3, giving 960x600
    // and a last linear step.
    plan.prescaled = {mode.width * (plan.shown.width / mode.width), mode.height * (plan.shown.height / mode.height)};
    const bool whole = plan.prescaled.width == plan.shown.width && plan.prescaled.height == plan.shown.height;
    plan.kind = whole ? ScaleKind::exact : ScaleKind::sharp;
    return plan;
}

// Fills the three lists together: new pixel i uses old pixels from first[i] on, one for each
// weight between begin[i] and begin[i + 1]. The weights of all pixels lie in one vector, so begin
// needs one entry more than there are pixels, with begin[0] staying 0.
void Resampler::AxisTaps::make(int from, int to) {
    first.assign(static_cast<std::size_t>(std::max(to, 0)), 0);
    begin.assign(static_cast<std::size_t>(std::max(to, 0)) + 1, 0);
    weights.clear();
    if (from <= 0 || to <= 0) return;
    const double span = static_cast<double>(from) / to;  // old pixels per new pixel
    for (int i = 0; i < to; ++i) {
        const auto n = static_cast<std::size_t>(i);
        if (span > 1.0) {
            // The old pixels under [i * span, (i + 1) * span), each by how much of it is covered.
            const double start = i * span;
            // Rounding in i * span can carry the last span past the final old pixel, so it is cut
            // there; dividing by end - start keeps the weights' sum at 1 even then. From 3 pixels
            // to 2, the first new one takes 2/3 and 1/3, the second 1/3 and 2/3.
            const double end = std::min<double>(from, start + span);
            first[n] = static_cast<int>(start);
            for (int j = first[n]; j < from && j < end; ++j) {
                const double covered = std::min<double>(end, j + 1) - std::max<double>(start, j);
                weights.push_back(static_cast<float>(covered / (end - start)));
            }
        } else {
            // Between the two old pixel centres on either side of the new one's.
            const double centre = std::clamp((i + 0.5) * span - 0.5, 0.0, from - 1.0);
            // From 2 pixels to 4 the centres are 0, 0.25, 0.75 and 1 after clamping, so the outer
            // new pixels repeat the edge colours. At equal sizes each centre falls on an old pixel
            // and the picture is copied unchanged.
            first[n] = std::min(static_cast<int>(centre), from - 1);
            const auto t = static_cast<float>(centre - first[n]);
            weights.push_back(1.0f - t);
            // The last old pixel has no right neighbour; a second weight there would make
            // resample() read beyond the row or the picture.
            if (first[n] + 1 < from) weights.push_back(t);
        }
        begin[n + 1] = weights.size();
    }
}

// Both pictures are tightly packed, width pixels to a row, and must not overlap, since old pixels
// are still read after new ones are written. The taps are members, so one Resampler must not be
// used by two threads at once.
void Resampler::resample(const std::uint32_t* from, PixelSize from_size, std::uint32_t* to, PixelSize to_size) {
    if (from_size.width <= 0 || from_size.height <= 0 || to_size.width <= 0 || to_size.height <= 0) return;
    // The taps depend on the two sizes alone, so a run of frames at one window size works them out
    // once.
    if (from_size != from_size_ || to_size != to_size_) {
        across_.make(from_size.width, to_size.width);
        down_.make(from_size.height, to_size.height);
        from_size_ = from_size;
        to_size_ = to_size;
    }
    const auto from_width = static_cast<std::size_t>(from_size.width);
    const auto to_width = static_cast<std::size_t>(to_size.width);
    // Adding a half before cutting off the fraction rounds to nearest; the clamp stops a sum a
    // little outside the range from spilling into the neighbouring channel.
    const auto channel = [](float value) {
        return static_cast<std::uint32_t>(std::clamp(static_cast<int>(value + 0.5f), 0, 255));
    };
    for (std::size_t y = 0; y < static_cast<std::size_t>(to_size.height); ++y) {
        const float* const down = down_.weights.data() + down_.begin[y];
        const std::size_t rows = down_.begin[y + 1] - down_.begin[y];
        const std::uint32_t* const top = from + static_cast<std::size_t>(down_.first[y]) * from_width;
        std::uint32_t* const out = to + y * to_width;
        for (std::size_t x = 0; x < to_width; ++x) {
            const float* const across = across_.weights.data() + across_.begin[x];
            const std::size_t columns = across_.begin[x + 1] - across_.begin[x];
            const std::uint32_t* const corner = top + across_.first[x];
            // Where all it covers is one colour (most of a picture) that colour is what the
            // sums would come to.
            bool even = true;
            // Equal pixels weighted by a sum of 1 give back the same colour, so the floating-point
            // work can be left out. The comparison stops at the first row with a difference.
            for (std::size_t j = 0; j < rows && even; ++j) {
                const std::uint32_t* const row = corner + j * from_width;
                for (std::size_t i = 0; i < columns; ++i) even = even && row[i] == corner[0];
            }
            if (even) {
                out[x] = 0xFF000000u | corner[0];
                continue;
            }
            // Along the row first, then down, each sum from its first product on in the
            // taps' order.
            float r = 0;
            float g = 0;
            float b = 0;
            for (std::size_t j = 0; j < rows; ++j) {
                // Shrinking both axes can cover many old pixels, so each row is summed across
                // before its single weight down is applied.
                const std::uint32_t* const row = corner + j * from_width;
                float row_r = across[0] * static_cast<float>((row[0] >> 16) & 0xFF);
                float row_g = across[0] * static_cast<float>((row[0] >> 8) & 0xFF);
                float row_b = across[0] * static_cast<float>(row[0] & 0xFF);
                for (std::size_t i = 1; i < columns; ++i) {
                    row_r += across[i] * static_cast<float>((row[i] >> 16) & 0xFF);
                    row_g += across[i] * static_cast<float>((row[i] >> 8) & 0xFF);
                    row_b += across[i] * static_cast<float>(row[i] & 0xFF);
                }
                if (j == 0) {
                    r = down[0] * row_r;
                    g = down[0] * row_g;
                    b = down[0] * row_b;
                } else {
                    r += down[j] * row_r;
                    g += down[j] * row_g;
                    b += down[j] * row_b;
                }
            }
            out[x] = 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    }
}

void resample_argb(const std::uint32_t* from, PixelSize from_size, std::uint32_t* to, PixelSize to_size) {
    Resampler().resample(from, from_size, to, to_size);
}

namespace {

// The mode column (or row) whose span holds the centre of window pixel `at`.
int to_mode_axis(int at, int shown_start, int shown_length, int mode_length) {
    // Pixels left of or above the picture, in the black bars, give 0, and those beyond its far end
    // give the last cell.
    if (mode_length <= 0) return 0;
    if (shown_length <= 0 || at < shown_start) return 0;
    const long long offset = static_cast<long long>(at) - shown_start;
    // Taking the pixel's centre, offset + 1/2, is written doubled to stay in whole numbers. With
    // 320 columns shown over 1440 pixels from 240 on, window x 1000 has offset 760 and gives 1521
    // * 320 / 2880 = 169.
    const long long cell = (2 * offset + 1) * mode_length / (2LL * shown_length);
    return static_cast<int>(std::min<long long>(cell, mode_length - 1));
}

// Unicode of code page 437's upper half, 128..255.
constexpr std::array<char32_t, 128> cp437_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

// Decodes one UTF-8 character from the front of `text` and consumes it; -1 (after
// consuming the offending byte) for a broken, overlong or surrogate sequence.
long next_code_point(std::string_view& text) {
    // The text must not be empty. At least this one byte is consumed whatever follows, which is
    // what lets the caller's loop end.
    const auto lead = static_cast<unsigned char>(text.front());
    text.remove_prefix(1);
    int follow = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) {
        follow = 1;
        value = lead & 0x1F;
        // The least value that needs this many bytes; a smaller result is an overlong form, such
        // as C0 80 for 0, and is refused at the end.
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        follow = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        follow = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    } else
        return -1;
    for (int i = 0; i < follow; ++i) {
        // A byte that does not continue the sequence is left in the text and starts the next
        // character: C3 followed by 'A' gives -1 and then 'A'.
        if (text.empty() || (static_cast<unsigned char>(text.front()) & 0xC0) != 0x80) return -1;
        // Each following byte adds six bits: E2 96 88 grows from 2 to 0x96 to 0x2588.
        value = (value << 6) | (static_cast<unsigned char>(text.front()) & 0x3F);
        text.remove_prefix(1);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
    return static_cast<long>(value);
}

}  // namespace

D2Point window_to_mode(int x, int y, const PixelRect& shown, PixelSize mode) {
    // Each axis is scaled by itself against the mode's real size, so the stretch of 200 rows to a
    // 4:3 picture is undone here.
    return {to_mode_axis(x, shown.x, shown.width, mode.width), to_mode_axis(y, shown.y, shown.height, mode.height)};
}

int dos_code_from_code_point(char32_t code_point) {
    if (code_point >= 32 && code_point <= 126) return static_cast<int>(code_point);
    // The index in the table plus 128 is the code: 0x2588 stands at index 91 and gives 219.
    for (std::size_t i = 0; i < cp437_upper.size(); ++i) {
        if (cp437_upper[i] == code_point) return 128 + static_cast<int>(i);
    }
    return -1;
}

std::vector<int> dos_codes_from_utf8(std::string_view text) {
    std::vector<int> codes;
    while (!text.empty()) {
        const long code_point = next_code_point(text);
        if (code_point < 0) continue;
        const int code = dos_code_from_code_point(static_cast<char32_t>(code_point));
        if (code >= 0) codes.push_back(code);
    }
    return codes;
}

KeyAction key_action(const KeyPress& press) {
    switch (press.key) {
        case KeyName::enter:
            // Alt+Enter is taken here before the plain key, so the program gets no code 13 along
            // with the switch.
            if (press.alt) return {-1, true};
            return {13, false};
        case KeyName::escape: return {27, false};
        case KeyName::backspace: return {8, false};
        case KeyName::tab: return {9, false};
        case KeyName::letter:
            // Without Ctrl the letter comes as typed text; Ctrl+Alt gives nothing on DOS.
            if (press.ctrl && !press.alt && press.letter >= 'a' && press.letter <= 'z') {
                // Ctrl+A to Ctrl+Z become 1 to 26, so Ctrl+C is 3. The range test keeps an unset
                // letter from giving a code outside that.
                return {press.letter - 'a' + 1, false};
            }
            return {};
        case KeyName::other: return {};
    }
    return {};
}

std::uint8_t expand_component(std::uint8_t value) {
    // Repeating the top two bits at the bottom stretches the range to both ends: 0 stays 0, 32
    // becomes 130 and 63 becomes 255, where a shift alone would stop at 252. Bits above the lower
    // six are dropped.
    const int v = value & 63;
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

void frame_to_argb(const Frame& frame, std::uint32_t* out) { frame_rows_to_argb(frame, {0, frame.height}, out); }

// out is the buffer of the whole picture, not of the span: row r is written at r * width even when
// rows starts further down.
void frame_rows_to_argb(const Frame& frame, RowSpan rows, std::uint32_t* out) {
    const int width = frame.width;
    const int height = frame.height;
    if (width <= 0 || height <= 0) return;
    rows.first = std::max(rows.first, 0);
    rows.end = std::min(rows.end, height);
    if (rows.empty()) return;
    const auto row_start = [width](int row) { return static_cast<std::size_t>(row) * static_cast<std::size_t>(width); };
    // A switched-off display shows nothing at all, the pointer included.
    if (frame.blanked || frame.pixels == nullptr || frame.palette == nullptr) {
        std::fill(out + row_start(rows.first), out + row_start(rows.end), 0xFF000000u);
        return;
    }
    // The 256 entries are converted once per call, so each pixel costs one lookup; the pointer's
    // bytes use the same table.
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const RGB& c = (*frame.palette)[i];
        colours[i] = 0xFF000000u | (std::uint32_t{expand_component(c.r)} << 16) |
                     (std::uint32_t{expand_component(c.g)} << 8) | std::uint32_t{expand_component(c.b)};
    }
    // The picture goes in before the pointer, which also wipes an earlier pointer image from these
    // rows.
    for (std::size_t i = row_start(rows.first); i < row_start(rows.end); ++i) out[i] = colours[frame.pixels[i]];

    if (frame.pointer == nullptr) return;
    const MouseCursor& pointer = *frame.pointer;
    // The hotspot, not the image's corner, lies at the pointer's position, so left and top can be
    // negative.
    const int left = frame.pointer_x - pointer.hotspotx;
    const int top = frame.pointer_y - pointer.hotspoty;
    for (int row = 0; row < MouseCursor::height; ++row) {
        const int y = top + row;
        // Clipped to the requested rows rather than to the picture, so a partial update leaves the
        // others as they were.
        if (y < rows.first || y >= rows.end) continue;
        for (int column = 0; column < MouseCursor::width; ++column) {
            const int x = left + column;
            if (x < 0 || x >= width) continue;
            const std::uint8_t index = pointer.data[static_cast<std::size_t>(row * MouseCursor::width + column)];
            if (index == 255) continue;
            out[row_start(y) + static_cast<std::size_t>(x)] = colours[index];
        }
    }
}

namespace {

// Must stay the same test as in frame_rows_to_argb, or changed() would compare something other
// than what was drawn. It also covers the null pointers, so code after it may read pixels and
// palette.
bool shows_black(const Frame& frame) { return frame.blanked || frame.pixels == nullptr || frame.palette == nullptr; }

// The rows the pointer image covers at (x, y), clipped to the picture.
RowSpan pointer_rows(const MouseCursor& cursor, int y, int height) {
    const int top = y - cursor.hotspoty;
    // A pointer wholly outside the picture gives first at or beyond end, which counts as empty.
    return {std::max(top, 0), std::min(top + MouseCursor::height, height)};
}

RowSpan joined(RowSpan a, RowSpan b) {
    // An empty span must not take part in the minimum: {0, 0} with {50, 66} would otherwise become
    // {0, 66}. Two spans apart are joined with the gap between them.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.first, b.first), std::max(a.end, b.end)};
}

}  // namespace

RowSpan ShownFrame::changed(const Frame& frame) const {
    const RowSpan all{0, std::max(frame.height, 0)};
    if (!known_ || frame.width != width_ || frame.height != height_) return all;
    const bool black = shows_black(frame);
    if (black != black_) return all;
    if (black) return {};
    // A palette entry can recolour pixels anywhere while their bytes stay the same, so comparing
    // rows would miss it.
    if (*frame.palette != palette_) return all;

    RowSpan rows;
    const auto width = static_cast<std::size_t>(width_);
    const auto same_row = [&](int row) {
        const std::size_t at = static_cast<std::size_t>(row) * width;
        return std::equal(frame.pixels + at, frame.pixels + at + width,
                          pixels_.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // Searches from the top and then from the bottom for a differing row. If only rows 10 and 50
    // differ the result is {10, 51}, with the equal rows between included.
    int first = 0;
    while (first < height_ && same_row(first)) ++first;
    if (first < height_) {
        int end = height_;
        while (end > first && same_row(end - 1)) --end;
        rows = {first, end};
    }

    const bool pointer = frame.pointer != nullptr;
    const bool pointer_same =
        pointer == pointer_ &&
        (!pointer || (frame.pointer_x == pointer_x_ && frame.pointer_y == pointer_y_ &&
                      frame.pointer->hotspotx == cursor_.hotspotx && frame.pointer->hotspoty == cursor_.hotspoty &&
                      frame.pointer->data == cursor_.data));
    if (!pointer_same) {
        // The old place needs drawing to remove the pointer and the new one to show it, so both
        // are added, each with its own image's hotspot.
        if (pointer_) rows = joined(rows, pointer_rows(cursor_, pointer_y_, height_));
        if (pointer) rows = joined(rows, pointer_rows(*frame.pointer, frame.pointer_y, height_));
    }
    return rows;
}

// Pass the rows changed() gave for this same frame; with fewer, the copy would no longer match the
// window and later changes could be missed.
void ShownFrame::remember(const Frame& frame, RowSpan rows) {
    const std::size_t count =
        static_cast<std::size_t>(std::max(frame.width, 0)) * static_cast<std::size_t>(std::max(frame.height, 0));
    // Worked out before the members below are overwritten. The size test catches a picture first
    // remembered while black, which set width_ and height_ but left pixels_ at its old length.
    const bool whole = !known_ || frame.width != width_ || frame.height != height_ || pixels_.size() != count;
    known_ = true;
    width_ = frame.width;
    height_ = frame.height;
    black_ = shows_black(frame);
    // What a switched-off display hides is converted whole once it is switched on.
    if (black_) return;
    const auto width = static_cast<std::size_t>(width_);
    if (whole) {
        pixels_.assign(frame.pixels, frame.pixels + count);
    } else {
        rows.first = std::max(rows.first, 0);
        rows.end = std::min(rows.end, height_);
        if (!rows.empty()) {
            std::copy(frame.pixels + static_cast<std::size_t>(rows.first) * width,
                      frame.pixels + static_cast<std::size_t>(rows.end) * width,
                      pixels_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rows.first) * width));
        }
    }
    palette_ = *frame.palette;
    pointer_ = frame.pointer != nullptr;
    if (pointer_) cursor_ = *frame.pointer;
    pointer_x_ = frame.pointer_x;
    pointer_y_ = frame.pointer_y;
}

bool software_rasterizer(std::string_view gl_renderer) {
    std::string name(gl_renderer);
    // The names below are in lower case and matched anywhere in the text, as a driver may add
    // details around them. The cast matters because tolower is undefined for negative char values
    // other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string_view known : {"llvmpipe", "softpipe", "software", "swiftshader", "gdi generic"}) {
        if (name.find(known) != std::string::npos) return true;
    }
    return false;
}

}  // namespace vx::window
