// The screen store: whole screens kept in memory under handles, as extended memory
// held them.
#pragma once

#include <cstdint>
#include <memory>

namespace vx::kit {

int XMSSCREENGET();            // stores the screen of the current mode; its handle, 0 when none is free
int XMSSCREENPUT(int handle);  // puts a stored screen back into a mode of the same size; 1 when done
int XMSFREE(int handle);       // releases a handle; 0 does nothing; 1 when one was released

int free_screen_handles();

// A stored screen's pixels, shared with the store: they stay as they are for as long as
// they are held, also after the handle is released. Held and let go on the thread that
// stores screens. Empty for a handle that holds none.
struct SharedScreen {
    std::shared_ptr<const std::uint8_t[]> pixels;
    int width = 0;
    int height = 0;
};
SharedScreen share_stored_screen(int handle);

}  // namespace vx::kit
