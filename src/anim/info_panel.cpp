/*
 * Draws the two frame sets and the run's figures as boxes stacked down the right side of the
 * screen. Both frames go through one section routine that differs only in title, position and
 * values; the frame count and the two times follow below. It only reads the animation's values, so
 * the times shown are those left by the last preview and render run, or zero before one.
 */
#include "anim/info_panel.h"

#include <cstdio>

#include "anim/animation_model.h"
#include "engine/image_params.h"
#include "engine/renderer.h"
#include "kit/kit.h"
#include "ui/text_rows.h"

namespace vx::anim {

using namespace vx::kit;
using namespace vx::ui;

namespace {

// One set for each frame, owned by the caller, so the end frame's texts do not overwrite the start
// frame's.
struct FrameTexts {
    ValueText p, q, iter, zoom;
};

// One frame's values in its box, from `top` (the title box) down.
void frame_section(const char* title, int top, double p, double q, double iter, double zoom, double g,
                   FrameTexts& texts) {
    // X is drawn for either formula setting; only its colour changes, to dim when the first 13
    // characters of FRACTAL differ from FRACTAL_2.
    const int exponent_colour = engine::FRACTAL.compare(engine::FRACTAL_2, 13) == 0 ? MENU_TEXT : DIM_TEXT;
    DRWBOX(SET, 255, 490, top, MAXX, top + 20);
    menu_text(title, 520, top + 4);
    menu_text("P:", 572, top + 25);
    menu_text("Q:", 572, top + 40);
    menu_text("Iterations:", 500, top + 55);
    menu_text("      Zoom:", 500, top + 70);
    menu_text("         X:", 510, top + 85, exponent_colour);
    menu_value(XFSTRING, "%f", g, 600, top + 85, exponent_colour);
    menu_value(texts.p, "%.15f", p, 590, top + 25);
    menu_value(texts.q, "%.15f", q, 590, top + 40);
    menu_value(texts.iter, "%.0f", iter, 590, top + 55);
    // Rounded to a whole number for display only: a zoom of 1.6 reads as 2.
    menu_value(texts.zoom, "%.0f", zoom, 590, top + 70);
    DRWBOX(SET, 255, 490, top + 20, MAXX, top + 105);
}

}  // namespace

void DRAWANIMINFO() {
    FrameTexts start, stop;
    frame_section("Animation startframe values", 0, PANIMSTART, QANIMSTART, ITERANIMSTART, ZOOMANIMSTART, GANIMSTART,
                  start);
    // A section is 105 pixels high, so the first ends at 105 and this one, from 115 to 220, leaves
    // 10 free on either side.
    frame_section("Animation endframe values", 115, PANIMSTOP, QANIMSTOP, ITERANIMSTOP, ZOOMANIMSTOP, GANIMSTOP, stop);

    DRWBOX(SET, 255, 490, 230, MAXX, 250);
    menu_text("Animation values", 520, 234);
    DRWBOX(SET, 255, 490, 250, MAXX, 310);
    menu_text("    Frames:", 548, 255);
    std::snprintf(engine::FRAMESSTRING.text, sizeof engine::FRAMESSTRING.text, "%lu", NRFRAMES);
    menu_text(engine::FRAMESSTRING.c_str(), 638, 255);
    ValueText timestringh, timestringh2;
    menu_text("Estimated time:", 516, 270);
    time_row(HTIME3, TEMP_TIME8, ELAPSED_TIME3, 638, 270, timestringh, TEMPSTRING, TIMESTRING);
    menu_text("Calculation time:", 500, 285);
    time_row(HTIME4, TEMP_TIME10, ELAPSED_TIME4, 638, 285, timestringh2, TEMPSTRING2, TIMESTRING2);
}

}  // namespace vx::anim
