#include "engine/renderer.h"

#include <cstdio>

#include "engine/formulas.h"
#include "engine/colouring.h"
#include "engine/image_params.h"
#include "engine/palettes.h"
#include "engine/passes.h"
#include "engine/picture_view.h"
#include "engine/picture_wait.h"
#include "engine/program_state.h"
#include "engine/row_pool.h"
#include "engine/save_picture.h"
#include "engine/stored_picture.h"
#include "engine/view.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/screen_store.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace vx::engine {

using namespace vx::platform;

namespace {

PixelPath pixel_path = PixelPath::fast;

struct LastPoint {
    bool any = false;
    double p1 = 0.0;
    double q1 = 0.0;
};

// Draws the rows of one pass while the keyboard lets it, exactly as the one-pixel walk:
// the row check before every row, the pixels left to right, P1 and Q1 stepped by addition.
void run_pass(const PassPlan& pass, int fractaltype, LastPoint& last) {
    XCORD = pass.first_column;
    YCORD = pass.first_row;
    P1 = pass.start_p1;
    Q1 = pass.start_q1;
    const double dx = column_step(RANGEX, MAXX);
    const double dy = row_step(RANGEY, MAXY);
    RowPool& pool = shared_row_pool();
    bool started = false;
    int row = 0;
    while (true) {
        if (!kbhit() && YCORD <= MAXY && BOKSTAV != 27) {
            const std::uint32_t* counts = nullptr;
            if (pixel_path == PixelPath::fast) {
                if (!started) {
                    pool.start({fractaltype, ITER, G, pass.columns, pass.rows});
                    started = true;
                }
                counts = pool.row(row, keep_window_alive);
            }
            for (std::size_t i = 0; XCORD <= MAXX; ++i) {
                if (counts != nullptr) {
                    K = counts[i];
                } else {
                    calc_at(fractaltype, P1, Q1);
                }
                SETPOINT();
                last = {true, P1, Q1};
                XCORD = XCORD + 2;
                P1 = P1 + dx;
            }
            XCORD = pass.first_column;
            YCORD = YCORD + 2;
            Q1 = Q1 + dy;
            P1 = pass.start_p1;
            ++row;
            continue;
        }
        if (kbhit()) {
            BOKSTAV = static_cast<signed char>(getch());
            ENDANIM = BOKSTAV;
            if (BOKSTAV != 27 && YCORD <= MAXY) continue;
        }
        break;
    }
    if (started) pool.finish();
}

void compute_passes() {
    const int fractaltype = fractal_type();
    const auto passes = plan_passes(P, Q, RANGEX, RANGEY, MAXX, MAXY);
    LastPoint last;
    for (const PassPlan& pass : passes) run_pass(pass, fractaltype, last);
    // The iterate of the last pixel, as the walk leaves it (the counts came from elsewhere).
    if (last.any && pixel_path == PixelPath::fast) calc_at(fractaltype, last.p1, last.q1);
}

void load_picture_palette() {
    if (SWITCHSCR != 1) {
        for (int n = 1; n <= 10; ++n) {
            if (PALETTE.compare(FILENAMES[n - 1].text, 13) == 0) {
                PALSET(palette_number(n), 0, 255);
                PALE = palette_number(n);
            }
        }
    } else {
        PALSET(TEMPPAL, 0, 255);
        PALE = TEMPPAL;
    }
}

// The mode named by RESO (compared over 8 characters); none when nothing matches.
void set_resolution_mode() {
    if (RESO.compare(B_TEXT1, 8) == 0) RES320();
    if (RESO.compare(B_TEXT2, 8) == 0) RES640();
    if (RESO.compare(B_TEXT3, 8) == 0) RES800();
    if (RESO.compare(B_TEXT4, 8) == 0) RES1024();
}

void draw_frame_label() {
    std::snprintf(FRAMESSTRING.text, sizeof FRAMESSTRING.text, "%u", static_cast<unsigned>(STEP));
    DRWSTRING(SET, 1, 0, "Frame:", 0, MAXY - 15);
    DRWSTRING(SET, 1, 0, FRAMESSTRING.c_str(), 60, MAXY - 15);
}

}  // namespace

void use_pixel_path(PixelPath path) { pixel_path = path; }


void START_FRACTAL() {
    if (SWITCHSCR == 0) {
        derive_view();
        XCORD = 0;
        YCORD = 0;
    }
    MOUSEEXIT();
    set_resolution_mode();
    load_picture_palette();
    MOUSEENTER();
    if (SWITCHSCR != 1) MOUSECURSORSET(BIGMOUSECURSOR);
    MOUSEHIDE();
    if (SWITCHSCR == 1) {
        BOKSTAV = 27;
        show_stored_picture();
    }
    if (SAVE != 1 && SHOWANIM == 1) draw_frame_label();
    if (SWITCHSCR != 1) {
        compute_passes();
        ftime(&W);
        stored_picture.view = view_record_of_image_params();
    }
    nosound();
    const int pointcol = GETPOINT(MAXX, MAXY);
    DRWPOINT(SET, pointcol, MAXX, MAXY - 1);
    if (SAVE == 1) {
        SAVEPIC();
        BOKSTAV = ' ';
    }
    MOUSESHOW();
    wait_on_picture();
    store_picture();
}

}  // namespace vx::engine
