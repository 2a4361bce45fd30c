// The console keyboard: DOS character codes, read without echo.
#pragma once

namespace vx::host {

int kbhit();  // nonzero when a key is waiting
int getch();  // the next key's code 0..255, waiting for one if need be
// One input poll: true when Escape is among the keys waiting, which reads it and the keys
// before it; other keys stay waiting.
bool take_escape();

}  // namespace vx::host
