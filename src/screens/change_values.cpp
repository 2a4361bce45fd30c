/*
 * Lets the user type the picture's values into the engine's globals. CHANGE_VALUES draws the
 * dialog, waits for one click and runs one action with an entry buffer it has cleared. Single
 * values and the "change all" row both pass through enter_value, which either stores a value that
 * is in range or sets ERRORMSG and leaves the old value standing. The reset asks first and then
 * also clears the times shown for the picture.
 */
#include "screens/change_values.h"

#include "engine/image_params.h"
#include "engine/picture_wait.h"
#include "engine/program_state.h"
#include "screens/dialogs.h"
#include "screens/main_screen.h"
#include "screens/value_entry.h"
#include "ui/text_entry.h"

namespace vx::screens {

using namespace vx::engine;

namespace {

constexpr int MSG_P_Q_RANGE = 31;
constexpr int MSG_ITER_RANGE = 32;
constexpr int MSG_ZOOM_RANGE = 33;
constexpr int MSG_EXPONENT_RANGE = 34;

enum class Value { p, q, iter, zoom, exponent };

// Reads one value and takes it if it is in its range.
void enter_value(ValueEntry& entry, Value which, const char* prompt, int x, int y, int echo_x, int echo_y) {
    if (!read_value(entry, prompt, x, y, echo_x, echo_y)) return;
    // "0" becomes "0.0000001", as the copy starts at index 1 and keeps the typed 0; that passes
    // the 0 < v test below. "0.5" is left alone because its second character is a point.
    if (which == Value::exponent && entry.tempiter[0] == '0' && entry.tempiter[1] != '.') {
        // A typed 0 stands for the smallest exponent the dialog takes.
        const char smallest[] = ".0000001";
        for (int k = 0; k < 8; ++k) entry.tempiter[1 + k] = smallest[k];
    }
    bool is_number = false;
    const double v = decimal_value(entry.tempiter, is_number);
    switch (which) {
        case Value::p:
        case Value::q:
            // 0 is inside the range and the starting value: only text that is no number is refused.
            if (is_number && -2 <= v && v <= 2) {
                (which == Value::p ? P : Q) = v;
            } else {
                ERRORMSG = MSG_P_Q_RANGE;
            }
            break;
        case Value::iter:
            if (1 <= v && v <= 1e9)
                ITER = v;
            else
                ERRORMSG = MSG_ITER_RANGE;
            break;
        case Value::zoom:
            // The upper limit is 1e14: 1e14 / 1e6 is exactly 1e8 and still passes.
            if (1 <= v && v / 1e6 <= 1e8)
                ZOOM = v;
            else
                ERRORMSG = MSG_ZOOM_RANGE;
            break;
        case Value::exponent:
            if (0 < v && v <= 100)
                G = v;
            else
                ERRORMSG = MSG_EXPONENT_RANGE;
            break;
    }
}

// Asks for all five in turn. A refused or abandoned entry does not stop the rows after it, and
// when several are refused ERRORMSG keeps the last one's message.
void change_all(ValueEntry& entry) {
    struct Row {
        Value which;
        const char* label;
        int x, y;
    } rows[] = {{Value::p, "Enter new value for P:", 0, 500},
                {Value::q, "Q:", 160, 515},
                {Value::iter, "Iterations:", 88, 530},
                {Value::zoom, "Zoom:", 136, 545},
                {Value::exponent, "   X:", 136, 560}};
    bool first = true;
    for (const Row& row : rows) {
        // The caller has cleared the buffer for the first row; later rows must drop the text typed
        // before them.
        if (!first) entry.clear();
        first = false;
        enter_value(entry, row.which, row.label, row.x, row.y, 180, row.y);
    }
}

void reset_all() {
    if (ui::SURE() != 1) return;
    P = 0;
    Q = 0;
    ITER = 50;
    ZOOM = 1;
    G = 1;
    CYCLETOGGLE = 0;
    // Both sets of times go: HTIME1, TEMP_TIME3 and ELAPSED_TIME2 hold the estimate, HTIME2,
    // TEMP_TIME5 and ELAPSED_TIME the last rendering.
    HTIME1 = 0;
    HTIME2 = 0;
    TEMP_TIME3 = 0;
    TEMP_TIME5 = 0;
    ELAPSED_TIME2 = 0;
    ELAPSED_TIME = 0;
    ERRORMSG = MSG_VALUES_DEFAULT;
}

}  // namespace

void RITA_CHANGE_VALUES() {
    // The order of the labels fixes the case numbers in CHANGE_VALUES; move both together.
    const char* labels[] = {CHANGE_TEXT1.c_str(), CHANGE_TEXT2.c_str(), CHANGE_TEXT3.c_str(), CHANGE_TEXT4.c_str(),
                            CHANGE_TEXT5.c_str(), CHANGE_TEXT6.c_str(), CHANGE_TEXT7.c_str()};
    const int tops[] = {180, 216, 252, 288, 324, 360, 396};
    make_dialog(labels, tops, 7, 164, 110, 13);
}

void CHANGE_VALUES() {
    ValueEntry entry;
    entry.clear();
    RITA_CHANGE_VALUES();
    switch (dialog_click()) {
        case 0: enter_value(entry, Value::p, "Enter new value for P:", 0, 500, 180, 500); break;
        case 1: enter_value(entry, Value::q, "Enter new value for Q:", 0, 500, 180, 500); break;
        case 2: enter_value(entry, Value::iter, "Enter new value for iterations:", 0, 500, 250, 500); break;
        case 3: enter_value(entry, Value::zoom, "Enter new value for zoom:", 0, 500, 202, 500); break;
        case 4: enter_value(entry, Value::exponent, "   Enter new value for x:", 0, 500, 202, 500); break;
        case 5: change_all(entry); break;
        case 6: reset_all(); break;
        // A click beside the buttons gives 255 and ends here, with ALREADYPRESSED set for the main
        // menu.
        default: break;
    }
}

}  // namespace vx::screens
