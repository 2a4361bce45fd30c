// The full-screen renderer: one picture in four interlaced passes at the resolution,
// palette and formula named by the image parameters, then the wait on the picture and
// the store of it. Three callers use it: a render from the menu, an animation frame
// (SHOWANIM) and the redisplay or saving of the stored picture (SWITCHSCR, SAVE).
#pragma once

#include <utility>

#include "kit/kit.h"

namespace vx::engine {

class WorkerPool;

struct RendererState {
    int SWITCHSCR = 0;        // 1: show the stored picture instead of computing one
    int SAVE = 0;             // 1: write the picture with SAVEPIC and return after one turn of the wait
    int SHOWANIM = 0;         // 1 during an animation run: the frame number is shown
    unsigned short STEP = 0;  // the frame being computed
    signed char ENDANIM = 0;  // every key the passes read; 27 stops an animation run
    kit::timeb W{};           // when the last pass ended or was stopped
    kit::PaletteData PALE{};  // the palette of the picture on the screen
    FixedText<19> FRAMESSTRING{};
};
inline constinit RendererState renderer_state{};
inline constinit int& SWITCHSCR = renderer_state.SWITCHSCR;
inline constinit int& SAVE = renderer_state.SAVE;
inline constinit int& SHOWANIM = renderer_state.SHOWANIM;
inline constinit unsigned short& STEP = renderer_state.STEP;
inline constinit signed char& ENDANIM = renderer_state.ENDANIM;
inline constinit kit::timeb& W = renderer_state.W;
inline constinit kit::PaletteData& PALE = renderer_state.PALE;
inline constinit FixedText<19>& FRAMESSTRING = renderer_state.FRAMESSTRING;

void START_FRACTAL();

// How the passes compute their pixels: through the fast kernels on every core (the
// program's way), or one pixel at a time through the reference formulas.
enum class PixelPath { fast, reference };
void use_pixel_path(PixelPath path);
PixelPath pixel_path_in_use();

// The screen a picture at RESO is drawn on: the size of the mode RESO names (compared
// over 8 characters, as the mode set compares it), or the present screen's when it
// names none.
std::pair<int, int> resolution_screen_size();

// Starts computing, off the screen, a picture that a coming START_FRACTAL will draw with
// the image parameters as they stand (at RESO), so that the work overlaps what the
// caller does first (an animation draws and writes its last frame meanwhile). Up to
// pictures_ahead (row_handoff.h) are prepared, in the order they will be drawn;
// START_FRACTAL takes the next one up when nothing changed. It never reads a key or
// touches the screen. `pool`: the workers that compute it (the shared pool unless given).
void prepare_next_picture(WorkerPool* pool = nullptr);
// Abandons the pictures prepared above that will not be drawn.
void drop_prepared_picture();

}  // namespace vx::engine
