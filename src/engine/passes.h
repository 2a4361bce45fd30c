// The four interlaced passes of a full-screen picture: which pixels each computes and
// the plane values it reaches for them, exactly as the one-pixel walk reaches them
// (by repeated addition, never by multiplication).
#pragma once

#include <array>
#include <vector>

namespace vx::engine {

struct PassPlan {
    int first_column = 0;
    int first_row = 0;
    double start_p1 = 0.0;        // P1 at the start of every row
    double start_q1 = 0.0;        // Q1 of the first row
    std::vector<double> columns;  // P1 of columns first_column, first_column + 2, ... <= maxx
    std::vector<double> rows;     // Q1 of rows first_row, first_row + 2, ... <= maxy
};

// Where each pass begins. Pass 1: even rows, even columns; 2: odd, odd; 3: odd rows,
// even columns; 4: even rows, odd columns.
struct PassOrigin {
    int column;
    int row;
};
inline constexpr PassOrigin pass_origins[4] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};

std::array<PassPlan, 4> plan_passes(double p, double q, double rangex, double rangey, int maxx, int maxy);

// What the walk adds per computed pixel and per row of a pass.
double column_step(double rangex, int maxx);
double row_step(double rangey, int maxy);

}  // namespace vx::engine
