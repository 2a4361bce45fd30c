// Pictures that are drawn in a moment are kept on the screen long enough to be seen.
#pragma once

#include <cstdint>

#include "engine/estimate.h"

namespace vx::ui {

// Waits up to `microseconds` on the program's clock with the screen as it is, polling the
// input. A key or a new press of the left button ends the wait early; neither is taken:
// both are left for whoever reads the input next. True when it waited the whole time.
bool keep_in_view(std::int64_t microseconds);

// How long the preview stays on the screen before the menu is drawn over it.
inline constexpr std::int64_t PREVIEW_SHOWN_US = 1000000;
// How long at most it stays while its estimate is still timing the picture's pieces.
inline constexpr std::int64_t PREVIEW_TIMED_US = 3000000;

// A whole preview in view: `shown_us` as keep_in_view, and then on while `estimate` still
// has pieces of the picture to time, up to `timed_us` in all (a picture whose pieces are
// all timed is estimated at what they took), both on the program's clock. The probe is
// given the real time between the polls. True when no key or press ended it.
bool keep_preview_in_view(engine::Estimate& estimate, std::int64_t shown_us = PREVIEW_SHOWN_US,
                          std::int64_t timed_us = PREVIEW_TIMED_US);

}  // namespace vx::ui
