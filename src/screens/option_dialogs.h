// The four option dialogs beside the main menu's buttons: resolution, formula, palette,
// and configuration (zoom and iteration factors, the pixel sound).
#pragma once

#include "kit/kit.h"

namespace vx::screens {

inline constexpr FixedText<14> CONFIG1{"Zoomfactor    "};
inline constexpr FixedText<14> CONFIG2{"Iterfactor    "};
inline constexpr FixedText<14> CONFIG3{"Sound on/off  "};

void RITA_RESOLUTION_CHOOSE();
void RESOLUTION_CHOOSE();
void RITA_FRACTALTYPE();
void FRACTALTYPE();
void RITA_PALETTE_CHANGE();
void PALETTE_CHANGE();
void RITA_CONFIG();
void CONFIG();

}  // namespace vx::screens
