// Drawing helpers the menu screens share: texts in the menu colours, formatted values
// and time rows.
#pragma once

#include "kit/kit.h"

namespace vx::ui {

inline constexpr int MENU_TEXT = 255;        // white
inline constexpr int MENU_BACKGROUND = 235;  // the dark screen background
inline constexpr int DIM_TEXT = 5;           // values that do not apply to the formula

// The program's text buffers for formatted values: room for all of "%.17f" of a centre
// (sign, digit, point and 17 decimals) and for what fits from x = 590 to the screen's edge.
using ValueText = FixedText<26>;

// The texts into which the menu screens format their values on every redraw.
struct ValueTexts {
    ValueText PSTRING, QSTRING, ITERSTRING, ZOOMSTRING, XFSTRING, ZFSTRING, IFSTRING;
    ValueText TEMPSTRING, TIMESTRING;    // minutes and seconds of the estimated times
    ValueText TEMPSTRING2, TIMESTRING2;  // minutes and seconds of the calculation times
};
inline constinit ValueTexts value_texts{};
inline constinit ValueText& PSTRING = value_texts.PSTRING;
inline constinit ValueText& QSTRING = value_texts.QSTRING;
inline constinit ValueText& ITERSTRING = value_texts.ITERSTRING;
inline constinit ValueText& ZOOMSTRING = value_texts.ZOOMSTRING;
inline constinit ValueText& XFSTRING = value_texts.XFSTRING;
inline constinit ValueText& ZFSTRING = value_texts.ZFSTRING;
inline constinit ValueText& IFSTRING = value_texts.IFSTRING;
inline constinit ValueText& TEMPSTRING = value_texts.TEMPSTRING;
inline constinit ValueText& TIMESTRING = value_texts.TIMESTRING;
inline constinit ValueText& TEMPSTRING2 = value_texts.TEMPSTRING2;
inline constinit ValueText& TIMESTRING2 = value_texts.TIMESTRING2;

// Text in set mode on the menu background.
void menu_text(const char* text, int x, int y, int colour = MENU_TEXT);
// `value` printf-formatted into `buffer`, then drawn at (x, y).
void menu_value(ValueText& buffer, const char* format, double value, int x, int y, int colour = MENU_TEXT);

// A time as "1h 2m 5s" from (x0, y): each unit letter right after its number, one empty
// cell between the groups. Seconds above 59 are shown, and kept, as 59.
void time_row(int hours, int minutes, double& seconds, int x0, int y, ValueText& hours_text, ValueText& minutes_text,
              ValueText& seconds_text);

// Status-row texts that must show at once, padded to 57 characters, at (10, MAXY - 17).
void status_row_text(const char* text);

}  // namespace vx::ui
