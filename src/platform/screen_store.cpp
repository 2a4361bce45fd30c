#include "platform/screen_store.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/display.h"
#include "platform/reset.h"

namespace vx::platform {

namespace {

constexpr int handle_count = 32;

struct StoredScreen {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t[]> pixels;  // none while the handle is free
    std::size_t capacity = 0;
};

std::array<StoredScreen, handle_count + 1>& store() {
    // Handle 0 is never used. Never destroyed: the exit handler still releases its screen.
    static auto* screens = new std::array<StoredScreen, handle_count + 1>();
    return *screens;
}

// The memory of the last screen released, for the next one: a picture stored after
// every frame of an animation then costs a copy and no allocation.
StoredScreen& spare() {
    static auto* screen = new StoredScreen();
    return *screen;
}

bool valid(int handle) { return handle >= 1 && handle <= handle_count && store()[handle].pixels != nullptr; }

}  // namespace

int XMSSCREENGET() {
    if (display.width == 0) return 0;
    const auto size = static_cast<std::size_t>(display.width) * static_cast<std::size_t>(display.height);
    for (int handle = 1; handle <= handle_count; ++handle) {
        StoredScreen& screen = store()[handle];
        if (screen.pixels != nullptr) continue;
        if (spare().capacity >= size) {
            screen.pixels = std::move(spare().pixels);
            screen.capacity = spare().capacity;
            spare().capacity = 0;
        } else {
            // No memory for it is what a full extended memory was: nothing is stored.
            screen.pixels.reset(new (std::nothrow) std::uint8_t[size]);
            if (screen.pixels == nullptr) return 0;
            screen.capacity = size;
        }
        screen.width = display.width;
        screen.height = display.height;
        std::copy_n(display.pixels.begin(), size, screen.pixels.get());
        return handle;
    }
    return 0;
}

int XMSSCREENPUT(int handle) {
    if (!valid(handle)) return 0;
    const StoredScreen& screen = store()[handle];
    if (screen.width != display.width || screen.height != display.height) return 0;
    std::copy_n(screen.pixels.get(), static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height),
                display.pixels.begin());
    mark_drawn();
    return 1;
}

int XMSFREE(int handle) {
    if (!valid(handle)) return 0;
    StoredScreen& screen = store()[handle];
    if (screen.capacity > spare().capacity) {
        spare().pixels = std::move(screen.pixels);
        spare().capacity = screen.capacity;
    }
    screen = StoredScreen{};
    return 1;
}

void reset_screen_store() {
    for (StoredScreen& screen : store()) screen = StoredScreen{};
}

int free_screen_handles() {
    return static_cast<int>(std::count_if(store().begin() + 1, store().end(),
                                          [](const StoredScreen& s) { return s.pixels == nullptr; }));
}

}  // namespace vx::platform
