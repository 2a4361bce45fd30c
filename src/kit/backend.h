// The device under the kit: what differs between showing the program in a window and
// running it headless. The kit keeps the framebuffer, palette, pointer and keyboard
// itself; a backend only shows frames, reports the user's input, keeps the clock and
// makes the speaker's tone. The host chooses one; the headless one is in force until then.
#pragma once

#include <cstdint>
#include <memory>

#include "kit/types.h"

namespace vx::kit {

// One picture as the user should see it.
struct Frame {
    const std::uint8_t* pixels = nullptr;  // width * height bytes, rows packed
    int width = 0;
    int height = 0;
    const PaletteData* palette = nullptr;  // components 0..63
    bool blanked = false;                  // display switched off: show black
    const MouseCursor* pointer = nullptr;  // drawn over the picture when non-null
    int pointer_x = 0;                     // pointer hot spot, pixels of the mode
    int pointer_y = 0;
};

// Where a backend delivers what the user did.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void key(int code) = 0;                       // a DOS character code 0..255
    virtual void pointer(int x, int y, int buttons) = 0;  // pixels of the mode; bit 0 left, bit 1 right
    virtual void close() = 0;                             // the window's close button
};

class Backend {
public:
    virtual ~Backend() = default;

    // False when this backend can show nothing (no display could be opened).
    virtual bool display_available() = 0;
    // Shows a graphics mode of width * height; width 0 means the text mode (no window).
    // False when the mode cannot be shown.
    virtual bool set_mode(int width, int height) = 0;
    // Shows `frame`; the framebuffer is not changed.
    virtual void present(const Frame& frame) = 0;
    // Hands pending system events to `sink`; never blocks.
    virtual void pump(InputSink& sink) = 0;
    // True when a person watches and listens in real time (a window); false headless,
    // where only an input script can answer.
    virtual bool real_time() const = 0;
    // Display refresh rate in Hz, for pacing presents.
    virtual int refresh_rate() const = 0;

    // The program's clock in microseconds, never going back: the real clock in a window,
    // a virtual one headless that moves only when the program sleeps.
    virtual std::int64_t now() = 0;
    // Lets `microseconds` pass on that clock (headless: at once).
    virtual void sleep(std::int64_t microseconds) = 0;
    // Rests until the user does something or `microseconds` have passed, whichever comes
    // first; what the user did is handed over by the next pump. Without input of its own
    // a backend just lets the time pass.
    virtual void wait_input(std::int64_t microseconds) { sleep(microseconds); }

    // The speaker from time `at` (the clock above) on: a square wave at `hertz`, or
    // silence for 0. Changes come in time order; `at` may lie a little ahead of now.
    virtual void tone(unsigned hertz, std::int64_t at) = 0;
};

// No display and no sound device, on a virtual clock.
std::unique_ptr<Backend> make_headless_backend();

// The backend in force.
Backend& backend();
void use_backend(std::unique_ptr<Backend> chosen);

// Hands what the user did to the program, whenever the kit waits (a refresh, a fade, a
// pause): `pump` is the host's input layer, where the input script and the stop signals
// have their say; without one the backend's events go straight into the kit's keyboard
// and pointer.
void set_event_pump(void (*pump)());
void pump_events();

}  // namespace vx::kit
