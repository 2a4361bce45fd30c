/*
 * Moves the image values step by step from a start frame to an end frame, names each frame's file
 * and splits the run's times for display. Results pass through shared globals, so order matters:
 * locate the base name and begin the run first, then compute each frame while the caller moves
 * STEP on.
 */
#include "anim/animation_model.h"

#include <cstdio>

#include "engine/animation_values.h"
#include "engine/image_params.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/timing.h"

namespace vx::anim {

using namespace vx::engine;

void set_start() {
    PANIMSTART = P;
    QANIMSTART = Q;
    ITERANIMSTART = ITER;
    ZOOMANIMSTART = ZOOM;
    GANIMSTART = G;
}

void set_end() {
    PANIMSTOP = P;
    QANIMSTOP = Q;
    ITERANIMSTOP = ITER;
    ZOOMANIMSTOP = ZOOM;
    GANIMSTOP = G;
}

// A blank ends the name just as a NUL does: "out/run  " gives FNAMECNT 7 and PATH 4. With no
// separator PATH stays 0.
void locate_base_name() {
    int count = 0;
    while (FILEE[count] != ' ' && FILEE[count] != '\0') ++count;
    FNAMECNT = count;
    PATH = 0;
    for (int k = FNAMECNT - 1; k >= 0; --k) {
        if (FILEE[k] == '\\' || FILEE[k] == '/') {
            PATH = k + 1;
            break;
        }
    }
}

double zoom_multiplier() { return animation_zoom_multiplier(ZOOMANIMSTART, ZOOMANIMSTOP, NRFRAMES); }

void begin_run() {
    STEP = 1;
    ZOOM = ZOOMANIMSTART;
    ZOOMANIMFACTOR = zoom_multiplier();
}

// ZOOM goes in as the last frame's zoom and comes out as this one's, so frames must be computed in
// order; a caller that looks ahead has to put STEP and the image values back.
void compute_frame_values() {
    const FrameValues start{PANIMSTART, QANIMSTART, ZOOMANIMSTART, ITERANIMSTART, GANIMSTART};
    const FrameValues stop{PANIMSTOP, QANIMSTOP, ZOOMANIMSTOP, ITERANIMSTOP, GANIMSTOP};
    const FrameValues frame = next_frame_values(start, stop, NRFRAMES, STEP, ZOOM, ZOOMANIMFACTOR);
    P = frame.p;
    Q = frame.q;
    ITER = frame.iter;
    ZOOM = frame.zoom;
    G = frame.g;
}

int frame_digits(unsigned long frames) {
    if (frames <= 9) return 1;
    if (frames <= 99) return 2;
    if (frames <= 999) return 3;
    if (frames <= 9999) return 4;
    return 5;
}

void write_frame_name() {
    const int n = frame_digits(NRFRAMES);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%0*u", n, static_cast<unsigned>(STEP) % 100000U);
    // The name part keeps at most 8 characters: cut so that the digits still fit.
    const int length = FNAMECNT - PATH;
    // With the base name "flight", 25 frames append two digits, flight01.pcx; 100 frames need
    // three, which overwrite the last letter: fligh001.pcx.
    const int at = length + n <= 8 ? FNAMECNT : PATH + 8 - n;
    const char extension[] = ".pcx";
    int pos = at;
    for (int k = 0; k < n; ++k) FILEE[pos++] = digits[k];
    for (int k = 0; k < 4; ++k) FILEE[pos++] = extension[k];
    // The name ends with its extension; whatever follows in FILEE is not part of it.
    FILEE[pos] = '\0';
}

void estimate_animation_time(double preview_ms) {
    const TimeSplit time = split_time(preview_ms * resolution_factor());
    HTIME3 = time.hours;
    TEMP_TIME8 = time.minutes;
    ELAPSED_TIME3 = time.seconds;
    TEMP_TIME7 = time.minutes_value;
}

void measure_animation_time() {
    const TimeSplit time = split_time(milliseconds_between(T, S));
    HTIME4 = time.hours;
    TEMP_TIME10 = time.minutes;
    ELAPSED_TIME4 = time.seconds;
    TEMP_TIME9 = time.minutes_value;
}

}  // namespace vx::anim
