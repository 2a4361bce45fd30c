// The window backend's arithmetic, kept apart from SDL so it can be tested on its
// own: where the picture goes in the window, which mode pixel the pointer is over,
// which DOS character code a key press gives, and the picture as the screen shows it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace vx::window {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The mode's proportions on the screen: 320x200 filled a 4:3 monitor, so it is shown
// as 320x240; every other mode has square pixels.
PixelSize shown_size(PixelSize mode);

// The window size a mode asks for: its own size, 640x480 for 320x200. When that does
// not fit `room` (the usable desktop), the largest picture of the mode that does.
PixelSize natural_window_size(PixelSize mode, PixelSize room);

// Where a window resized to `size` goes: its centre kept, then moved into `room` (the
// usable desktop) as far as it fits there.
PixelRect resized_window_place(const PixelRect& window, PixelSize size, const PixelRect& room);

// The picture fitted into a window: as large as fits with the shape of its shown size
// kept, centred; black bars only where the window's shape differs.
PixelRect fit_rect(PixelSize window, PixelSize mode);

// How the picture gets into its place: `exact` copies each pixel to a whole block of
// window pixels; `sharp` copies each pixel to the largest whole block per axis that
// fits (`prescaled` in all) and finishes with a linear step to the shown size, so the
// pixels stay sharp-edged; `smooth_down`, for a window smaller than the mode, averages
// the pixels each window pixel covers so text stays as legible as it can.
enum class ScaleKind { exact, sharp, smooth_down };
struct ScalePlan {
    PixelRect shown;
    ScaleKind kind = ScaleKind::exact;
    PixelSize prescaled;
};
ScalePlan scale_plan(PixelSize window, PixelSize mode);

// Resamples a picture of 0xAARRGGBB pixels to another size: an axis that shrinks
// averages the span each new pixel covers, one that grows interpolates linearly
// between pixel centres. The result is opaque.
void resample_argb(const std::uint32_t* from, PixelSize from_size, std::uint32_t* to, PixelSize to_size);

// The same, keeping what it worked out for one pair of sizes (what each new pixel takes from
// the old ones) for the next picture of those sizes.
class Resampler {
public:
    void resample(const std::uint32_t* from, PixelSize from_size, std::uint32_t* to, PixelSize to_size);

private:
    // What each new pixel along an axis takes: old pixels from first[i] on, by weights
    // [begin[i], begin[i + 1]), summing to 1.
    struct AxisTaps {
        std::vector<int> first;
        std::vector<std::size_t> begin;
        std::vector<float> weights;
        void make(int from, int to);
    };
    PixelSize from_size_{};
    PixelSize to_size_{};
    AxisTaps across_;
    AxisTaps down_;
};

// The mode pixel under window pixel (x, y), clamped to the mode.
kit::D2Point window_to_mode(int x, int y, const PixelRect& shown, PixelSize mode);

// DOS code of a Unicode character typed: ASCII 32..126 as is, code page 437 above, -1
// for anything else (control characters included: those come as key presses).
int dos_code_from_code_point(char32_t code_point);

// DOS codes of typed text in UTF-8; characters without one and broken sequences are
// dropped.
std::vector<int> dos_codes_from_utf8(std::string_view text);

// A key press as far as the DOS codes care; the backend fills it from its events.
enum class KeyName { other, enter, escape, backspace, tab, letter };
struct KeyPress {
    KeyName key = KeyName::other;
    char letter = 0;  // 'a'..'z' for KeyName::letter
    bool ctrl = false;
    bool alt = false;
};

struct KeyAction {
    int code = -1;  // DOS code to queue, -1 for none
    bool toggle_full_screen = false;
};

// What a key press does that typed text does not deliver: Enter, Escape, Backspace,
// Tab and Ctrl+letter; Alt+Enter switches full screen instead of giving a key.
KeyAction key_action(const KeyPress& press);

// A palette component 0..63 as the 0..255 of a true-colour screen.
std::uint8_t expand_component(std::uint8_t value);

// Rows [first, end) of a picture.
struct RowSpan {
    int first = 0;
    int end = 0;
    bool empty() const { return first >= end; }
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// Writes `frame` as the screen shows it into `out` (width * height pixels, 0xAARRGGBB):
// each pixel through the palette, all black when blanked, the pointer drawn over it
// (byte 255 transparent) and clipped to the picture.
void frame_to_argb(const kit::Frame& frame, std::uint32_t* out);
// The same for the rows `rows` only; the other pixels of `out` are left alone.
void frame_rows_to_argb(const kit::Frame& frame, RowSpan rows, std::uint32_t* out);

// What the window shows, kept so that a frame that looks the same is not drawn again
// and one that changes a few rows is converted and uploaded for those rows only.
class ShownFrame {
public:
    // The rows that look different in `frame`: none when it looks as shown, all of them
    // when the palette or the display's switch changed or nothing is known to be shown,
    // else those of changed pixels and of the pointer where it was and where it is.
    RowSpan changed(const kit::Frame& frame) const;
    // `frame` is shown now; only `rows` of its pixels differ from what was remembered.
    void remember(const kit::Frame& frame, RowSpan rows);
    // The window shows something else (a mode set cleared it).
    void forget() { known_ = false; }

private:
    bool known_ = false;
    int width_ = 0;
    int height_ = 0;
    bool black_ = false;  // blanked, or nothing to show
    std::vector<std::uint8_t> pixels_;
    kit::PaletteData palette_{};
    bool pointer_ = false;
    kit::MouseCursor cursor_{};
    int pointer_x_ = 0;
    int pointer_y_ = 0;
};

// True when a GL renderer's name (GL_RENDERER) is one that draws on the processor, as
// Mesa's llvmpipe does on a virtual display or a machine without a graphics driver.
bool software_rasterizer(std::string_view gl_renderer);

}  // namespace vx::window
