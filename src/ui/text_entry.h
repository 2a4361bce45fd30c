// Typing a file name, and the yes/no question, on the prompt row y = 500.
#pragma once

namespace vx::ui {

// Reads a name of up to 51 characters into FILEE. Escape leaves FILEE as it was, with
// message 5 and BOKSTAV 27.
void ENTERFILENAME();
// The same; true when the name was confirmed with Enter.
bool enter_file_name();

// Beeps, asks "Are you sure? (y/n)" and returns 1 for 'y', 0 for 'n'; other keys wait.
int SURE();

}  // namespace vx::ui
