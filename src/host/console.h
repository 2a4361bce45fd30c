// The text screen: the program prints with printf; this clears it.
#pragma once

namespace vx::host {

// Clears the terminal, when standard output is one.
void clrscr();

}  // namespace vx::host
