// The program in an SDL2 window: the framebuffer shown through the palette and
// scaled to fit, the pointer drawn over it, keys and pointer from the window, the
// program's clock from the steady clock, and the speaker's tone from the sound device.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/window_mapping.h"
#include "platform/window_sound.h"
#include "platform/window_system.h"

namespace vx::platform {
namespace {

constexpr const char* window_title = "Vorbelix 3.0b";
constexpr int fallback_refresh_rate = 60;

KeyPress key_press_from(const SDL_Keysym& keysym) {
    KeyPress press;
    press.ctrl = (keysym.mod & KMOD_CTRL) != 0;
    press.alt = (keysym.mod & KMOD_ALT) != 0;
    switch (keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: press.key = KeyName::enter; break;
    case SDLK_ESCAPE: press.key = KeyName::escape; break;
    case SDLK_BACKSPACE: press.key = KeyName::backspace; break;
    case SDLK_TAB: press.key = KeyName::tab; break;
    default:
        // Letter keys report the layout's lower-case letter whatever the shift state.
        if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
            press.key = KeyName::letter;
            press.letter = static_cast<char>(keysym.sym);
        }
        break;
    }
    return press;
}

// The kit's pointer buttons: bit 0 left, bit 1 right; others are not reported.
int button_bit(Uint8 button) {
    if (button == SDL_BUTTON_LEFT) return 1;
    if (button == SDL_BUTTON_RIGHT) return 2;
    return 0;
}

class WindowBackend final : public Backend {
public:
    WindowBackend() = default;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;
    ~WindowBackend() override;

    bool display_available() override;
    bool set_mode(int width, int height) override;
    void present(const Frame& frame) override;
    void pump(InputSink& sink) override;
    bool real_time() const override { return true; }
    int refresh_rate() const override;
    std::int64_t now() override { return steady_micros_since(epoch_); }
    void sleep(std::int64_t us) override {
        if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
    }
    void tone(unsigned hertz, std::int64_t at_us) override;

private:
    static bool shows_anything();
    bool make_window(PixelSize size);
    bool make_picture_texture();
    void fit_window_to_mode(const PixelRect& from);
    PixelRect window_rect() const;
    bool full_screen() const;
    void toggle_full_screen();
    void draw_black();
    void draw_picture();
    bool draw_sharp(const ScalePlan& plan);
    void draw_reduced(const ScalePlan& plan);
    void window_event(const SDL_WindowEvent& event, InputSink& sink, bool& closed);
    void key_down(const SDL_KeyboardEvent& event, InputSink& sink);
    void report_pointer(int x, int y, InputSink& sink);
    void follow_host_pointer(InputSink& sink);

    enum class Video { untried, ready, failed };
    Video video_ = Video::untried;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;     // the last frame, one texel per mode pixel
    SDL_Texture* prescaled_ = nullptr;   // the sharp step's whole multiples
    SDL_Texture* reduced_ = nullptr;     // the picture made smaller on the processor
    PixelSize mode_{};                   // 0x0 in the text mode
    PixelSize picture_size_{};
    PixelSize prescaled_size_{};
    PixelSize reduced_size_{};
    PixelSize own_window_size_{};  // the size we last gave the window
    PixelRect windowed_{};         // where the window was before it went full screen
    PixelSize windowed_mode_{};    // and the mode it showed then
    bool user_resized_ = false;
    bool filled_by_hand_ = false;  // full screen without a window manager to do it
    bool repaint_ = false;         // the window system lost what the window showed
    bool pointer_moved_ = false;   // the window moved under the host's pointer
    int buttons_ = 0;
    std::vector<std::uint32_t> screen_;   // the last frame as shown, for repaints
    std::vector<std::uint32_t> reduced_pixels_;

    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    WindowSound sound_{epoch_};
};

WindowBackend::~WindowBackend() {
    sound_.close();
    for (SDL_Texture* texture : {picture_, prescaled_, reduced_}) {
        if (texture != nullptr) SDL_DestroyTexture(texture);
    }
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_ != Video::untried) SDL_Quit();
}

bool WindowBackend::display_available() {
    if (video_ == Video::untried) {
        video_ = Video::failed;
        // Without a display server to talk to there is nothing to try (and the libraries
        // would only complain on the terminal).
        const auto set = [](const char* name) { const char* v = SDL_getenv(name); return v != nullptr && *v != '\0'; };
        if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) return false;
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            if (shows_anything()) video_ = Video::ready;
            else SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    return video_ == Video::ready;
}

// Without a display SDL falls back to drivers that draw into memory only; a window
// nobody can see is no display, unless one of those was asked for by name.
bool WindowBackend::shows_anything() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string_view name = driver;
    if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked != nullptr && name == asked;
}

bool WindowBackend::make_window(PixelSize size) {
    window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return false;
    // The kit paces its presents itself, so no vsync.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    own_window_size_ = size;
    SDL_StartTextInput();
    // Opened with the window, so the first beep is not kept waiting for the device.
    sound_.open();
    return true;
}

// The texture that holds the frame, one texel per pixel of the mode.
bool WindowBackend::make_picture_texture() {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_size_ = {};
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, mode_.width,
                                 mode_.height);
    if (picture_ == nullptr) return false;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    picture_size_ = mode_;
    if (screen_.size() == static_cast<std::size_t>(mode_.width) * static_cast<std::size_t>(mode_.height)) {
        SDL_UpdateTexture(picture_, nullptr, screen_.data(), mode_.width * static_cast<int>(sizeof(std::uint32_t)));
    }
    return true;
}

PixelRect WindowBackend::window_rect() const {
    PixelRect rect{};
    SDL_GetWindowPosition(window_, &rect.x, &rect.y);
    SDL_GetWindowSize(window_, &rect.width, &rect.height);
    return rect;
}

bool WindowBackend::full_screen() const {
    if (window_ == nullptr) return false;
    return filled_by_hand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// A window the user left alone follows the mode, keeping the centre of `from`; one
// sized by hand or full screen keeps its size and the picture is rescaled into it.
void WindowBackend::fit_window_to_mode(const PixelRect& from) {
    if (user_resized_ || full_screen()) return;
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    PixelRect room{};
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        room = {usable.x, usable.y, usable.w, usable.h};
    }
    const PixelSize size = natural_window_size(mode_, {room.width, room.height});
    own_window_size_ = size;
    if (from.width == size.width && from.height == size.height) return;
    const PixelRect place = resized_window_place(from, size, room);
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, place.x, place.y);
    pointer_moved_ = true;
}

bool WindowBackend::set_mode(int width, int height) {
    if (!display_available()) return false;
    if (width == 0) {
        mode_ = {};
        if (window_ != nullptr) SDL_HideWindow(window_);
        return true;
    }
    if (width < 0 || height <= 0) return false;
    const PixelSize mode{width, height};
    const bool new_window = window_ == nullptr;
    // The mode it has again (every frame of an animation sets it): the window goes on
    // showing what it shows until the kit presents the cleared screen, so that frames
    // following each other faster than the refresh do not blink black between them.
    if (!new_window && mode == mode_ && picture_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) == 0)
        return true;
    const PixelSize room{};  // the window's desktop is known only once it exists
    if (new_window && !make_window(natural_window_size(mode, room))) return false;

    // Without the memory for the mode's pixels the mode is not set, as when the card refuses it.
    try {
        screen_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    } catch (const std::bad_alloc&) {
        mode_ = {};
        return false;
    }
    mode_ = mode;
    if ((picture_ == nullptr || picture_size_ != mode) && !make_picture_texture()) {
        mode_ = {};
        return false;
    }
    SDL_UpdateTexture(picture_, nullptr, screen_.data(), width * static_cast<int>(sizeof(std::uint32_t)));
    fit_window_to_mode(window_rect());
    if (new_window) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);

    const bool was_hidden = (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0;
    SDL_ShowWindow(window_);
    if (was_hidden) SDL_RaiseWindow(window_);
    SDL_ShowCursor(SDL_DISABLE);  // the kit draws its own pointer
    draw_black();
    return true;
}

void WindowBackend::draw_black() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

void WindowBackend::present(const Frame& frame) {
    if (video_ != Video::ready || picture_ == nullptr || mode_.width == 0) return;
    if (frame.width != mode_.width || frame.height != mode_.height) return;
    frame_to_argb(frame, screen_.data());
    SDL_UpdateTexture(picture_, nullptr, screen_.data(), mode_.width * static_cast<int>(sizeof(std::uint32_t)));
    draw_picture();
}

// Shows the last frame, fitted afresh to the window as it is now.
void WindowBackend::draw_picture() {
    repaint_ = false;
    if (video_ != Video::ready || picture_ == nullptr || mode_.width == 0) return;
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const ScalePlan plan = scale_plan({width, height}, mode_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{plan.shown.x, plan.shown.y, plan.shown.width, plan.shown.height};
    switch (plan.kind) {
    case ScaleKind::exact:
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer_, picture_, nullptr, &target);
        break;
    case ScaleKind::sharp:
        if (!draw_sharp(plan)) {
            SDL_SetTextureScaleMode(picture_, SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer_, picture_, nullptr, &target);
        }
        break;
    case ScaleKind::smooth_down: draw_reduced(plan); break;
    }
    SDL_RenderPresent(renderer_);
}

// Whole multiples by nearest neighbour into a texture, then linear to the shown size.
bool WindowBackend::draw_sharp(const ScalePlan& plan) {
    if (plan.prescaled == mode_ || !SDL_RenderTargetSupported(renderer_)) return false;
    if (prescaled_ == nullptr || prescaled_size_ != plan.prescaled) {
        if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
        prescaled_size_ = {};
        prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       plan.prescaled.width, plan.prescaled.height);
        if (prescaled_ == nullptr) return false;
        SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        prescaled_size_ = plan.prescaled;
    }
    if (SDL_SetRenderTarget(renderer_, prescaled_) != 0) return false;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    const SDL_Rect target{plan.shown.x, plan.shown.y, plan.shown.width, plan.shown.height};
    SDL_RenderCopy(renderer_, prescaled_, nullptr, &target);
    return true;
}

void WindowBackend::draw_reduced(const ScalePlan& plan) {
    const PixelSize size{plan.shown.width, plan.shown.height};
    if (reduced_ == nullptr || reduced_size_ != size) {
        if (reduced_ != nullptr) SDL_DestroyTexture(reduced_);
        reduced_size_ = {};
        reduced_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size.width,
                                     size.height);
        if (reduced_ == nullptr) return;
        SDL_SetTextureScaleMode(reduced_, SDL_ScaleModeNearest);
        reduced_size_ = size;
    }
    reduced_pixels_.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    resample_argb(screen_.data(), mode_, reduced_pixels_.data(), size);
    SDL_UpdateTexture(reduced_, nullptr, reduced_pixels_.data(), size.width * static_cast<int>(sizeof(std::uint32_t)));
    const SDL_Rect target{plan.shown.x, plan.shown.y, size.width, size.height};
    SDL_RenderCopy(renderer_, reduced_, nullptr, &target);
}

void WindowBackend::report_pointer(int x, int y, InputSink& sink) {
    if (window_ == nullptr || mode_.width == 0) return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const D2Point at = window_to_mode(x, y, fit_rect({width, height}, mode_), mode_);
    sink.pointer(at.x, at.y, buttons_);
}

// The window moved or changed size under a pointer that stood still: the kit's pointer
// goes where the host's pointer now is over the picture, so it is drawn there at once.
void WindowBackend::follow_host_pointer(InputSink& sink) {
    pointer_moved_ = false;
    if (window_ == nullptr || mode_.width == 0) return;
    const std::optional<WindowPoint> host = host_pointer_in(window_);
    if (!host) return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    // Elsewhere on the desktop it stays where the window last saw it.
    if (host->x < 0 || host->y < 0 || host->x >= width || host->y >= height) return;
    report_pointer(host->x, host->y, sink);
}

void WindowBackend::window_event(const SDL_WindowEvent& event, InputSink& sink, bool& closed) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        if (!closed) sink.close();
        closed = true;
        break;
    case SDL_WINDOWEVENT_RESIZED:
        // Our own resizes come back as events too; only a different size is the user's.
        if (!full_screen() && (event.data1 != own_window_size_.width || event.data2 != own_window_size_.height)) {
            user_resized_ = true;
        }
        repaint_ = true;
        pointer_moved_ = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MOVED:
        repaint_ = true;
        pointer_moved_ = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
        // Without a window manager nobody gives a window shown again the keyboard: it
        // takes it itself, as the only window the user works in.
        if (!window_manager(window_).running) SDL_SetWindowInputFocus(window_);
        repaint_ = true;
        break;
    // The window system keeps no copy of what the window showed: show it again.
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: repaint_ = true; break;
    default: break;
    }
}

void WindowBackend::toggle_full_screen() {
    if (!full_screen()) {
        windowed_ = window_rect();
        windowed_mode_ = mode_;
        if (window_manager(window_).fills_screen) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            // Nobody to ask: the window itself covers its display.
            SDL_Rect bounds{};
            const int display = SDL_GetWindowDisplayIndex(window_);
            if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
            filled_by_hand_ = true;
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
            SDL_RaiseWindow(window_);
        }
    } else {
        if (filled_by_hand_) {
            filled_by_hand_ = false;
            SDL_SetWindowBordered(window_, SDL_TRUE);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
        }
        // Back where it was; a mode set while full screen did not resize the window, so
        // a window that follows the mode catches up.
        if (mode_ == windowed_mode_ || user_resized_ || mode_.width == 0) {
            SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        } else {
            const PixelRect leaving = window_rect();
            fit_window_to_mode(windowed_.width > 0 ? windowed_ : leaving);
        }
    }
    repaint_ = true;
    pointer_moved_ = true;
}

void WindowBackend::key_down(const SDL_KeyboardEvent& event, InputSink& sink) {
    const KeyAction action = key_action(key_press_from(event.keysym));
    if (action.toggle_full_screen) {
        if (event.repeat == 0) toggle_full_screen();
        return;
    }
    if (action.code >= 0) sink.key(action.code);
}

void WindowBackend::pump(InputSink& sink) {
    if (video_ != Video::ready) return;
    bool closed = false;  // the close button sends both a window close and a quit
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            if (!closed) sink.close();
            closed = true;
            break;
        case SDL_WINDOWEVENT: window_event(event.window, sink, closed); break;
        case SDL_RENDER_TARGETS_RESET: repaint_ = true; break;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is gone; the frame is rebuilt from our own copy.
            for (SDL_Texture** texture : {&picture_, &prescaled_, &reduced_}) {
                if (*texture != nullptr) SDL_DestroyTexture(*texture);
                *texture = nullptr;
            }
            prescaled_size_ = {};
            reduced_size_ = {};
            if (mode_.width != 0) make_picture_texture();
            repaint_ = true;
            break;
        case SDL_TEXTINPUT:
            for (const int code : dos_codes_from_utf8(event.text.text)) sink.key(code);
            break;
        case SDL_KEYDOWN: key_down(event.key, sink); break;
        case SDL_MOUSEMOTION:
            buttons_ = ((event.motion.state & SDL_BUTTON_LMASK) != 0 ? button_bit(SDL_BUTTON_LEFT) : 0) |
                       ((event.motion.state & SDL_BUTTON_RMASK) != 0 ? button_bit(SDL_BUTTON_RIGHT) : 0);
            report_pointer(event.motion.x, event.motion.y, sink);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int bit = button_bit(event.button.button);
            if (event.type == SDL_MOUSEBUTTONDOWN) buttons_ |= bit;
            else buttons_ &= ~bit;
            report_pointer(event.button.x, event.button.y, sink);
            break;
        }
        default: break;
        }
    }
    if (pointer_moved_) follow_host_pointer(sink);
    if (repaint_) draw_picture();
    sound_.idle(now());
}

int WindowBackend::refresh_rate() const {
    if (video_ != Video::ready) return fallback_refresh_rate;
    const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return fallback_refresh_rate;
    }
    return mode.refresh_rate;
}

void WindowBackend::tone(unsigned hertz, std::int64_t at_us) {
    // A machine without sound carries on silently. Without a display the program ends
    // before anyone could hear it.
    if (display_available() && sound_.open()) sound_.tone(hertz, at_us);
}

}  // namespace

std::unique_ptr<Backend> make_window_backend() { return std::make_unique<WindowBackend>(); }

}  // namespace vx::platform
