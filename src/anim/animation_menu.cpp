#include "anim/animation_menu.h"

#include <cstdio>
#include <cstdlib>

#include "anim/animation_model.h"
#include "engine/estimate.h"
#include "engine/frame_files.h"
#include "engine/image_params.h"
#include "engine/preview.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/row_handoff.h"
#include "engine/timing.h"
#include "host/clock.h"
#include "host/mouse.h"
#include "kit/kit.h"
#include "screens/dialogs.h"
#include "screens/main_menu.h"
#include "screens/main_screen.h"
#include "screens/value_entry.h"
#include "ui/keep_in_view.h"
#include "ui/text_entry.h"
#include "ui/text_rows.h"

namespace vx::anim {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;
using namespace vx::ui;

namespace {

constexpr int MSG_FRAMES_RANGE = 35;

// Like atol, without its undefined overflow: a number too large reads as the largest.
long atol_saturating(const char* text) { return std::strtol(text, nullptr, 10); }

void frames_prompt() {
    // The frame count's buffer is one blank shorter than the dialogs' values.
    screens::ValueEntry entry;
    entry.clear(29);
    unsigned long candidate = NRFRAMES;
    if (screens::read_value(entry, "Enter new value for frames:", 0, 500, 218, 500)) {
        // A negative count reads as a very large unsigned number, and so does one of 2^32
        // or more, instead of wrapping round to a small one.
        const long typed = atol_saturating(entry.tempiter);
        candidate = typed < 0 || typed > 0xFFFFFFFFL ? 0xFFFFFFFFUL : static_cast<unsigned long>(typed);
    }
    take_frame_count(candidate);
}

// The values of the frame just previewed over the rows of the "Current Image" panel.
void show_frame_values() {
    DRWFILLBOX(SET, MENU_BACKGROUND, 500, 348, 640, 408);
    screens::current_image_rows("%.17f");
}

bool last_frame_done() { return static_cast<unsigned short>(STEP - 1) == NRFRAMES; }

// Each frame of a preview run stays on the screen at least this long, so the run plays
// as a little film, and up to the longer time while its estimate still times pieces of
// the frame; the last one as a single preview.
constexpr std::int64_t PREVIEW_FRAME_SHOWN_US = 1000000 / 12;
constexpr std::int64_t PREVIEW_FRAME_TIMED_US = 1000000 / 4;

// Keeps the frame just previewed in view, its estimate timing the frame's pieces
// meanwhile; the time it took, in whole milliseconds.
long show_previewed_frame(Estimate& estimate, bool last) {
    const std::int64_t from = now_us();
    keep_preview_in_view(estimate, last ? PREVIEW_SHOWN_US : PREVIEW_FRAME_SHOWN_US,
                         last ? PREVIEW_TIMED_US : PREVIEW_FRAME_TIMED_US);
    estimate.end_probe();
    return static_cast<long>((now_us() - from) / 1000);
}

void preview_run() {
    MOUSEHIDE();
    DRWFILLBOX(SET, MENU_BACKGROUND, 164, 178, 328, 396);
    status_row_text("Please wait while calculating... (ESC to abort)");
    ENDANIM = 10;
    ftime(&C);
    // Timed on the workers that will compute the frames in the render run.
    Estimate estimate(run_frame_workers());
    begin_run();
    char stepstring[20];
    long shown_ms = 0;  // kept in view: not part of the estimate
    while (true) {
        compute_frame_values();
        if (ENDANIM == 27) {
            ERRORMSG = MSG_PREVIEW_ABORTED;
            break;
        }
        BOKSTAV = ' ';
        menu_text("Frame:", 247, 125);
        std::snprintf(stepstring, sizeof stepstring, "%i", static_cast<int>(STEP));
        menu_text(stepstring, 295, 125);
        DOFRACTAL2(&estimate);
        ++STEP;
        show_frame_values();
        const bool last = last_frame_done();
        if (BOKSTAV != 27) shown_ms += show_previewed_frame(estimate, last);
        if (last) break;
    }
    ftime(&D);
    advance(C, shown_ms);
    estimate.end_probe();
    estimate_animation_time(estimate.preview_ms());
    BOKSTAV = 'k';
    MOUSESHOW();
}

// Starts the pictures of frame STEP and the ones after it off the screen, as many as
// are computed ahead (those not on their way yet), leaving every value as it was: the
// loop computes each frame's values again when it gets there (the same values, so the
// renderer takes the prepared picture up).
void prepare_frames() {
    const ImageParams values = image_params;
    const unsigned short step = STEP;
    prepare_next_picture(&frame_workers());
    for (int ahead = 1; ahead < pictures_ahead && static_cast<unsigned short>(STEP) != NRFRAMES; ++ahead) {
        ++STEP;
        compute_frame_values();
        prepare_next_picture(&frame_workers());
    }
    STEP = step;
    image_params = values;
}

void render_run() {
    SHOWANIM = 1;
    ENDANIM = ' ';
    ftime(&T);
    begin_run();
    // Each frame's file is written while the next frames are computed and drawn.
    begin_frame_files();
    while (true) {
        compute_frame_values();
        if (ENDANIM == 27) {
            ERRORMSG = MSG_CALCULATIONS_ABORTED;
            break;
        }
        BOKSTAV = ' ';
        prepare_frames();
        START_FRACTAL();
        write_frame_name();
        MOUSEHIDE();
        // After Escape or the last frame no frame follows: it is written at once.
        hand_over_frame(ENDANIM == 27 || static_cast<unsigned short>(STEP) == NRFRAMES);
        if (ERRORMSG == MSG_SAVE_FAILED) break;
        MOUSESHOW();
        ++STEP;
        if (last_frame_done()) break;
    }
    // A frame that failed on its way ends the run where it failed.
    if (!finish_frame_files()) MOUSEHIDE();
    drop_prepared_picture();
    if (ERRORMSG == MSG_PICTURE_SAVED) ERRORMSG = MSG_ANIMATION_SAVED;
    ftime(&S);
    measure_animation_time();
    BOKSTAV = 'k';
    screens::back_to_menu_mode();
    SHOWANIM = 0;
}

}  // namespace

void take_frame_count(unsigned long candidate) {
    if (candidate >= 1 && candidate <= 65535) {
        NRFRAMES = candidate;
    } else if (candidate == 0) {
        ERRORMSG = MSG_INPUT_ABORTED;
    } else {
        ERRORMSG = MSG_FRAMES_RANGE;
    }
}

void RITA_ANIMATION() {
    const char* labels[] = {ANIMTEXT1.c_str(), ANIMTEXT2.c_str(), ANIMTEXT3.c_str(),
                            ANIMTEXT4.c_str(), ANIMTEXT5.c_str(), ANIMTEXT6.c_str()};
    const int tops[] = {180, 216, 252, 288, 324, 360};
    screens::make_dialog(labels, tops, 6, 164, 160, 17);
}

void ANIMATION() {
    RITA_ANIMATION();
    const int button = screens::dialog_click();
    switch (button) {
        case 0: set_start(); break;
        case 1: set_end(); break;
        case 2: frames_prompt(); break;
        case 3: ui::ENTERFILENAME(); break;
        default: break;
    }
    // The base name is found again on every click, before a run begins.
    locate_base_name();
    if (button == 4) preview_run();
    if (button == 5) render_run();
}

}  // namespace vx::anim
