// What the menu's dialogs share: the click that closes a dialog beside its buttons is
// handed to the main menu, which acts on it at once.
#pragma once

#include <cstdint>

namespace vx::screens {

struct DialogState {
    std::int16_t ALREADYPRESSED = 0;  // 1: the main menu takes the last click as its own
};
inline constinit DialogState dialog_state{};
inline constinit std::int16_t& ALREADYPRESSED = dialog_state.ALREADYPRESSED;

// Waits for the left button, then which of the dialog's buttons was clicked; a click
// beside them sets ALREADYPRESSED and gives 255.
int dialog_click();

// Makes the buttons of a dialog over the main screen, `labels` at (x, tops[n]).
void make_dialog(const char* const* labels, const int* tops, int count, int x, int width, int label_length);

}  // namespace vx::screens
