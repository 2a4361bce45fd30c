// PCX pictures named by DOS names, read onto and written from the screen.
#pragma once

#include <string>

#include "kit/kit.h"

namespace vx::host {

// 1 when `name` is a 256-colour PCX picture that can be read; then its width, height,
// number of colours and palette (components 0..255, as the file holds them).
int PCXGETINFO(const char* name, int& xsize, int& ysize, int& numcol, kit::PaletteData& palette);
// Draws the picture with its top-left corner at (x, y), clipped to the screen; 1 when drawn.
int PCXPUT(int mode, int x, int y, const char* name);
// Writes the screen rectangle (x1, y1)-(x2, y2) with the display palette; 1 when the
// whole file was written. A failure leaves any earlier file of that name untouched.
int PCXMAKE(int x1, int y1, int x2, int y2, const char* name);
// PCXMAKE with the view the picture was computed from in the header.
int pcx_make_with_view(int x1, int y1, int x2, int y2, const char* name, const kit::ViewRecord& view);
// The host path a picture named `name` is written to; empty when the name names no file
// (no name before its first dot, as DOS wants, or no folder for it).
std::string picture_host_path(const char* name);

}  // namespace vx::host
