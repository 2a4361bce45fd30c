// The view: from the image parameters to the plane values of pixels, and the rules by
// which a mouse click moves and zooms it.
#pragma once

namespace vx::engine {

// ZOOM2, RANGEX, RANGEY from ZOOM, and the start point P1, Q1 (the top-left corner).
void derive_view();

// The centre a click at (mouse_x, mouse_y) picks on a picture of maxx * maxy.
struct PlanePoint {
    double p = 0.0;
    double q = 0.0;
};
PlanePoint clicked_centre(int mouse_x, int mouse_y, int maxx, int maxy, double p, double q, double rangex,
                          double rangey);

// The zoom and cap after one click in (left) or out (right), before the cap is truncated.
double zoomed_in(double zoom, double zoomfactor);       // unchanged when the product reaches 1e14
double iter_zoomed_in(double iter, double iterfactor);  // unchanged when the product reaches 1e9
// A cap as a 32-bit whole number, truncated toward zero (saturating, never undefined).
int truncated_iter(double iter);

// The click rules on the globals, at MOUSE_X, MOUSE_Y on the current mode.
void zoom_in_at_pointer();
void zoom_out_at_pointer();

}  // namespace vx::engine
