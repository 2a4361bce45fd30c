// The screen store: whole screens kept in memory under handles, as extended memory
// held them.
#pragma once

namespace vx::platform {

int XMSSCREENGET();           // stores the screen of the current mode; its handle, 0 when none is free
int XMSSCREENPUT(int handle); // puts a stored screen back into a mode of the same size; 1 when done
int XMSFREE(int handle);      // releases a handle; 0 does nothing; 1 when one was released

int free_screen_handles();

}  // namespace vx::platform
