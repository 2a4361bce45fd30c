// The program in an SDL2 window: the framebuffer shown through the palette and
// scaled to fit, the pointer drawn over it, keys and pointer from the window, and the
// speaker's tone from the sound device.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/window_mapping.h"

namespace vx::platform {
namespace {

constexpr const char* window_title = "Vorbelix 3.0b";
constexpr int fallback_refresh_rate = 60;
// A speaker beep from a PC was never loud; about 6% of full scale does not startle.
constexpr int tone_amplitude = 32767 * 6 / 100;

// Shared with the audio thread; only `hertz` is written from outside it.
struct ToneGenerator {
    std::atomic<unsigned> hertz{0};
    int sample_rate = 0;
    std::uint32_t phase = 0;  // one period is 2^32

    static void fill(void* self, Uint8* stream, int length) {
        static_cast<ToneGenerator*>(self)->generate(reinterpret_cast<std::int16_t*>(stream),
                                                     length / static_cast<int>(sizeof(std::int16_t)));
    }

    void generate(std::int16_t* samples, int count) {
        const unsigned wanted = hertz.load(std::memory_order_relaxed);
        // Tones the sample rate cannot carry are left out rather than aliased.
        if (wanted == 0 || sample_rate <= 0 || wanted >= static_cast<unsigned>(sample_rate) / 2) {
            for (int i = 0; i < count; ++i) samples[i] = 0;
            return;
        }
        const auto step =
            static_cast<std::uint32_t>((std::uint64_t{wanted} << 32) / static_cast<unsigned>(sample_rate));
        for (int i = 0; i < count; ++i) {
            samples[i] = static_cast<std::int16_t>((phase & 0x80000000u) != 0 ? -tone_amplitude : tone_amplitude);
            phase += step;
        }
    }
};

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
    std::int64_t now() override;
    void sleep(std::int64_t microseconds) override;
    void tone(unsigned hertz, std::int64_t at) override;

private:
    static bool shows_anything();
    bool make_window(PixelSize size);
    void fit_window_to_mode();
    bool full_screen() const;
    void draw_black();
    void window_event(const SDL_WindowEvent& event, InputSink& sink, bool& closed);
    void key_down(const SDL_KeyboardEvent& event, InputSink& sink);
    void report_pointer(int x, int y, InputSink& sink);

    enum class Video { untried, ready, failed };
    Video video_ = Video::untried;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    PixelSize mode_{};             // 0x0 in the text mode
    PixelSize texture_size_{};
    PixelSize own_window_size_{};  // the size we last gave the window
    bool user_resized_ = false;
    int buttons_ = 0;
    std::vector<std::uint32_t> screen_;

    enum class Audio { untried, open, failed };
    Audio audio_ = Audio::untried;
    SDL_AudioDeviceID audio_device_ = 0;
    ToneGenerator tone_generator_;
};

WindowBackend::~WindowBackend() {
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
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
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    own_window_size_ = size;
    SDL_StartTextInput();
    return true;
}

bool WindowBackend::full_screen() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// A window the user left alone follows the mode; one sized by hand or full screen
// keeps its size and the picture is rescaled into it.
void WindowBackend::fit_window_to_mode() {
    if (user_resized_ || full_screen()) return;
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    PixelRect room{};
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        room = {usable.x, usable.y, usable.w, usable.h};
    }
    const PixelSize size = natural_window_size(mode_, {room.width, room.height});
    own_window_size_ = size;
    PixelRect now{};
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    SDL_GetWindowSize(window_, &now.width, &now.height);
    if (now.width == size.width && now.height == size.height) return;
    const PixelRect place = resized_window_place(now, size, room);
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, place.x, place.y);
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
    const PixelSize room{};  // the window's desktop is known only once it exists
    if (new_window && !make_window(natural_window_size(mode, room))) return false;

    if (texture_ == nullptr || texture_size_ != mode) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_size_ = {};
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // sharp pixels, as on the monitor
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (texture_ == nullptr) return false;
        texture_size_ = mode;
    }
    mode_ = mode;
    screen_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    fit_window_to_mode();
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
    if (video_ != Video::ready || texture_ == nullptr || mode_.width == 0) return;
    if (frame.width != mode_.width || frame.height != mode_.height) return;
    frame_to_argb(frame, screen_.data());
    SDL_UpdateTexture(texture_, nullptr, screen_.data(), mode_.width * static_cast<int>(sizeof(std::uint32_t)));

    // Fitted afresh every time, so a resized window is right at the next frame.
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const PixelRect shown = fit_rect({width, height}, mode_);
    const SDL_Rect target{shown.x, shown.y, shown.width, shown.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void WindowBackend::report_pointer(int x, int y, InputSink& sink) {
    if (window_ == nullptr || mode_.width == 0) return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const D2Point at = window_to_mode(x, y, fit_rect({width, height}, mode_), mode_);
    sink.pointer(at.x, at.y, buttons_);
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
        break;
    default: break;
    }
}

void WindowBackend::key_down(const SDL_KeyboardEvent& event, InputSink& sink) {
    const KeyAction action = key_action(key_press_from(event.keysym));
    if (action.toggle_full_screen) {
        if (event.repeat != 0) return;
        const bool leaving = full_screen();
        SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Modes set while full screen did not resize the window: catch up.
        if (leaving && mode_.width != 0) fit_window_to_mode();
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
            if (bit == 0) break;
            if (event.type == SDL_MOUSEBUTTONDOWN) buttons_ |= bit;
            else buttons_ &= ~bit;
            report_pointer(event.button.x, event.button.y, sink);
            break;
        }
        default: break;
        }
    }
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

std::int64_t WindowBackend::now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void WindowBackend::sleep(std::int64_t microseconds) {
    if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void WindowBackend::tone(unsigned hertz, std::int64_t) {
    tone_generator_.hertz.store(hertz, std::memory_order_relaxed);
    if (hertz == 0 || audio_ != Audio::untried || !display_available()) return;
    // Opened once, on the first tone; a machine without sound carries on silently.
    audio_ = Audio::failed;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;  // about 10 ms, so a beep starts and stops when asked
    wanted.callback = &ToneGenerator::fill;
    wanted.userdata = &tone_generator_;
    SDL_AudioSpec got{};
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_device_ == 0) return;
    tone_generator_.sample_rate = got.freq;
    audio_ = Audio::open;
    SDL_PauseAudioDevice(audio_device_, 0);
}

}  // namespace

std::unique_ptr<Backend> make_window_backend() { return std::make_unique<WindowBackend>(); }

}  // namespace vx::platform
