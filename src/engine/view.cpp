/*
 * Keeps the view as a centre P, Q with a zoom and an iteration cap, and derives the plane ranges
 * and the top-left corner from them. A click changes the centre, zoom and cap but not the ranges
 * or corner, which stay old until derive_view runs again.
 */
#include "engine/view.h"

#include <climits>
#include <cmath>

#include "engine/image_params.h"
#include "engine/program_state.h"
#include "kit/kit.h"

namespace vx::engine {

void derive_view() {
    ZOOM2 = 1 / ZOOM;
    RANGEX = ZOOM2 * 5.4;
    RANGEY = ZOOM2 * 4.0;
    P1 = P - RANGEX / 2;
    Q1 = Q - RANGEY / 2;
}

PlanePoint clicked_centre(int mouse_x, int mouse_y, int maxx, int maxy, double p, double q, double rangex,
                          double rangey) {
    // The middle is taken in whole pixels: half a pixel left of and above the exact middle.
    const int h = maxx / 2;
    const int v = maxy / 2;
    return {p + (mouse_x - h) * rangex / maxx, q + (mouse_y - v) * rangey / maxy};
}

double zoomed_in(double zoom, double zoomfactor) {
    const double t = zoom * zoomfactor;
    return t / 1e6 < 1e8 ? t : zoom;
}

double iter_zoomed_in(double iter, double iterfactor) {
    const double u = iter * iterfactor;
    return u < 1e9 ? u : iter;
}

// Casting a double outside int's range, or a NaN, is undefined, so those cases are settled before
// the cast.
int truncated_iter(double iter) {
    if (std::isnan(iter)) return 0;
    if (iter <= INT_MIN) return INT_MIN;
    if (iter >= INT_MAX) return INT_MAX;
    return static_cast<int>(iter);
}

namespace {

void move_centre() {
    const PlanePoint centre = clicked_centre(MOUSE_X, MOUSE_Y, kit::MAXX, kit::MAXY, P, Q, RANGEX, RANGEY);
    PNY = centre.p;
    QNY = centre.q;
    P = PNY;
    Q = QNY;
}

// The fraction is lost at each click: 25 times 1.5 is kept as 37, and zooming out again gives 24.
void truncate_iter() {
    INTITER = truncated_iter(ITER);
    ITER = INTITER;
}

}  // namespace

void zoom_in_at_pointer() {
    move_centre();
    ZOOM = zoomed_in(ZOOM, ZOOMFACTOR);
    ITER = iter_zoomed_in(ITER, ITERFACTOR);
    truncate_iter();
}

void zoom_out_at_pointer() {
    move_centre();
    ZOOM = ZOOM / ZOOMFACTOR;
    ITER = ITER / ITERFACTOR;
    truncate_iter();
}

}  // namespace vx::engine
