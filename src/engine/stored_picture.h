// The last picture shown, kept with its resolution and palette, so that it can be shown
// again and saved without computing it again.
#pragma once

#include "kit/kit.h"

namespace vx::engine {

struct StoredPicture {
    int HANDLE = 0;  // the screen store's handle, 0 while nothing is stored
    FixedText<8> SAVERES{"640*480 "};
    kit::PaletteData TEMPPAL{};  // the palette when the picture was left, rotation included
    kit::ViewRecord view{};      // what the last picture was computed from, for its saved file
};
inline constinit StoredPicture stored_picture{};
inline constinit int& HANDLE = stored_picture.HANDLE;
inline constinit FixedText<8>& SAVERES = stored_picture.SAVERES;
inline constinit kit::PaletteData& TEMPPAL = stored_picture.TEMPPAL;

// The renderer's last step: keeps the screen (unless it was saving) and the palette.
void store_picture();
// Puts the stored screen back on a screen of the same size.
void show_stored_picture();

}  // namespace vx::engine
