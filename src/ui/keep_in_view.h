// Pictures that are drawn in a moment are kept on the screen long enough to be seen.
#pragma once

#include <cstdint>

namespace vx::ui {

// Waits up to `microseconds` on the program's clock with the screen as it is, polling the
// input. A key or a new press of the left button ends the wait early; neither is taken:
// both are left for whoever reads the input next. True when it waited the whole time.
bool keep_in_view(std::int64_t microseconds);

// How long the preview stays on the screen before the menu is drawn over it.
inline constexpr std::int64_t PREVIEW_SHOWN_US = 1000000;

}  // namespace vx::ui
