// The graphics kit: video modes, drawing, text and palettes on one 256-colour
// framebuffer of up to 1024*768, shown by the backend in force.
#pragma once

#include "kit/types.h"

namespace vx::kit {

struct KitState {
    int MAXX = 0;  // largest x of the current mode
    int MAXY = 0;  // largest y of the current mode
};
inline constinit KitState kit_state{};
inline constinit int& MAXX = kit_state.MAXX;
inline constinit int& MAXY = kit_state.MAXY;

// Video mode numbers as VIDEOMODEGET reports them.
inline constexpr int TEXT_MODE = 3;

// Modes: each returns 1 when set, 0 on failure (then nothing changes).
// Setting a mode clears the screen to colour 0 and loads the default palette.
int RES320();
int RES640();
int RES800();
int RES1024();
int VIDEOMODEGET();
void VIDEOMODESET(int mode);

void VIDEOOFF();
void VIDEOON();
void PAGEACTIVE(int page);
void FILLPAGE(int colour);
void SDELAY(int count);  // waits `count` display refreshes

// Drawing: mode SET or XOR, everything clipped to the screen, corners included.
void DRWPOINT(int mode, int colour, int x, int y);
int GETPOINT(int x, int y);  // 0 outside the screen
void DRWLINE(int mode, int colour, int x1, int y1, int x2, int y2);
void DRWBOX(int mode, int colour, int x1, int y1, int x2, int y2);
void DRWFILLBOX(int mode, int colour, int x1, int y1, int x2, int y2);
void DRWSTRING(int mode, int colour, int background, const char* text, int x, int y);
void DRWCUBICBEZIER(int mode, int colour, D2Point p1, D2Point p2, D2Point p3, D2Point p4);

// Palettes, components 0..63.
void PALSET(const PaletteData& palette, int first, int last);
void PALGET(PaletteData& palette, int first, int last);
void PALROTATE(const PaletteData& palette, int first, int last, int shift);
void PALIOAUTO(const PaletteData& palette, int first, int last, int speed);

// Lets the window redraw and collect the user's keys and clicks while the program
// computes for a long time without drawing; not an input poll.
void keep_window_alive();

// The palette that RES320 ... RES1024 load: EGA colours, grey ramp, colour cube.
const PaletteData& default_palette();

}  // namespace vx::kit
