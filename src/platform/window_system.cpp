/*
 * Asks the X server where the pointer is relative to an SDL window; builds without X11, and
 * windows of another video system, get no answer.
 */
#include "platform/window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(VORBELIX_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace vx::platform {

std::optional<WindowPoint> host_pointer_in(SDL_Window* window) {
#if defined(VORBELIX_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    if (window == nullptr) return std::nullopt;
    SDL_SysWMinfo info;
    // SDL fills info only when told the version the caller was compiled against.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    WindowPoint at;
    unsigned int buttons = 0;
    // False means the pointer is on another screen than the window.
    if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &root_x, &root_y, &at.x, &at.y,
                      &buttons) == False) {
        return std::nullopt;
    }
    return at;
#else
    (void)window;
    return std::nullopt;
#endif
}

}  // namespace vx::platform
