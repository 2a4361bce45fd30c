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

// What the dots of the previews since the last reset cost as the full-screen renderer
// spends its time: the kernels' time of every thread spread over the pool's workers, in
// milliseconds. The renderer keeps every worker busy on many rows, while 4800 dots
// leave most of them idle behind the slowest ones, so the preview's own duration is no
// measure of the picture's.
double preview_work_ms();
void reset_preview_work();
void add_preview_work(double milliseconds);

}  // namespace vx::engine
