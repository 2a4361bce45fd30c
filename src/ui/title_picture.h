// The title picture, shown with a fade-in until the user clicks or presses a key.
#pragma once

#include "kit/kit.h"

namespace vx::ui {

struct TitleState {
    FixedText<12> FILENAME{"vorbelix.pcx"};
    // The title picture's palette as shown; the interface colours are later written over parts of it.
    kit::PaletteData PCXPAL{};
};
inline constinit TitleState title_state{};
inline constinit FixedText<12>& FILENAME = title_state.FILENAME;
inline constinit kit::PaletteData& PCXPAL = title_state.PCXPAL;

// The picture at (x, y) of page `page`, framed when `ram` is 1; ends in the 800*600 mode
// with the mouse on and the display switched off.
void LOAD_PICTURE(int page, int x, int y, int ram);

}  // namespace vx::ui
