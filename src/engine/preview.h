// The preview: 80 by 60 dots of the current picture in the 160 by 120 box at (247, 1)
// of the menu screen, each marked white while it is computed.
#pragma once

namespace vx::engine {

class Estimate;

// Box of the preview on the menu screen.
inline constexpr int PREVIEW_LEFT = 247;
inline constexpr int PREVIEW_TOP = 1;
inline constexpr int PREVIEW_WIDTH = 160;
inline constexpr int PREVIEW_HEIGHT = 120;

// Escape stops it after the current row, with message 2. With an estimate the dots are
// computed on its pool and it is handed what they cost: a whole preview leaves the pool
// computing pieces of the picture for it, until its end_probe.
void DOFRACTAL2(Estimate* estimate = nullptr);

}  // namespace vx::engine
