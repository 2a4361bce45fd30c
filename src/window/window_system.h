// What SDL does not say about the window system: asked of X11 directly (kept apart,
// since the X11 headers define names such as KeyPress and None as macros).
#pragma once

#include <optional>
#include <string>

struct SDL_Window;

namespace vx::window {

struct WindowPoint {
    int x = 0;
    int y = 0;
};

// Where the host's pointer is now, in pixels of `window` (outside it too); nothing when
// the window system cannot say (not X11, or the pointer on another screen). SDL itself
// knows only where the pointer was at its last event, which is stale once the window
// has moved or changed size under a pointer that stood still.
std::optional<WindowPoint> host_pointer_in(SDL_Window* window);

// What the window manager of `window`'s screen does: whether one runs at all (without
// one, nobody hands a window the keyboard) and whether it makes a window fill the screen
// when asked (SDL asks it, and without one nothing happens). Where the window system
// cannot say, both are taken as true.
struct WindowManager {
    bool running = true;
    bool fills_screen = true;
};
WindowManager window_manager(SDL_Window* window);

// The name of the GL that draws for the current GL context (GL_RENDERER), empty without one.
std::string current_gl_renderer();

}  // namespace vx::window
