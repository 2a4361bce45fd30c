/*
 * Animates a cubic curve whose four points swing on sines and cosines, until a key is waiting;
 * then the video mode found at the start is set again. Each round keeps the old points, computes
 * new ones, erases the old curve and draws the new.
 */
#include "app/bezier.h"

#include <cmath>

#include "host/keyboard.h"
#include "host/machine.h"
#include "kit/kit.h"

namespace vx::app {

using namespace vx::kit;
using namespace vx::host;

void BEZIER() {
    float xbe = 0.0F;
    const int vmodebe = VIDEOMODEGET();
    // The kit wants the chip known before a mode is set; the answers are not needed.
    WHICHVGA();
    WHICHMEM();
    RES640();

    D2Point startbe, off1be, off2be, endbe;
    D2Point start2be, p1be, p2be, end2be;
    bool first_round = true;
    do {
        xbe = xbe + 0.05F;
        start2be = startbe;
        p1be = off1be;
        p2be = off2be;
        end2be = endbe;
        const double t = xbe;
        // The cast cuts toward zero: in the first round t is 0.05 and the start point 5.002,
        // 109.875 becomes 5, 109.
        const auto at = [](double v) { return static_cast<int>(v); };
        off1be = {at(100 * std::sin(t) + 100), at(100 * std::sin(-t) + 200)};
        off2be = {at(100 * std::sin(-t) + 200), at(100 * std::sin(t) + 300)};
        startbe = {at(100 * std::sin(-t) + 10), at(100 * std::cos(t) + 10)};
        endbe = {at(100 * std::sin(t) + 540), at(100 * std::cos(-t) + 380)};
        // Redrawn in colour 0 with the same points to erase it, before the new curve, which would
        // otherwise lose pixels where the two cross. The first round has no old curve.
        if (!first_round) DRWCUBICBEZIER(SET, 0, start2be, p1be, p2be, end2be);
        first_round = false;
        DRWCUBICBEZIER(SET, 15, startbe, off1be, off2be, endbe);
        SDELAY(1);
    } while (kbhit() == 0);  // the key stays unread
    VIDEOMODESET(vmodebe);
}

}  // namespace vx::app
