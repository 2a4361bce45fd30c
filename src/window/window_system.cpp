/*
 * Asks X11 and GL directly, using the handles SDL gives out. The X11 questions share one guard: a
 * build without X11, a null window or another video driver gets the default answer, an empty point
 * or a manager taken as able. The GL question needs only a current context.
 */
#include "window/window_system.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>

#include <vector>

#if defined(VORBELIX_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace vx::window {

std::optional<WindowPoint> host_pointer_in(SDL_Window* window) {
#if defined(VORBELIX_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    if (window == nullptr) return std::nullopt;
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the struct, so it has to be set
    // before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    WindowPoint at;
    unsigned int buttons = 0;
    // X11 wants a place for each of these results, though only the position within the window is
    // used. False means the pointer is on another screen, where that position has no meaning.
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

#if defined(VORBELIX_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The items of a property of `window` of 32-bit `type`, at most `most` of them.
std::vector<unsigned long> property_items(Display* display, Window window, const char* name, Atom type, long most) {
    std::vector<unsigned long> items;
    // True asks only for an atom that already exists. A name the server has never seen gives None,
    // and then no window can carry such a property.
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return items;
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so for these types `most` is a number of items.
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual_type, &format, &count, &left,
                           &data) == Success &&
        data != nullptr) {
        // Xlib hands over items of format 32 as an array of long, even where long has 64 bits,
        // hence the pointer type. A property of another type succeeds too, but without items.
        if (actual_type == type && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        // The buffer belongs to Xlib and is freed whether or not its type matched.
        XFree(data);
    }
    return items;
}

}  // namespace
#endif

WindowManager window_manager(SDL_Window* window) {
    WindowManager manager;
#if defined(VORBELIX_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    if (window == nullptr) return manager;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return manager;
    Display* display = info.info.x11.display;
    const Window root = DefaultRootWindow(display);
    // A window manager names a window of its own on the root window, and that window
    // names itself in turn; a name left behind by one that has gone does not.
    const auto check = property_items(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    const auto itself =
        check.empty() ? check : property_items(display, check.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    manager.running = !itself.empty() && itself.front() == check.front();
    // From here X11 can answer, so the default of true gives way to false until the atom turns up
    // in the list.
    manager.fills_screen = false;
    const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    // The list of supported atoms can outlive its manager on the root window, so it is read only
    // once a running one is confirmed.
    if (!manager.running || full_screen == None) return manager;
    for (const unsigned long atom : property_items(display, root, "_NET_SUPPORTED", XA_ATOM, 4096)) {
        if (atom == full_screen) manager.fills_screen = true;
    }
#else
    (void)window;
#endif
    return manager;
}

std::string current_gl_renderer() {
    if (SDL_GL_GetCurrentContext() == nullptr) return {};
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return {};
    const GLubyte* name = get_string(GL_RENDERER);
    // glGetString gives null on an error, and a std::string must not be built from null.
    return name != nullptr ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

}  // namespace vx::window
