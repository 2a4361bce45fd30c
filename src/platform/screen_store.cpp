#include "platform/screen_store.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/reset.h"

namespace vx::platform {

namespace {

constexpr int handle_count = 32;

struct StoredScreen {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // empty while the handle is free
};

std::array<StoredScreen, handle_count + 1>& store() {
    // Handle 0 is never used. Never destroyed: the exit handler still releases its screen.
    static auto* screens = new std::array<StoredScreen, handle_count + 1>();
    return *screens;
}

bool valid(int handle) { return handle >= 1 && handle <= handle_count && !store()[handle].pixels.empty(); }

}  // namespace

int XMSSCREENGET() {
    if (display.width == 0) return 0;
    for (int handle = 1; handle <= handle_count; ++handle) {
        StoredScreen& screen = store()[handle];
        if (!screen.pixels.empty()) continue;
        screen.width = display.width;
        screen.height = display.height;
        screen.pixels.assign(display.pixels.begin(), display.pixels.begin() + display.width * display.height);
        return handle;
    }
    return 0;
}

int XMSSCREENPUT(int handle) {
    if (!valid(handle)) return 0;
    const StoredScreen& screen = store()[handle];
    if (screen.width != display.width || screen.height != display.height) return 0;
    std::copy(screen.pixels.begin(), screen.pixels.end(), display.pixels.begin());
    mark_drawn();
    return 1;
}

int XMSFREE(int handle) {
    if (!valid(handle)) return 0;
    store()[handle] = StoredScreen{};
    return 1;
}

void reset_screen_store() {
    for (StoredScreen& screen : store()) screen = StoredScreen{};
}

int free_screen_handles() {
    return static_cast<int>(std::count_if(store().begin() + 1, store().end(),
                                          [](const StoredScreen& s) { return s.pixels.empty(); }));
}

}  // namespace vx::platform
