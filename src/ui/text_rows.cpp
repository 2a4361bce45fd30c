/*
 * Formats values and draws them as text on the menu background; the drawing goes through
 * menu_text, so new text covers what stood in its place.
 */
#include "ui/text_rows.h"

#include <cstdio>
#include <cstring>

#include "kit/kit.h"

namespace vx::ui {

using namespace vx::kit;

void menu_text(const char* text, int x, int y, int colour) { DRWSTRING(SET, colour, MENU_BACKGROUND, text, x, y); }

void menu_value(ValueText& buffer, const char* format, double value, int x, int y, int colour) {
    std::snprintf(buffer.text, sizeof buffer.text, format, value);
    menu_text(buffer.c_str(), x, y, colour);
}

void time_row(int hours, int minutes, double& seconds, int x0, int y, ValueText& hours_text, ValueText& minutes_text,
              ValueText& seconds_text) {
    std::snprintf(minutes_text.text, sizeof minutes_text.text, "%i", minutes);
    // Without the cap "%.0f" would round 59.7 to 60. The capped value is written back to the
    // caller's variable.
    if (seconds > 59.0) seconds = 59.0;
    std::snprintf(seconds_text.text, sizeof seconds_text.text, "%.0f", seconds);
    std::snprintf(hours_text.text, sizeof hours_text.text, "%i", hours);
    // The lengths are taken after formatting, since the parts are placed by 8 pixels a character.
    // For 1, 5 and 30 at x0 = 638 they start at 638, 646, 662, 670, 686 and 702.
    const int lh = static_cast<int>(hours_text.length());
    const int lm = static_cast<int>(minutes_text.length());
    const int ls = static_cast<int>(seconds_text.length());
    menu_text(hours_text.c_str(), x0, y);
    menu_text("h", x0 + 8 * lh, y);
    menu_text(minutes_text.c_str(), x0 + 8 * lh + 16, y);
    menu_text("m", x0 + 8 * lh + 8 * lm + 16, y);
    menu_text(seconds_text.c_str(), x0 + 8 * lh + 8 * lm + 32, y);
    menu_text("s", x0 + 8 * lh + 8 * lm + 8 * ls + 32, y);
}

void status_row_text(const char* text) {
    char padded[58];
    // Pads or cuts to exactly 57 characters, which with the string end fill the buffer.
    std::snprintf(padded, sizeof padded, "%-57.57s", text);
    menu_text(padded, 10, MAXY - 17);
}

}  // namespace vx::ui
