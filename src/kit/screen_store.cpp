#include "kit/screen_store.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kit/display.h"
#include "kit/reset.h"

namespace vx::kit {

namespace {

constexpr int handle_count = 32;

struct StoredScreen {
    int width = 0;
    int height = 0;
    std::shared_ptr<std::uint8_t[]> pixels;  // none while the handle is free
    std::size_t capacity = 0;
};

std::array<StoredScreen, handle_count + 1>& store() {
    // Handle 0 is never used. Never destroyed: the exit handler still releases its screen.
    static auto* screens = new std::array<StoredScreen, handle_count + 1>();
    return *screens;
}

bool valid(int handle) { return handle >= 1 && handle <= handle_count && store()[handle].pixels != nullptr; }

// The memory of screens released, for the next ones: a picture stored after every frame
// of an animation then costs a copy and no allocation. A screen whose pixels are lent
// out when it is released waits among the lent ones until its borrowers have let go.
constexpr std::size_t most_spares = 8;

std::vector<StoredScreen>& spares() {
    static auto* screens = new std::vector<StoredScreen>();
    return *screens;
}

std::vector<StoredScreen>& lent() {
    static auto* screens = new std::vector<StoredScreen>();
    return *screens;
}

void keep_spare(StoredScreen&& screen) {
    if (spares().size() >= most_spares) return;  // its memory is freed
    try {
        spares().push_back(std::move(screen));
    } catch (const std::bad_alloc&) {
    }
}

void take_back_lent_screens() {
    auto& screens = lent();
    for (auto it = screens.begin(); it != screens.end();) {
        if (it->pixels.use_count() != 1) {
            ++it;
            continue;
        }
        keep_spare(std::move(*it));
        it = screens.erase(it);
    }
}

// Memory for `screen` of `size` pixels: a spare's, or else new; false when none can be had.
bool give_memory(StoredScreen& screen, std::size_t size) {
    auto& screens = spares();
    const auto fits =
        std::find_if(screens.begin(), screens.end(), [&](const StoredScreen& s) { return s.capacity >= size; });
    if (fits != screens.end()) {
        screen.pixels = std::move(fits->pixels);
        screen.capacity = fits->capacity;
        screens.erase(fits);
        return true;
    }
    screen.pixels.reset(new (std::nothrow) std::uint8_t[size]);
    if (screen.pixels == nullptr) return false;
    screen.capacity = size;
    return true;
}

}  // namespace

int XMSSCREENGET() {
    if (display.width == 0) return 0;
    const auto size = static_cast<std::size_t>(display.width) * static_cast<std::size_t>(display.height);
    take_back_lent_screens();
    for (int handle = 1; handle <= handle_count; ++handle) {
        StoredScreen& screen = store()[handle];
        if (screen.pixels != nullptr) continue;
        // No memory for it is what a full extended memory was: nothing is stored.
        if (!give_memory(screen, size)) return 0;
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
    note_drawn();
    return 1;
}

int XMSFREE(int handle) {
    if (!valid(handle)) return 0;
    StoredScreen& screen = store()[handle];
    if (screen.pixels.use_count() > 1) {
        try {
            lent().push_back(std::move(screen));
        } catch (const std::bad_alloc&) {
            // Its borrowers free it when they let go.
        }
    } else {
        keep_spare(std::move(screen));
    }
    screen = StoredScreen{};
    return 1;
}

SharedScreen share_stored_screen(int handle) {
    if (!valid(handle)) return {};
    const StoredScreen& screen = store()[handle];
    return {screen.pixels, screen.width, screen.height};
}

void reset_screen_store() {
    for (StoredScreen& screen : store()) screen = StoredScreen{};
    spares().clear();
    lent().clear();
}

int free_screen_handles() {
    return static_cast<int>(
        std::count_if(store().begin() + 1, store().end(), [](const StoredScreen& s) { return s.pixels == nullptr; }));
}

}  // namespace vx::kit
