/*
 * Stands between drawing and the backend: drawing writes into the shared display state and raises
 * its flags, and the picture goes out when a refresh or wait call finds frame_changed set.
 * Presenting is skipped in text mode and while presents are held, with the flag left up so the
 * frame can still be shown later. The waits run on the backend's clock and pump events on the way.
 * The activity flags for input polling are separate and are cleared when taken.
 */
#include "kit/display.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/clock.h"
#include "kit/keys.h"
#include "kit/pointer.h"
#include "kit/reset.h"
#include "kit/video.h"

namespace vx::kit {

namespace {

constexpr std::int64_t retrace_us = 1000000 / retrace_hz;

// Built on first use, so backend() has a headless backend to return even before the host chooses
// one.
std::unique_ptr<Backend>& backend_slot() {
    // Never destroyed before the exit handlers that still draw and fade have run.
    static auto* slot = new std::unique_ptr<Backend>(make_headless_backend());
    return *slot;
}

struct Pacing {
    std::int64_t last_present = 0;
    std::int64_t next_retrace = 0;
    bool presented = false;
};
Pacing pacing;

bool presents_held() { return display.presents_held_until != 0 && now_us() < display.presents_held_until; }

// Checks neither the mode nor a hold, so callers must do that first. The frame only points into
// the kit's own state and copies no pixels.
void present_now() {
    Frame frame;
    frame.pixels = display.pixels.data();
    frame.width = display.width;
    frame.height = display.height;
    frame.palette = &display.palette;
    frame.blanked = display.blanked;
    if (pointer_state.entered && pointer_state.shown) {
        frame.pointer = &pointer_state.cursor;
        frame.pointer_x = pointer_state.x;
        frame.pointer_y = pointer_state.y;
    }
    backend().present(frame);
    display.frame_changed = false;
    pacing.last_present = now_us();
    pacing.presented = true;
}

// Without the host's input layer: the backend's events straight into the kit.
class PlainInput final : public InputSink {
public:
    void key(int code) override { push_key(code); }
    void pointer(int x, int y, int buttons) override {
        place_pointer(x, y);
        set_buttons(buttons);
    }
    void close() override {}
};

void pump_plainly() {
    static PlainInput input;
    backend().pump(input);
}

void (*event_pump)() = pump_plainly;

// When the backend refuses the mode, returns 0 before touching any state, so the old screen stays
// valid.
int set_mode(int mode, int width, int height) {
    if (!backend().set_mode(width, height)) return 0;
    display.mode = mode;
    display.width = width;
    display.height = height;
    // The display stays switched off across a mode set: the title picture hands the menu
    // a blank 800*600 screen that the menu switches on when it is drawn.
    display.pixels.fill(0);
    display.palette = default_palette();
    MAXX = width - 1;
    MAXY = height - 1;
    place_pointer(pointer_state.x, pointer_state.y);
    note_drawn();
    note_palette_changed();
    return 1;
}

}  // namespace

void set_event_pump(void (*pump)()) { event_pump = pump != nullptr ? pump : pump_plainly; }
void pump_events() { event_pump(); }

int screen_width() { return display.width; }
int screen_height() { return display.height; }
const std::uint8_t* screen_pixels() { return display.pixels.data(); }
const PaletteData& screen_palette() { return display.palette; }

void put_screen_pixels(int x, int y, int step, const std::uint8_t* values, int count) {
    if (y < 0 || y >= display.height || count <= 0 || step < 1) return;
    if (x < 0) {
        // Skips the values left of the screen while keeping the step's phase: x = -3 with step 2
        // skips 2 values and starts at x = 1.
        const int skip = (-x + step - 1) / step;
        values += skip;
        count -= skip;
        x += skip * step;
    }
    if (x >= display.width) return;
    // Counts the steps that fit in the row: width 320, x = 317 and step 2 leave room for 2 pixels,
    // at 317 and 319. The count may already be negative after the left clip.
    count = std::min(count, (display.width - 1 - x) / step + 1);
    if (count <= 0) return;
    std::uint8_t* to = display.pixels.data() + static_cast<std::ptrdiff_t>(y) * display.width + x;
    note_drawn();
    if (step == 1) {
        std::memcpy(to, values, static_cast<std::size_t>(count));
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    if (step == 2) {
        // Every other byte: the pixels of one pass, those of the other pass between them kept.
        const __m128i others = _mm_set1_epi16(static_cast<short>(0xFF00));
        // Each round writes 16 bytes, one more than its 8 pixels span, so it must end within the 2
        // * count - 1 bytes of this run. With count 8 the plain loop does everything; with count 9
        // one round runs and the loop writes the last pixel.
        for (; i + 8 <= count && 2 * i + 16 <= 2 * count - 1; i += 8) {
            const __m128i mine =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + i)), _mm_setzero_si128());
            const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + 2 * i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i), _mm_or_si128(mine, _mm_and_si128(others, there)));
        }
    }
#endif
    for (; i < count; ++i) to[static_cast<std::ptrdiff_t>(i) * step] = values[i];
}

void put_screen(const std::uint8_t* pixels) {
    std::memcpy(display.pixels.data(), pixels,
                static_cast<std::size_t>(display.width) * static_cast<std::size_t>(display.height));
    note_drawn();
}

void mark_drawn() { note_drawn(); }
// Counts as activity for the input poll without asking for a new present.
void mark_busy() { display.pixels_drawn = true; }
void mark_palette_changed() { note_palette_changed(); }

// Taking the flags clears them, but frame_changed stays, so polling never loses a frame still to
// be shown.
ScreenActivity take_screen_activity() {
    const ScreenActivity activity{display.pixels_drawn, display.palette_changed};
    display.pixels_drawn = false;
    display.palette_changed = false;
    return activity;
}

std::int64_t presents_held_until() { return display.presents_held_until; }

void reset_kit() {
    use_backend(make_headless_backend());
    set_event_pump(nullptr);
    display.width = 0;
    display.height = 0;
    display.mode = TEXT_MODE;
    display.pixels.fill(0);
    display.palette = PaletteData{};
    display.blanked = false;
    display.frame_changed = false;
    display.pixels_drawn = false;
    display.palette_changed = false;
    display.presents_held_until = 0;
    kit_state = KitState{};
    pointer_state = PointerState{};
    reset_clock();
    reset_keys();
    reset_screen_store();
}

Backend& backend() { return *backend_slot(); }

// Destroys the previous backend, so references from backend() must not be kept across this call.
// Pacing restarts because its times belong to the old clock; a new clock starting lower would
// otherwise hold frames back.
void use_backend(std::unique_ptr<Backend> chosen) {
    backend_slot() = std::move(chosen);
    pacing = Pacing{};
}

// Without `waiting`, presents are limited to the refresh rate: at 70 Hz, one per 14285
// microseconds. A frame that comes too early stays marked and goes out on a later call.
void refresh_display(bool waiting) {
    if (display.mode == TEXT_MODE || !display.frame_changed || presents_held()) return;
    const std::int64_t frame_time = 1000000 / std::max(1, backend().refresh_rate());
    if (waiting || !pacing.presented || now_us() - pacing.last_present >= frame_time) present_now();
}

void wait_refresh() {
    const std::int64_t now = now_us();
    // More than one retrace behind, the schedule restarts from now instead of rushing through the
    // missed ones. A smaller delay is made up by a shorter sleep, and sleep_us ignores a negative
    // one.
    if (pacing.next_retrace < now - retrace_us) pacing.next_retrace = now;
    pacing.next_retrace += retrace_us;
    if (display.mode != TEXT_MODE && display.frame_changed && !presents_held()) present_now();
    pump_events();
    sleep_us(pacing.next_retrace - now_us());
}

// At least 1, because a sum of 0 on a clock still at 0 would mean no hold.
void hold_presents(std::int64_t us) { display.presents_held_until = now_us() + std::max<std::int64_t>(us, 1); }
void release_presents() { display.presents_held_until = 0; }

// Shows and pumps before testing the time, so input is also handled once after the last slice. On
// a virtual clock, 25 ms passes as slices of 10000, 10000 and 5000 microseconds.
void sleep_responsive(int ms) {
    if (ms <= 0) return;
    const std::int64_t until = now_us() + std::int64_t{ms} * 1000;
    while (true) {
        refresh_display(true);
        pump_events();
        const std::int64_t left = until - now_us();
        if (left <= 0) break;
        // In slices, so the window answers while the program pauses.
        sleep_us(std::min<std::int64_t>(10000, left));
    }
}

// Pumps first, so anything the input changes can be shown by the same call.
void keep_window_alive() {
    pump_events();
    refresh_display(true);
}

int RES320() { return set_mode(0x13, 320, 200); }
int RES640() { return set_mode(0x101, 640, 480); }
int RES800() { return set_mode(0x103, 800, 600); }
int RES1024() { return set_mode(0x105, 1024, 768); }

int VIDEOMODEGET() { return display.mode; }

void VIDEOMODESET(int mode) {
    switch (mode) {
        case 0x13: RES320(); break;
        case 0x101: RES640(); break;
        case 0x103: RES800(); break;
        case 0x105: RES1024(); break;
        default:
            // Any other mode is the text screen: the window goes away, output goes to the terminal.
            backend().set_mode(0, 0);
            display.mode = TEXT_MODE;
            break;
    }
}

// Leaves pixels and palette as they are, so VIDEOON brings the picture back; the palette flag
// makes the next refresh show the change.
void VIDEOOFF() {
    display.blanked = true;
    note_palette_changed();
}

void VIDEOON() {
    display.blanked = false;
    note_palette_changed();
}

void PAGEACTIVE(int) {
    // One page: every page number draws on the screen that is shown.
}

void FILLPAGE(int colour) {
    std::fill_n(display.pixels.begin(), display.width * display.height, static_cast<std::uint8_t>(colour));
    note_drawn();
}

void SDELAY(int count) {
    for (int i = 0; i < count; ++i) wait_refresh();
}

}  // namespace vx::kit
