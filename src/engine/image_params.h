// What defines a picture: centre, magnification, iteration cap, exponent, formula,
// resolution, palette and the pixel sound, with the factors of a mouse zoom.
#pragma once

#include "kit/kit.h"

namespace vx::engine {

// The four resolutions, compared over 8 characters.
inline constexpr FixedText<8> B_TEXT1{"320*200 "};
inline constexpr FixedText<8> B_TEXT2{"640*480 "};
inline constexpr FixedText<8> B_TEXT3{"800*600 "};
inline constexpr FixedText<8> B_TEXT4{"1024*768"};

// The five formulas, compared over 13 characters.
inline constexpr FixedText<14> FRACTAL_1{"Mandelbrot    "};
inline constexpr FixedText<14> FRACTAL_2{"Mandelbrot zX "};
inline constexpr FixedText<14> FRACTAL_3{"Mandelbrot z4 "};
inline constexpr FixedText<14> FRACTAL_4{"Mandelbrot fun"};
inline constexpr FixedText<14> FRACTAL_5{"Mandelbrot cos"};

struct ImageParams {
    double P = 0.0;  // centre, real part
    double Q = 0.0;  // centre, imaginary part; grows downwards on the screen
    double ZOOM = 1.0;
    double ITER = 50.0;  // iteration cap; may be fractional in an animation
    double G = 1.0;      // exponent of "Mandelbrot zX", shown as X
    double ZOOMFACTOR = 2.0;
    double ITERFACTOR = 1.2;
    FixedText<14> FRACTAL{"Mandelbrot    "};
    FixedText<8> RESO{"640*480 "};
    FixedText<13> PALETTE{"Lava         "};
    int MUSIC = 0;  // 1: every pixel of a full picture sounds a tone
};
inline constinit ImageParams image_params{};
inline constinit double& P = image_params.P;
inline constinit double& Q = image_params.Q;
inline constinit double& ZOOM = image_params.ZOOM;
inline constinit double& ITER = image_params.ITER;
inline constinit double& G = image_params.G;
inline constinit double& ZOOMFACTOR = image_params.ZOOMFACTOR;
inline constinit double& ITERFACTOR = image_params.ITERFACTOR;
inline constinit FixedText<14>& FRACTAL = image_params.FRACTAL;
inline constinit FixedText<8>& RESO = image_params.RESO;
inline constinit FixedText<13>& PALETTE = image_params.PALETTE;
inline constinit int& MUSIC = image_params.MUSIC;

// The engine's values for the point being computed, derived afresh for every picture.
struct WorkingValues {
    double ZOOM2 = 0.0;   // 1 / ZOOM
    double RANGEX = 0.0;  // width of the view in the plane
    double RANGEY = 0.0;  // height of the view
    double P1 = 0.0;      // the point c being computed
    double Q1 = 0.0;
    int XCORD = 0;  // its pixel
    int YCORD = 0;
    double X = 0.0;  // the iterate z
    double Y = 0.0;
    double A = 0.0;  // the next iterate
    double B = 0.0;
    double M = 0.0;  // X*X + Y*Y of the newest iterate
    double K = 0.0;  // the iteration count, 0 when the cap was reached
    double COLOR = 0.0;
    double PNY = 0.0;  // a new centre picked with the mouse
    double QNY = 0.0;
    int INTITER = 0;  // ITER truncated during a mouse zoom
};
inline constinit WorkingValues working_values{};
inline constinit double& ZOOM2 = working_values.ZOOM2;
inline constinit double& RANGEX = working_values.RANGEX;
inline constinit double& RANGEY = working_values.RANGEY;
inline constinit double& P1 = working_values.P1;
inline constinit double& Q1 = working_values.Q1;
inline constinit int& XCORD = working_values.XCORD;
inline constinit int& YCORD = working_values.YCORD;
inline constinit double& X = working_values.X;
inline constinit double& Y = working_values.Y;
inline constinit double& A = working_values.A;
inline constinit double& B = working_values.B;
inline constinit double& M = working_values.M;
inline constinit double& K = working_values.K;
inline constinit double& COLOR = working_values.COLOR;
inline constinit double& PNY = working_values.PNY;
inline constinit double& QNY = working_values.QNY;
inline constinit int& INTITER = working_values.INTITER;

}  // namespace vx::engine
