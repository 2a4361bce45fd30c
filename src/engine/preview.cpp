#include "engine/preview.h"

#include <cstdint>
#include <vector>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/image_params.h"
#include "engine/kernels.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/view.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace vx::engine {

using namespace vx::platform;

void DOFRACTAL2() {
    derive_view();
    const int fractaltype = fractal_type();
    const double dx = 2 * RANGEX / PREVIEW_WIDTH;
    const double dy = 2 * RANGEY / PREVIEW_HEIGHT;
    const int right = PREVIEW_LEFT + PREVIEW_WIDTH;    // 407
    const int bottom = PREVIEW_TOP + PREVIEW_HEIGHT - 1;  // 120

    // The dots' P1 values, reached by the walk's additions.
    std::vector<double> columns;
    for (double p1 = P1, x = PREVIEW_LEFT; x < right; x += 2, p1 = p1 + dx) columns.push_back(p1);
    std::vector<std::uint32_t> counts(columns.size());

    XCORD = PREVIEW_LEFT;
    YCORD = PREVIEW_TOP;
    double last_p1 = P1;
    double last_q1 = Q1;
    while (true) {
        count_points(fractaltype, columns.data(), static_cast<int>(columns.size()), Q1, ITER, G, counts.data());
        for (std::size_t i = 0; XCORD < right; ++i) {
            DRWPOINT(SET, 255, XCORD, YCORD);  // marks the dot being computed
            K = counts[i];
            SETPOINT2();
            last_p1 = P1;
            last_q1 = Q1;
            XCORD = XCORD + 2;
            P1 = P1 + dx;
        }
        XCORD = PREVIEW_LEFT;
        YCORD = YCORD + 2;
        Q1 = Q1 + dy;
        P1 = P - RANGEX / 2;
        if (!kbhit() && YCORD <= bottom && BOKSTAV != 27) continue;
        if (kbhit()) {
            BOKSTAV = static_cast<signed char>(getch());
            ENDANIM = BOKSTAV;
            if (BOKSTAV != 27 && YCORD <= bottom) continue;
        }
        break;
    }
    // The iterate of the last dot, as the walk leaves it.
    calc_at(fractaltype, last_p1, last_q1);
    if (BOKSTAV == 27) ERRORMSG = MSG_PREVIEW_ABORTED;
}

}  // namespace vx::engine
