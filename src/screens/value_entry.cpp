/*
 * Reads a typed line into a blank filled buffer and turns its beginning into a number. A dialog
 * clears the entry, lets read_value fill it and passes tempiter to decimal_value; range checks are
 * left to the caller.
 */
#include "screens/value_entry.h"

#include <cstdlib>
#include <string>

#include "engine/program_state.h"
#include "host/keyboard.h"
#include "ui/text_rows.h"

namespace vx::screens {

void ValueEntry::clear(int width) {
    // A width outside 0..30 becomes 30, which keeps the string end inside the 31 bytes.
    if (width < 0 || width > 30) width = 30;
    for (int k = 0; k < width; ++k) tempiter[k] = ' ';
    tempiter[width] = '\0';
    i = 0;
}

double decimal_value(const char* text, bool& is_number) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    bool digits = false;
    while (digit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (digit(*p)) {
            ++p;
            digits = true;
        }
    }
    is_number = digits;
    if (!digits) return 0.0;
    // An exponent counts only when digits follow it.
    if (*p == 'e' || *p == 'E') {
        // q looks ahead, so p moves only over a complete exponent: "1e5" gives 100000, "1e+" gives
        // 1.
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (digit(*q)) {
            while (digit(*q)) ++q;
            p = q;
        }
    }
    // Only the decimal text is converted: no hexadecimal, no "inf" or "nan".
    return std::strtod(std::string(start, p).c_str(), nullptr);
}

bool read_value(ValueEntry& entry, const char* prompt, int x, int y, int echo_x, int echo_y) {
    ui::menu_text(prompt, x, y);
    while (true) {
        const int key = host::getch();
        // Enter succeeds on an empty line too; decimal_value then reports no number.
        if (key == 13) return true;
        if (key == 27) {
            engine::ERRORMSG = engine::MSG_INPUT_ABORTED;
            return false;
        }
        if (key == 8) {
            if (entry.i > 0) {
                --entry.i;
                // The blank makes the next echo wipe the character off the screen.
                entry.tempiter[entry.i] = ' ';
            }
        } else if (entry.i < 18) {
            entry.tempiter[entry.i] = static_cast<char>(key);
            ++entry.i;
        }
        ui::menu_text(entry.tempiter, echo_x, echo_y);
    }
}

}  // namespace vx::screens
