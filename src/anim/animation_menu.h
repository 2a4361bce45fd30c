// The animation menu beside the main menu: take the start and end frame from the
// current image, set the frame count and the base name, preview the run, render it.
#pragma once

#include "kit/kit.h"

namespace vx::anim {

inline constexpr FixedText<13> ANIMTEXT1{"Set start    "};
inline constexpr FixedText<13> ANIMTEXT2{"Set end      "};
inline constexpr FixedText<13> ANIMTEXT3{"Set frames   "};
inline constexpr FixedText<13> ANIMTEXT4{"Set basename "};
inline constexpr FixedText<13> ANIMTEXT5{"Precalc      "};
inline constexpr FixedText<13> ANIMTEXT6{"Start!       "};

void RITA_ANIMATION();
// One click, its action, and back to the main menu.
void ANIMATION();

// The frame count typed as atol reads it: 1..65535 taken, 0 message 5, more message 35.
void take_frame_count(unsigned long candidate);

}  // namespace vx::anim
