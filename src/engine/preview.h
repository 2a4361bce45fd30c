// The preview: 80 by 60 dots of the current picture in the 160 by 120 box at (247, 1)
// of the menu screen, each marked white while it is computed.
#pragma once

namespace vx::engine {

// Box of the preview on the menu screen.
inline constexpr int PREVIEW_LEFT = 247;
inline constexpr int PREVIEW_TOP = 1;
inline constexpr int PREVIEW_WIDTH = 160;
inline constexpr int PREVIEW_HEIGHT = 120;

// Escape stops it after the current row, with message 2.
void DOFRACTAL2();

}  // namespace vx::engine
