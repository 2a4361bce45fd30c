// The window backend's arithmetic, kept apart from SDL so it can be tested on its
// own: where the picture goes in the window, which mode pixel the pointer is over,
// which DOS character code a key press gives, and the picture as the screen shows it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/types.h"

namespace vx::platform {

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

// The mode pixel under window pixel (x, y), clamped to the mode.
D2Point window_to_mode(int x, int y, const PixelRect& shown, PixelSize mode);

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

// Writes `frame` as the screen shows it into `out` (width * height pixels, 0xAARRGGBB):
// each pixel through the palette, all black when blanked, the pointer drawn over it
// (byte 255 transparent) and clipped to the picture.
void frame_to_argb(const Frame& frame, std::uint32_t* out);

}  // namespace vx::platform
