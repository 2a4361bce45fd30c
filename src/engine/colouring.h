// From an iteration count to a pixel: 255 colours (and the pixel tone) for full
// pictures, a band of 16 greys for the preview.
#pragma once

namespace vx::engine {

int colour_index(double k);          // 0 for the cap, else k mod 255 with 1 for 0
int preview_colour_index(double k);  // (k mod 16) + 9
// The tone of a pixel: K x 100 Hz in 16 bits; 0 when it would be 18 Hz or less (no change).
unsigned pixel_tone(double k);

void SETPOINT();   // K at (XCORD, YCORD), with the tone when MUSIC is 1
void SETPOINT2();  // K at (XCORD, YCORD) in the preview's greys

}  // namespace vx::engine
