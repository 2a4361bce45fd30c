// The program in an SDL2 window: the framebuffer shown through the palette and
// scaled to fit, the pointer drawn over it, keys and pointer from the window, the
// program's clock from the steady clock, and the speaker's tone from the sound device.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kit/kit.h"
#include "window/window.h"
#include "window/window_mapping.h"
#include "window/window_sound.h"
#include "window/window_system.h"

namespace vx::window {

using namespace vx::kit;

namespace {

constexpr const char* window_title = "Vorbelix 3.0b";
constexpr int fallback_refresh_rate = 60;
constexpr std::int64_t counts_interval_us = 100000;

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
        if (us <= 0) return;
        ++counts_.rests;
        std::this_thread::sleep_for(std::chrono::microseconds(us));
    }
    void wait_input(std::int64_t us) override;
    void tone(unsigned hertz, std::int64_t at_us) override;

private:
    static bool shows_anything();
    bool make_window(PixelSize size);
    bool make_renderer();
    SDL_Texture* make_texture(int access, PixelSize size, SDL_ScaleMode scale);
    bool make_picture_texture();
    void fit_window_to_mode(const PixelRect& from);
    PixelRect window_rect() const;
    bool full_screen() const;
    void toggle_full_screen();
    void draw_black();
    void draw_picture();
    void draw_bars(PixelSize window, const PixelRect& shown);
    bool draw_sharp(const ScalePlan& plan);
    bool draw_reduced(const ScalePlan& plan);
    void window_event(const SDL_WindowEvent& event, InputSink& sink, bool& closed);
    void key_down(const SDL_KeyboardEvent& event, InputSink& sink);
    void report_pointer(int x, int y, InputSink& sink);
    void follow_host_pointer(InputSink& sink);
    void write_counts();

    enum class Video { untried, ready, failed };
    Video video_ = Video::untried;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;    // the last frame, one texel per mode pixel
    SDL_Texture* prescaled_ = nullptr;  // the sharp step's whole multiples
    SDL_Texture* reduced_ = nullptr;    // the picture made smaller on the processor
    PixelSize mode_{};                  // 0x0 in the text mode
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
    std::vector<std::uint32_t> screen_;  // the last frame as shown, for repaints
    ShownFrame shown_;                   // and what it was made from
    std::vector<std::uint32_t> reduced_pixels_;
    Resampler reducer_;
    std::string renderer_name_;  // SDL's renderer that draws
    Uint32 texture_format_ = SDL_PIXELFORMAT_ARGB8888;
    std::string gl_renderer_;  // the GL it found first, if any

    // How often the window let the core rest and drew, for VORBELIX_WINDOW_COUNTS.
    struct Counts {
        long long rests = 0;   // sleeps and waits for input
        long long frames = 0;  // frames the kit presented
        long long drawn = 0;   // pictures put into the window (new frames and repaints)
    };
    Counts counts_;
    std::string counts_path_ = [] {
        const char* path = std::getenv("VORBELIX_WINDOW_COUNTS");
        return std::string(path != nullptr ? path : "");
    }();
    std::int64_t counts_written_ = -1;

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
        const auto set = [](const char* name) {
            const char* v = SDL_getenv(name);
            return v != nullptr && *v != '\0';
        };
        if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) return false;
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            if (shows_anything())
                video_ = Video::ready;
            else
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
    window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return false;
    if (!make_renderer()) {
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

// The kit paces its presents itself, so no vsync. A GL that draws on the processor
// (Mesa's llvmpipe: a virtual display, a machine without a graphics driver) spends several
// times what SDL's own software renderer does on the same picture, mostly on handing each
// draw to its threads, so that one draws there, straight into the window system's shared
// image; a renderer the user names in SDL_RENDER_DRIVER is kept.
bool WindowBackend::make_renderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ != nullptr) {
        gl_renderer_ = current_gl_renderer();
        if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && software_rasterizer(gl_renderer_)) {
            SDL_DestroyRenderer(renderer_);
            // Else SDL keeps the software renderer's image in a GL texture after all.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        }
    }
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name != nullptr) renderer_name_ = info.name;
    // frame_to_argb's pixels with the byte above red unused, where the renderer takes
    // them so: copied, never blended, and the software renderer's window image has that
    // form, so it copies them as they are.
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888) texture_format_ = SDL_PIXELFORMAT_RGB888;
    }
    return true;
}

SDL_Texture* WindowBackend::make_texture(int access, PixelSize size, SDL_ScaleMode scale) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, texture_format_, access, size.width, size.height);
    if (texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, scale);
    return texture;
}

// The texture that holds the frame, one texel per pixel of the mode.
bool WindowBackend::make_picture_texture() {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_size_ = {};
    picture_ = make_texture(SDL_TEXTUREACCESS_STREAMING, mode_, SDL_ScaleModeNearest);
    if (picture_ == nullptr) return false;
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
    shown_.forget();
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
    ++counts_.frames;
    // A frame that looks as the window shows it is not drawn again; one that changed some
    // rows (a picture coming row by row, a pointer moved) is converted and uploaded there only.
    const RowSpan rows = shown_.changed(frame);
    if (rows.empty()) return;
    frame_rows_to_argb(frame, rows, screen_.data());
    shown_.remember(frame, rows);
    const SDL_Rect band{0, rows.first, mode_.width, rows.end - rows.first};
    const std::size_t first = static_cast<std::size_t>(rows.first) * static_cast<std::size_t>(mode_.width);
    SDL_UpdateTexture(picture_, &band, screen_.data() + first, mode_.width * static_cast<int>(sizeof(std::uint32_t)));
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
    ++counts_.drawn;
    // The picture covers its place, so only the bars are cleared.
    draw_bars({width, height}, plan.shown);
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
        case ScaleKind::smooth_down:
            if (!draw_reduced(plan)) {
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
                SDL_RenderFillRect(renderer_, &target);
            }
            break;
    }
    SDL_RenderPresent(renderer_);
}

void WindowBackend::draw_bars(PixelSize window, const PixelRect& shown) {
    const int below = shown.y + shown.height;
    const int right = shown.x + shown.width;
    const SDL_Rect bars[] = {{0, 0, window.width, shown.y},
                             {0, below, window.width, window.height - below},
                             {0, shown.y, shown.x, shown.height},
                             {right, shown.y, window.width - right, shown.height}};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    }
}

// Whole multiples by nearest neighbour into a texture, then linear to the shown size.
bool WindowBackend::draw_sharp(const ScalePlan& plan) {
    if (plan.prescaled == mode_ || !SDL_RenderTargetSupported(renderer_)) return false;
    if (prescaled_ == nullptr || prescaled_size_ != plan.prescaled) {
        if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
        prescaled_size_ = {};
        prescaled_ = make_texture(SDL_TEXTUREACCESS_TARGET, plan.prescaled, SDL_ScaleModeLinear);
        if (prescaled_ == nullptr) return false;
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

bool WindowBackend::draw_reduced(const ScalePlan& plan) {
    const PixelSize size{plan.shown.width, plan.shown.height};
    if (reduced_ == nullptr || reduced_size_ != size) {
        if (reduced_ != nullptr) SDL_DestroyTexture(reduced_);
        reduced_size_ = {};
        reduced_ = make_texture(SDL_TEXTUREACCESS_STREAMING, size, SDL_ScaleModeNearest);
        if (reduced_ == nullptr) return false;
        reduced_size_ = size;
    }
    reduced_pixels_.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    reducer_.resample(screen_.data(), mode_, reduced_pixels_.data(), size);
    SDL_UpdateTexture(reduced_, nullptr, reduced_pixels_.data(), size.width * static_cast<int>(sizeof(std::uint32_t)));
    const SDL_Rect target{plan.shown.x, plan.shown.y, size.width, size.height};
    SDL_RenderCopy(renderer_, reduced_, nullptr, &target);
    return true;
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
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    buttons_ |= bit;
                else
                    buttons_ &= ~bit;
                report_pointer(event.button.x, event.button.y, sink);
                break;
            }
            default: break;
        }
    }
    if (pointer_moved_) follow_host_pointer(sink);
    if (repaint_) draw_picture();
    sound_.idle(now());
    write_counts();
}

void WindowBackend::wait_input(std::int64_t us) {
    if (us <= 0) return;
    if (video_ != Video::ready) {
        sleep(us);
        return;
    }
    ++counts_.rests;
    // Whole milliseconds, rounded up: a short rest is never none. The event stays queued
    // for the next pump.
    SDL_WaitEventTimeout(nullptr, static_cast<int>((us + 999) / 1000));
}

void WindowBackend::write_counts() {
    if (counts_path_.empty()) return;
    const std::int64_t at = now();
    if (counts_written_ >= 0 && at - counts_written_ < counts_interval_us) return;
    counts_written_ = at;
    // Written beside and renamed, so a reader never sees half of it.
    const std::string part = counts_path_ + ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    if (out == nullptr) return;
    std::fprintf(out, "clock_us %lld\nrests %lld\nframes %lld\ndrawn %lld\nrenderer %s\ngl %s\n",
                 static_cast<long long>(at), counts_.rests, counts_.frames, counts_.drawn, renderer_name_.c_str(),
                 gl_renderer_.c_str());
    if (std::fclose(out) == 0) std::rename(part.c_str(), counts_path_.c_str());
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

std::unique_ptr<kit::Backend> make_window_backend() { return std::make_unique<WindowBackend>(); }

void library_version(int& major, int& minor) {
    SDL_version version;
    SDL_GetVersion(&version);
    major = version.major;
    minor = version.minor;
}

}  // namespace vx::window
