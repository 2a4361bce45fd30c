// Typing a number: the line entry of the change-values and configuration dialogs.
#pragma once

namespace vx::screens {

// The entry's buffer and position, fresh for each opening of a dialog.
struct ValueEntry {
    char tempiter[31]{};  // up to 30 characters, blank filled, terminated
    int i = 0;            // 0..18
    void clear(int width = 30);
};

// The number a text begins with, as a decimal floating-point text: leading blanks, an
// optional sign, digits with an optional point and exponent, up to the first character
// that does not fit. `is_number` says whether the text began with a number at all.
double decimal_value(const char* text, bool& is_number);

// Draws `prompt` at (x, y), reads keys until Enter or Escape (at most 18 characters,
// Backspace erases), echoing the buffer at (echo_x, echo_y). False for Escape, which
// sets message 5.
bool read_value(ValueEntry& entry, const char* prompt, int x, int y, int echo_x, int echo_y);

}  // namespace vx::screens
