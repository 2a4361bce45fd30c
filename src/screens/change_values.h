// Typing the picture's values: P, Q, the iteration cap, the zoom and the exponent, one
// at a time or all five in a row, and resetting them all.
#pragma once

#include "kit/kit.h"

namespace vx::screens {

inline constexpr FixedText<13> CHANGE_TEXT1{"P            "};
inline constexpr FixedText<13> CHANGE_TEXT2{"Q            "};
inline constexpr FixedText<13> CHANGE_TEXT3{"Iterations   "};
inline constexpr FixedText<13> CHANGE_TEXT4{"Zoom         "};
inline constexpr FixedText<13> CHANGE_TEXT5{"X            "};
inline constexpr FixedText<13> CHANGE_TEXT6{"Change all   "};
inline constexpr FixedText<13> CHANGE_TEXT7{"Reset all    "};

void RITA_CHANGE_VALUES();
// One action, then back to the main menu.
void CHANGE_VALUES();

}  // namespace vx::screens
