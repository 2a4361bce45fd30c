/*
 * Lets the user pick a resolution, formula, palette or configuration value and stores the choice
 * in the program's shared settings. The RITA_ functions only draw, through make_dialog; their
 * partners call them, take a number from dialog_click and use it to select from the list the
 * labels came from. A number outside the list leaves the setting as it was.
 */
#include "screens/option_dialogs.h"

#include "engine/image_params.h"
#include "engine/palettes.h"
#include "engine/program_state.h"
#include "screens/dialogs.h"
#include "screens/value_entry.h"

namespace vx::screens {

using namespace vx::engine;

namespace {

// The text of message 36 names the range 1 to 10000, so it has to change along with the test in
// enter_factor.
constexpr int MSG_FACTOR_RANGE = 36;

const FixedText<8>* const resolutions[] = {&B_TEXT1, &B_TEXT2, &B_TEXT3, &B_TEXT4};
const FixedText<14>* const fractals[] = {&FRACTAL_1, &FRACTAL_2, &FRACTAL_3, &FRACTAL_4, &FRACTAL_5};

void enter_factor(ValueEntry& entry, const char* prompt, double& factor) {
    // After Escape read_value has already set its message, and factor keeps its value.
    if (!read_value(entry, prompt, 0, 500, 250, 500)) return;
    bool is_number = false;
    const double candidate = decimal_value(entry.tempiter, is_number);
    // is_number needs no test: text without a number reads as 0.0, which is below 1 and refused
    // here.
    if (1 <= candidate && candidate <= 10000) {
        factor = candidate;
    } else {
        ERRORMSG = MSG_FACTOR_RANGE;
    }
}

}  // namespace

void RITA_RESOLUTION_CHOOSE() {
    const char* labels[4];
    for (int n = 0; n < 4; ++n) labels[n] = resolutions[n]->c_str();
    // The first top is level with the Resolution button, number 1 at y = 36.
    const int tops[] = {36, 72, 108, 144};
    make_dialog(labels, tops, 4, 164, 80, 17);
}

void RESOLUTION_CHOOSE() {
    RITA_RESOLUTION_CHOOSE();
    const int n = dialog_click();
    if (n >= 0 && n < 4) RESO.assign(*resolutions[n], 8);
}

void RITA_FRACTALTYPE() {
    const char* labels[5];
    for (int n = 0; n < 5; ++n) labels[n] = fractals[n]->c_str();
    const int tops[] = {72, 108, 144, 180, 216};
    make_dialog(labels, tops, 5, 164, 130, 17);
}

void FRACTALTYPE() {
    RITA_FRACTALTYPE();
    const int n = dialog_click();
    if (n >= 0 && n < 5) FRACTAL.assign(*fractals[n], 14);
}

void RITA_PALETTE_CHANGE() {
    const char* labels[10];
    int tops[10];
    for (int n = 0; n < 10; ++n) {
        labels[n] = FILENAMES[n].c_str();
        tops[n] = 36 * n;
    }
    make_dialog(labels, tops, 10, 164, 160, 17);
}

void PALETTE_CHANGE() {
    RITA_PALETTE_CHANGE();
    const int n = dialog_click();
    if (n >= 0 && n < 10) PALETTE.assign(FILENAMES[n].text, 13);
}

void RITA_CONFIG() {
    const char* labels[] = {CONFIG1.c_str(), CONFIG2.c_str(), CONFIG3.c_str()};
    const int tops[] = {324, 360, 396};
    make_dialog(labels, tops, 3, 164, 130, 17);
}

void CONFIG() {
    ValueEntry entry;
    entry.clear();
    RITA_CONFIG();
    switch (dialog_click()) {
        case 0: enter_factor(entry, "Enter new value for zoomfactor:", ZOOMFACTOR); break;
        case 1: enter_factor(entry, "Enter new value for iterfactor:", ITERFACTOR); break;
        case 2: MUSIC = MUSIC == 1 ? 0 : 1; break;
        default: break;
    }
}

}  // namespace vx::screens
