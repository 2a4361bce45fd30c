// The console keyboard: DOS character codes, read without echo.
#pragma once

namespace vx::platform {

int kbhit();  // nonzero when a key is waiting
int getch();  // the next key's code 0..255, waiting for one if need be

}  // namespace vx::platform
